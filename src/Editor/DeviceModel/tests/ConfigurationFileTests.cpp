// The configuration file: what other XML readers see in it, the round trip of every controller's templates, the
// versions that are read and refused, hostile files, and a save that is cut short.

#include "OV/TestSupport/KilledSaves.h"
#include "OV/TestSupport/ManagerTestSupport.h"
#include "UnitTestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "OV/QHL2/TemplateFileLimits.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager->createFamilyControllers();
        manager->attachModels(&listener);
        for (uint32_t unit = 0; unit < 4; ++unit)
            keyboard(unit).setTemplateName(0, "Keyboard set " + std::to_string(unit + 1));
    }

    Model& keyboard(uint32_t unit) {
        return *manager->findControllerByDisplayName("Plenara Dirix S", unit)->getModel();
    }
    std::vector<std::string> keyboardNames() {
        std::vector<std::string> names;
        for (uint32_t unit = 0; unit < 4; ++unit)
            names.push_back(keyboard(unit).getTemplateName(0));
        return names;
    }
    // Runs a program and answers its exit status and what it printed.
    static int run(const std::string& command, std::string& output) {
        output.clear();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr)
            return -1;
        char buffer[4096];
        while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    EditorWorld world;
    std::shared_ptr<FakeServiceProbe::State> probe = std::make_shared<FakeServiceProbe::State>();
    std::unique_ptr<ControllerManager> manager = makeManager(probe);
    RecordingListener listener;
    std::filesystem::path file = world.root() / "Configuration.qcc";
};

TEST_F(ConfigurationTest, OtherXmlReadersFindEveryControllerAndTheVersion) {
    ASSERT_TRUE(manager->saveConfiguration(file));
    const std::string text = EditorWorld::readFile(file);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?>\n<ov-controller-midi-map version=\"3\">\n  <controller"))
        << text.substr(0, 200);
    std::string output;
    if (std::filesystem::exists("/usr/bin/xmllint")) {
        EXPECT_EQ(run("/usr/bin/xmllint --noout '" + file.string() + "' 2>&1", output), 0) << output;
        EXPECT_EQ(
            run("/usr/bin/xmllint --xpath 'count(/ov-controller-midi-map/controller)' '" + file.string() + "'", output),
            0);
        EXPECT_EQ(output.substr(0, output.find_last_not_of('\n') + 1), "38");
    }
    ASSERT_EQ(run("/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
                  "print(r.get('version')); print('|'.join(c.get('type') for c in r.findall('controller')))\" '" +
                      file.string() + "'",
                  output),
              0);
    std::string expected = "3\n";
    for (size_t i = 0; i < manager->getControllerCount(); ++i)
        expected += (i == 0 ? "" : "|") + manager->getController(i)->getName();
    EXPECT_EQ(output, expected + "\n");
}

TEST_F(ConfigurationTest, EachUnitKeepsItsOwnTemplatesThroughTheFile) {
    ASSERT_TRUE(manager->saveConfiguration(file));
    for (uint32_t unit = 0; unit < 4; ++unit)
        keyboard(unit).setTemplateName(0, "changed");
    std::vector<int> selections;
    manager->selectedControllerChanged.connect([&](int index) { selections.push_back(index); });
    EXPECT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Read);
    EXPECT_EQ(keyboardNames(),
              (std::vector<std::string>{"Keyboard set 1", "Keyboard set 2", "Keyboard set 3", "Keyboard set 4"}));
    EXPECT_EQ(selections, std::vector<int>{0}) << "the selection is announced again";
}

TEST_F(ConfigurationTest, VersionsAboveThreeAreRefusedAndWordsReadAsZero) {
    ASSERT_TRUE(manager->saveConfiguration(file));
    const std::string saved = EditorWorld::readFile(file);
    for (uint32_t unit = 0; unit < 4; ++unit)
        keyboard(unit).setTemplateName(0, "changed");
    const auto withVersion = [&](const std::string& version) {
        std::string text = saved;
        text.replace(text.find("version=\"3\""), 11, "version=\"" + version + "\"");
        EditorWorld::writeFile(file, text);
    };
    withVersion("4");
    EXPECT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Newer);
    EXPECT_EQ(keyboard(2).getTemplateName(0), "changed");
    withVersion("abc");
    EXPECT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Read);
    EXPECT_EQ(keyboard(2).getTemplateName(0), "Keyboard set 3");
}

TEST_F(ConfigurationTest, ADisplayNameAloneGoesToTheFirstUnitAndLaterElementsWin) {
    ASSERT_TRUE(manager->saveConfiguration(file));
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(file.c_str()));
    const auto elementOf = [&](const char* type) {
        return saved.document_element().find_child_by_attribute("controller", "type", type);
    };
    pugi::xml_document edited;
    pugi::xml_node root = edited.append_child("ov-controller-midi-map");
    root.append_attribute("version") = "2";
    for (const char* unit : {"Plenara Dirix S - 2", "Plenara Dirix S - 3"})
        root.append_copy(elementOf(unit)).attribute("type") = "Plenara Dirix S";
    root.append_copy(elementOf("Plenara Dirix S - 4")).attribute("type") = "Nothing Like It";
    root.append_copy(elementOf("Plenara Dirix S - 4")).remove_attribute("type");
    ASSERT_TRUE(edited.save_file(file.c_str()));
    EXPECT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Read);
    EXPECT_EQ(keyboardNames(),
              (std::vector<std::string>{"Keyboard set 3", "Keyboard set 2", "Keyboard set 3", "Keyboard set 4"}));
}

TEST_F(ConfigurationTest, HostileFilesLeaveEveryModelAsItWas) {
    ASSERT_TRUE(manager->saveConfiguration(file));
    const std::string saved = EditorWorld::readFile(file);
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += std::string("<!ENTITY ") + c + " \"" + std::string(10, '&') + "\">";
    laughs += "]><ov-controller-midi-map version=\"3\"><controller type=\"&j;\"/></ov-controller-midi-map>";
    const struct {
        const char* what;
        std::string content;
        ConfigurationReadResult result;
    } cases[] = {
        {"truncated", saved.substr(0, saved.size() / 2), ConfigurationReadResult::NotAConfiguration},
        {"malformed",
         "<ov-controller-midi-map version=\"3\"><controller type=", ConfigurationReadResult::NotAConfiguration},
        {"not XML", std::string("\x00\xff\xfe junk", 9), ConfigurationReadResult::NotAConfiguration},
        {"another root", "<midi-map version=\"3\"/>", ConfigurationReadResult::NotAConfiguration},
        {"no version", "<ov-controller-midi-map/>", ConfigurationReadResult::NotAConfiguration},
        {"entities", laughs, ConfigurationReadResult::Read},
        {"50 MB",
         "<ov-controller-midi-map version=\"3\"><!--" + std::string(50 << 20, 'x') + "--></ov-controller-midi-map>",
         ConfigurationReadResult::Read},
        {"empty", "", ConfigurationReadResult::NotAConfiguration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorWorld::writeFile(file, c.content);
        EXPECT_EQ(manager->loadConfiguration(file), c.result);
        EXPECT_EQ(keyboardNames(),
                  (std::vector<std::string>{"Keyboard set 1", "Keyboard set 2", "Keyboard set 3", "Keyboard set 4"}));
    }
    EXPECT_EQ(manager->loadConfiguration(world.root() / "missing.qcc"), ConfigurationReadResult::Missing);
    EXPECT_EQ(manager->loadConfiguration(world.root()), ConfigurationReadResult::NotAConfiguration) << "a folder";
}

TEST_F(ConfigurationTest, ASaveCutShortKeepsTheOldFileAndSaysSo) {
    EditorWorld::writeFile(file, "the old configuration");
    // The file-size limit binds the super-user too; the signal it raises is ignored, so the write fails instead.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = manager->saveConfiguration(file);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(EditorWorld::readFile(file), "the old configuration");
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(world.root()))
        left += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, 1u) << "no temporary file is left beside it";

    std::filesystem::create_symlink(world.root() / "elsewhere.qcc", world.root() / "link.qcc");
    EXPECT_FALSE(manager->saveConfiguration(world.root() / "link.qcc")) << "a link is not written through";
    EXPECT_FALSE(std::filesystem::exists(world.root() / "elsewhere.qcc"));
}

TEST_F(ConfigurationTest, SavesKilledMidWayLeaveTheFileWholeAndAtMostOneTemporary) {
    // Each version's text, as a complete save writes it.
    std::array<std::string, 2> texts;
    const auto setVersion = [this](int version) {
        keyboard(0).setTemplateName(0, "Version " + std::to_string(version));
    };
    for (int version : {0, 1}) {
        setVersion(version);
        ASSERT_TRUE(manager->saveConfiguration(file));
        texts[version] = EditorWorld::readFile(file);
    }
    const std::filesystem::path folder = world.root() / "saves";
    std::filesystem::create_directory(folder);
    const OV::TestSupport::KilledSaveWriter writer{"configuration",
                                                   [&](const std::filesystem::path& in, int version) {
                                                       setVersion(version);
                                                       return manager->saveConfiguration(in / "Configuration.qcc");
                                                   },
                                                   [&](const std::filesystem::path& in) -> std::optional<int> {
                                                       const std::string text =
                                                           EditorWorld::readFile(in / "Configuration.qcc");
                                                       for (int version : {0, 1})
                                                           if (text == texts[version])
                                                               return version;
                                                       return std::nullopt;
                                                   },
                                                   [](const std::string& name) { return name == "Configuration.qcc"; }};
    OV::TestSupport::killDuringSaves(folder, writer, 40);
}

// The growth of the process's peak resident memory from the moment it is made: the kernel's peak is reset to the
// present size first (clear_refs 5). Zero when the kernel does not offer that (the measure is then skipped).
class PeakMemoryGrowth {
public:
    PeakMemoryGrowth() {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        m_available = reset.good();
        m_start = statusKilobytes("VmRSS:");
    }
    bool available() const { return m_available; }
    uint64_t megabytes() const {
        const uint64_t peak = statusKilobytes("VmHWM:");
        return (peak - std::min(m_start, peak)) >> 10;
    }

private:
    static uint64_t statusKilobytes(const std::string& field) {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word)
            if (word == field) {
                uint64_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes;
            }
        return 0;
    }

    bool m_available = false;
    uint64_t m_start = 0;
};

// A configuration of one "controller" element holding the given text n times.
std::string configurationRepeating(const std::string& controller, const std::string& element, size_t n) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<ov-controller-midi-map version=\"3\">\n<controller type=\"" + controller + "\">\n";
    text.reserve(text.size() + n * (element.size() + 1) + 64);
    for (size_t i = 0; i < n; ++i)
        text += element + "\n";
    return text + "</controller>\n</ov-controller-midi-map>\n";
}

class ConfigurationLimitsTest : public ConfigurationTest {
protected:
    Model& mk2() { return *manager->findControllerByDisplayName("Brakka Controller MK2", 0)->getModel(); }
    // Loads the file within the deadline and answers the result; the model of the MK2 keeps its one template.
    ConfigurationReadResult loadWithin(std::chrono::seconds deadline) {
        const auto start = std::chrono::steady_clock::now();
        const ConfigurationReadResult result = manager->loadConfiguration(file);
        EXPECT_LT(std::chrono::steady_clock::now() - start, deadline);
        return result;
    }
};

// The file of the report: 200,000 empty template elements for one controller (7.6 MB) took 5.8 GB and 6 s to read.
// It is refused whole once parsed, for its count, before a template is built: about 40 MB (the file and its tree).
TEST_F(ConfigurationLimitsTest, AFileOfThousandsOfEmptyTemplatesIsRefusedWholeAtTheCostOfItsTree) {
    mk2().setTemplateName(0, "mine");
    EditorWorld::writeFile(
        file, configurationRepeating("Brakka Controller MK2", "<midi-map type=\"BrakkaMK2\" name=\"x\"/>", 200000));
    const PeakMemoryGrowth memory;
    EXPECT_EQ(loadWithin(std::chrono::seconds(10)), ConfigurationReadResult::TooLarge);
    if (memory.available()) {
        EXPECT_LT(memory.megabytes(), 100u);
    }
    EXPECT_EQ(mk2().getTemplateCount(), 1u);
    EXPECT_EQ(mk2().getTemplateName(0), "mine");

    // At the limit the list is read; one past it, refused.
    const std::string empty = "<midi-map type=\"BrakkaMK2\" name=\"x\"/>";
    EditorWorld::writeFile(
        file, configurationRepeating("Brakka Controller MK2", empty, QHL2::kMaxTemplatesPerController + 1));
    EXPECT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::TooLarge);
    EXPECT_EQ(mk2().getTemplateCount(), 1u);
    EditorWorld::writeFile(file,
                           configurationRepeating("Brakka Controller MK2", empty, QHL2::kMaxTemplatesPerController));
    EXPECT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Read);
    EXPECT_EQ(mk2().getTemplateCount(), QHL2::kMaxTemplatesPerController);
}

// Templates of empty pages: each page element of seven bytes builds a whole page. A collection reads at most 256,
// and the templates are charged to the file's budget, which these run through long before the last one.
TEST_F(ConfigurationLimitsTest, TemplatesOfEmptyPagesCostNoMoreThanTheFileMayCost) {
    std::string pages;
    for (size_t i = 0; i < 2000; ++i)
        pages += "<page/>";
    std::string groups;
    for (size_t i = 0; i < 2000; ++i)
        groups += "<group/>";
    const std::string crafted = "<midi-map type=\"BrakkaMK2\" name=\"x\"><pages>" + pages + "</pages><groups>" +
                                groups + "</groups></midi-map>";
    EditorWorld::writeFile(file,
                           configurationRepeating("Brakka Controller MK2", crafted, QHL2::kMaxTemplatesPerController));
    const PeakMemoryGrowth memory;
    EXPECT_EQ(loadWithin(std::chrono::seconds(20)), ConfigurationReadResult::TooLarge);
    if (memory.available()) {
        EXPECT_LT(memory.megabytes(), 150u);
    }
    EXPECT_EQ(mk2().getTemplateCount(), 1u);
}

// The fullest list a controller takes is written and read back; a further template is refused with a message, and a
// template that its reader would not read whole is not written: the old file stays.
TEST_F(ConfigurationLimitsTest, AFullListIsWrittenAndReadBackAndWhatTheReaderRefusesIsNotWritten) {
    Model& z1 = *manager->findControllerByDisplayName("Spindra Dirix Z1", 0)->getModel();
    while (z1.getTemplateCount() < QHL2::kMaxTemplatesPerController)
        ASSERT_TRUE(z1.addTemplate("Template " + std::to_string(z1.getTemplateCount() + 1)));
    EXPECT_FALSE(z1.addTemplate("one more"));
    EXPECT_EQ(z1.getTemplateCount(), QHL2::kMaxTemplatesPerController);
    ASSERT_EQ(manager->writeConfiguration(file), ConfigurationWriteResult::Written);
    z1.deleteSelectedTemplate({0, 1, 2});
    ASSERT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Read);
    EXPECT_EQ(z1.getTemplateCount(), QHL2::kMaxTemplatesPerController);
    EXPECT_EQ(z1.getTemplateName(127), "Template 128");

    // Deleting every template of a full list leaves the one fresh template, as for any list.
    std::set<uint64_t> every;
    for (uint64_t i = 0; i < QHL2::kMaxTemplatesPerController; ++i)
        every.insert(i);
    z1.deleteSelectedTemplate(every);
    EXPECT_EQ(z1.getTemplateCount(), 1u);

    const std::string saved = EditorWorld::readFile(file);
    QHL2::MapHandler& handler = mk2().getMapHandler();
    while (handler.getCollectionPageCountLocked(0) <= QHL2::kMaxPagesPerCollection)
        handler.addPageToCollection(0, "Page", false);
    std::string refusal;
    EXPECT_EQ(manager->writeConfiguration(file, &refusal), ConfigurationWriteResult::TooLarge);
    EXPECT_NE(refusal.find("Brakka Controller MK2: The template \"Template 1\" has more than 256 pages"),
              std::string::npos)
        << refusal;
    EXPECT_FALSE(manager->saveConfiguration(file));
    EXPECT_EQ(EditorWorld::readFile(file), saved);
}

// Every add keeps to the configuration file's one budget, across the controllers: templates are added to every
// controller in turn until the budget refuses one, with its message; what the models hold then is saved, and read
// back whole. (A budget of 16 MB, filled in a few seconds; the check is the same at any size.)
TEST_F(ConfigurationLimitsTest, TemplatesAddedUntilTheFileIsFullAreSavedAndReadBack) {
    const QHL2::XmlFileLimits budget = QHL2::XmlFileLimits::forBytes(uint64_t(16) << 20);
    manager->setConfigurationLimits(budget);
    std::string refusal;
    size_t added = 0;
    // Round after round, until no controller takes a further template.
    std::vector<bool> full(manager->getControllerCount(), false);
    for (size_t open = full.size(); open > 0;) {
        for (size_t i = 0; i < full.size(); ++i) {
            if (full[i])
                continue;
            Model& model = *manager->getController(i)->getModel();
            const uint64_t before = model.getTemplateCount();
            if (model.addTemplate("Added " + std::to_string(added + 1), &refusal)) {
                ++added;
                continue;
            }
            EXPECT_EQ(refusal, configurationFullMessage(budget)) << manager->getController(i)->getName();
            EXPECT_EQ(model.getTemplateCount(), before) << "a refused add changes nothing";
            full[i] = true;
            --open;
        }
    }
    EXPECT_NE(refusal.find("at most 16 MB"), std::string::npos) << refusal;
    EXPECT_GT(added, 38u) << "every controller took templates";
    // The budget is the whole file's: a copy is refused as well, also by a controller far from its own list's limit.
    Model& first = *manager->getController(0)->getModel();
    const uint64_t count = first.getTemplateCount();
    EXPECT_FALSE(first.duplicateTemplates({0}, &refusal));
    EXPECT_EQ(refusal, configurationFullMessage(budget));
    EXPECT_EQ(first.getTemplateCount(), count);

    std::vector<std::vector<std::string>> held(manager->getControllerCount());
    for (size_t i = 0; i < held.size(); ++i) {
        const Model& model = *manager->getController(i)->getModel();
        for (uint64_t t = 0; t < model.getTemplateCount(); ++t)
            held[i].push_back(model.getTemplateName(t));
    }
    ASSERT_EQ(manager->writeConfiguration(file, &refusal), ConfigurationWriteResult::Written) << refusal;
    const uint64_t bytes = std::filesystem::file_size(file);
    EXPECT_LE(bytes, budget.maxBytes);
    EXPECT_GT(bytes, budget.maxBytes - budget.maxBytes / 32) << "the budget was filled";
    for (size_t i = 0; i < held.size(); ++i)
        manager->getController(i)->getModel()->deleteSelectedTemplate({0, 1});
    ASSERT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Read);
    for (size_t i = 0; i < held.size(); ++i) {
        const Model& model = *manager->getController(i)->getModel();
        std::vector<std::string> names;
        for (uint64_t t = 0; t < model.getTemplateCount(); ++t)
            names.push_back(model.getTemplateName(t));
        EXPECT_EQ(names, held[i]) << manager->getController(i)->getName();
    }
}

// Pages keep to the budget as templates do: with a file a little larger than the configuration, pages are added until
// the budget refuses one; a duplicate and a paste of pages are refused whole; what the models hold is written and read
// back with every page.
TEST_F(ConfigurationLimitsTest, PagesAddedUntilTheFileIsFullAreRefusedWholeAndWhatIsHeldIsReadBack) {
    ASSERT_EQ(manager->writeConfiguration(file), ConfigurationWriteResult::Written);
    const QHL2::XmlFileLimits budget = QHL2::XmlFileLimits::forBytes(std::filesystem::file_size(file) + (64u << 10));
    manager->setConfigurationLimits(budget);
    Model& model = mk2();
    std::string refusal;
    uint64_t pages = model.getPageCount(0);
    while (model.addPage(0, "Added " + std::to_string(pages + 1), &refusal)) {
        ++pages;
        ASSERT_LT(pages, QHL2::kMaxPagesPerCollection) << "the budget refuses before the page set's own limit";
    }
    EXPECT_EQ(refusal, configurationFullMessage(budget));
    EXPECT_EQ(model.getPageCount(0), pages) << "a refused add changes nothing";
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(model.getSelectedPageIndex(0), pages - 1) << "the page current before stays current";

    refusal.clear();
    EXPECT_FALSE(model.duplicatePages(0, {0, 1}, &refusal));
    EXPECT_EQ(refusal, configurationFullMessage(budget));
    EXPECT_EQ(model.getPageCount(0), pages);
    std::vector<std::string> before;
    model.getPageNames(0, before);
    model.copyPages(0, {0, 1});
    ASSERT_TRUE(model.canPastePages(0));
    refusal.clear();
    EXPECT_FALSE(model.pastePages(0, 1, &refusal));
    EXPECT_EQ(refusal, configurationFullMessage(budget));
    std::vector<std::string> after;
    model.getPageNames(0, after);
    EXPECT_EQ(after, before) << "the pages inserted go again; the others are where they were";

    ASSERT_EQ(manager->writeConfiguration(file, &refusal), ConfigurationWriteResult::Written) << refusal;
    EXPECT_LE(std::filesystem::file_size(file), budget.maxBytes);
    model.deletePages(0, {1});
    ASSERT_EQ(manager->loadConfiguration(file), ConfigurationReadResult::Read);
    EXPECT_EQ(model.getPageCount(0), pages);
}

} // namespace
