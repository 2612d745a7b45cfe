// The configuration file: every editor controller's templates in one XML document.

#include "OV/Editor/ControllerManager.h"

#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/XmlOutput.h"
#include "platform/process/ReplacementFile.h"

#include <pugixml.hpp>

#include <system_error>

namespace OV {

namespace {

// Counts the printed configuration and, given a file, hands the text to it while it stays within the limits of a
// configuration file (past them the file will not be committed).
class ConfigurationSink final : public QHL2::XmlTextSink {
public:
    explicit ConfigurationSink(const QHL2::XmlFileLimits& limits, Platform::ReplacementFile* file = nullptr)
        : m_limits(limits), m_file(file) {}
    void write(std::string_view bytes) override {
        m_count.add(bytes);
        if (m_file != nullptr && m_count.fits(m_limits))
            m_file->write(bytes.data(), bytes.size());
    }
    const QHL2::XmlSizeCount& count() const { return m_count; }

private:
    QHL2::XmlFileLimits m_limits;
    Platform::ReplacementFile* m_file;
    QHL2::XmlSizeCount m_count;
};

// Room kept free by the check of an add, for what the added template's file text may differ in from the template
// checked: a copy's longer name, more digits of the current index.
constexpr uint64_t kAddedTemplateSlackBytes = 4096;

// Whether any "controller" element that a controller will read holds more templates than a controller holds.
bool holdsTooManyTemplates(pugi::xml_node root) {
    for (const pugi::xml_node element : root.children("controller")) {
        size_t templates = 0;
        for (pugi::xml_node child = element.child(QHL2::kTemplateElement); child;
             child = child.next_sibling(QHL2::kTemplateElement))
            if (++templates > QHL2::kMaxTemplatesPerController)
                return true;
    }
    return false;
}

} // namespace

std::string configurationFullMessage(const QHL2::XmlFileLimits& limits) {
    return "Every controller's templates are saved in one configuration file of at most " +
           std::to_string(limits.maxBytes >> 20) +
           " MB, and one template more would not fit it: delete templates before adding another.";
}

void ControllerManager::printConfiguration(QHL2::XmlTextSink& sink, const AddedTemplate& added) {
    QHL2::XmlTextOutput out(sink);
    out.declaration();
    out.openElement(kConfigurationRoot);
    out.numberAttribute("version", kConfigurationVersion);
    for (const auto& controller : m_controllers) {
        out.openElement("controller");
        out.attribute("type", controller->getName());
        if (Model* model = controller->getModel()) {
            QHL2::writeTemplatesXml(model->getMapHandler(), out);
            if (model == added.model && added.map != nullptr)
                QHL2::writeControllerMapXml(*added.map, out, true);
        }
        out.closeElement();
    }
    out.closeElement();
    out.finish();
}

std::string ControllerManager::configurationRefusal(const QHL2::XmlSizeCount& written, const AddedTemplate& added) {
    // The reader's rules, in its order: the file's size, then every list and its templates charged to the budget
    // of the file's bytes.
    std::string reason = QHL2::fileSizeRefusal(written, m_configurationLimits);
    QHL2::TemplateReadBudget budget(written.bytes());
    for (size_t i = 0; i < m_controllers.size() && reason.empty(); ++i) {
        Model* model = m_controllers[i]->getModel();
        if (model == nullptr)
            continue;
        std::string listRefusal = QHL2::templateListRefusal(model->getMapHandler(), budget);
        if (listRefusal.empty() && model == added.model && added.map != nullptr) {
            listRefusal = QHL2::templateRefusal(*added.map);
            if (listRefusal.empty() && !budget.charge(QHL2::templateModelBytes(*added.map)))
                listRefusal = "The templates would take more memory to read than their file may cost.";
        }
        if (!listRefusal.empty())
            reason = m_controllers[i]->getName() + ": " + listRefusal;
    }
    return reason;
}

std::string ControllerManager::addedTemplateRefusal(const Model& model, const QHL2::ControllerMap* map) {
    const AddedTemplate added{&model, map};
    ConfigurationSink counted(m_configurationLimits);
    printConfiguration(counted, added);
    QHL2::XmlSizeCount withSlack = counted.count();
    withSlack.add(std::string(kAddedTemplateSlackBytes, ' '));
    return configurationRefusal(withSlack, added).empty() ? std::string()
                                                          : configurationFullMessage(m_configurationLimits);
}

bool ControllerManager::saveConfiguration(const std::filesystem::path& path) {
    return writeConfiguration(path) == ConfigurationWriteResult::Written;
}

ConfigurationWriteResult ControllerManager::writeConfiguration(const std::filesystem::path& path,
                                                               std::string* refusal) {
    const auto fail = [refusal](ConfigurationWriteResult result, std::string reason) {
        if (refusal != nullptr)
            *refusal = std::move(reason);
        return result;
    };
    try {
        GP::Expected<Platform::ReplacementFile> file = Platform::ReplacementFile::create(path);
        if (!file)
            return fail(ConfigurationWriteResult::NotWritten, file.error().message());
        ConfigurationSink writer(m_configurationLimits, &*file);
        printConfiguration(writer);
        // What the reader would refuse is not written: the old file stays.
        if (std::string reason = configurationRefusal(writer.count()); !reason.empty())
            return fail(ConfigurationWriteResult::TooLarge, std::move(reason));
        if (const GP::Status committed = file->commit(); !committed)
            return fail(ConfigurationWriteResult::NotWritten, committed.error().message());
        return ConfigurationWriteResult::Written;
    } catch (const std::exception& error) {
        return fail(ConfigurationWriteResult::NotWritten, error.what());
    }
}

ConfigurationReadResult ControllerManager::loadConfiguration(const std::filesystem::path& path) {
    GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(path, m_configurationLimits.maxBytes);
    if (!read) {
        if (read.error() == std::errc::file_too_large)
            return ConfigurationReadResult::TooLarge;
        return read.error() == std::errc::invalid_argument ? ConfigurationReadResult::NotAConfiguration
                                                           : ConfigurationReadResult::Missing;
    }
    std::string& content = read->bytes;
    // Refused before it is parsed: a file of more elements than a configuration holds would cost its tree.
    const QHL2::XmlSizeCount count = QHL2::XmlSizeCount::of(content);
    if (!count.fits(m_configurationLimits))
        return ConfigurationReadResult::TooLarge;
    bool refusedByBudget = false;
    try {
        pugi::xml_document document;
        if (!document.load_buffer_inplace(content.data(), content.size(), pugi::parse_full, pugi::encoding_auto))
            return ConfigurationReadResult::NotAConfiguration;
        const pugi::xml_node root = document.document_element();
        if (!root || std::string_view(root.name()) != kConfigurationRoot)
            return ConfigurationReadResult::NotAConfiguration;
        const pugi::xml_attribute version = root.attribute("version");
        if (!version)
            return ConfigurationReadResult::NotAConfiguration;
        // A version that is not a number counts as 0.
        if (version.as_int() > kConfigurationVersion)
            return ConfigurationReadResult::Newer;
        if (holdsTooManyTemplates(root))
            return ConfigurationReadResult::TooLarge;
        QHL2::TemplateReadBudget budget(content.size());
        for (const pugi::xml_node element : root.children("controller")) {
            const pugi::xml_attribute type = element.attribute("type");
            if (!type)
                continue;
            const std::string_view name = type.value();
            IController* target = nullptr;
            for (const auto& controller : m_controllers) {
                if (controller->getName() == name || controller->getDisplayName() == name) {
                    target = controller.get();
                    break;
                }
            }
            Model* model = target != nullptr ? target->getModel() : nullptr;
            if (model == nullptr)
                continue;
            model->readTemplatesXml(element, budget);
            // A list that cost the rest of the budget was refused; the controllers after it are not read.
            if (budget.exhausted()) {
                refusedByBudget = true;
                break;
            }
        }
    } catch (const std::exception&) {
        return ConfigurationReadResult::NotAConfiguration;
    }
    if (const int selected = indexOfController(m_selected); selected >= 0)
        notifySelectionChanged(selected);
    return refusedByBudget ? ConfigurationReadResult::TooLarge : ConfigurationReadResult::Read;
}

} // namespace OV
