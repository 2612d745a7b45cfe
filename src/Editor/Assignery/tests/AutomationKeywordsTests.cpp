// The automation keywords against the editor started in this process (headless, no hardware service): the table,
// how arguments are read, the template, page-set and assignment keywords on real family models, the
// configuration keywords, the answers without a selected device, and the version walk.

#include "../src/KeywordSupport.h"
#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/AssignmentVisitor.h"
#include "OV/Assignery/AutomationKeywords.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Automation/RobotServer.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Init.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QWL/Button.h"
#include "OV/UIA/AppModule.h"
#include "anyrpc/Method.h"

#include <gtest/gtest.h>

#include <system_error>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

using Texts = std::vector<std::string>;

// Holds the inverted state of the list wrap flag: the tests read 1 from this template property
// after wrapping is switched off and 0 after it is switched on.
constexpr uint32_t kListWrapProperty = GP::fourCC('M', 'p', 'W', 'm');
// The same property that the keywords address by the text "shift-mode". Whether a family's
// template properties have it decides the page limit of page set 0.
constexpr uint32_t kShiftMode = GP::fourCC('M', 'p', 'S', 'm');

// Calls the keyword server directly in the process, so a test sees what run_keyword would answer
// without a connection in between. GoogleTest builds a fresh fixture for each test, which gives
// each one its own editor and its own server; the latter matters because a server refuses a
// keyword name it already holds. Tests drive the editor through pass, passList and fail and then
// compare the answers with the live model reached through manager() and model().
class AutomationKeywords : public ::testing::Test {
protected:
    // The members are built before this body runs, so the editor has had its start by the time the
    // keywords are registered. Whether that start succeeded is checked later, in SetUp.
    AutomationKeywords() { registerAutomationKeywords(server); }
    // The check sits here and not in the constructor because a fatal assertion needs a function
    // returning void. When it fails, GoogleTest skips the test body, which would otherwise
    // dereference a manager or a model that may not exist.
    void SetUp() override { ASSERT_TRUE(start.started()); }

    // run_keyword's result struct.
    anyrpc::Value run(const std::string& name, const Texts& arguments) {
        // Arguments travel as texts only, numbers and flags included. A test that needs another
        // type has to build the request by hand, as the protocol fault test does.
        anyrpc::Value::Array values;
        for (const std::string& argument : arguments)
            values.push_back(anyrpc::Value::string(argument));
        // The request is a pair of the keyword's name and the array of its arguments, for example
        // ["template.select", ["0"]]. A keyword without arguments still gets an empty array.
        anyrpc::Value params = anyrpc::Value::array({anyrpc::Value::string(name), anyrpc::Value::array(values)});
        anyrpc::Value result;
        server.runKeyword(params, result);
        return result;
    }
    static std::string field(const anyrpc::Value& result, const char* name) {
        const anyrpc::Value* member = result.findMember(name);
        return member != nullptr && member->isString() ? member->getString() : "<none>";
    }
    // The text a passing keyword answers.
    std::string pass(const std::string& name, const Texts& arguments = {}) {
        const anyrpc::Value result = run(name, arguments);
        EXPECT_EQ(field(result, "status"), "PASS") << name << ": " << field(result, "error");
        return field(result, "return");
    }
    // The strings of a passing keyword's array, or the names and texts of its struct as "name=text".
    Texts passList(const std::string& name) {
        const anyrpc::Value result = run(name, {});
        EXPECT_EQ(field(result, "status"), "PASS") << name;
        Texts texts;
        // The pointer declared in this condition stays in scope for the else branch, which handles
        // the struct form. A result that is neither array nor struct, or that has no "return" at
        // all, yields an empty list.
        if (const anyrpc::Value* value = result.findMember("return"); value != nullptr && value->isArray()) {
            for (const anyrpc::Value& element : value->getArray())
                texts.push_back(element.getString());
        } else if (value != nullptr && value->isMap()) {
            for (const auto& [key, text] : value->getMap())
                texts.push_back(key + "=" + text.getString());
        }
        return texts;
    }
    // The error of a failing keyword.
    std::string fail(const std::string& name, const Texts& arguments = {}) {
        const anyrpc::Value result = run(name, arguments);
        EXPECT_EQ(field(result, "status"), "FAIL") << name;
        return field(result, "error");
    }
    // Dereferences without a check, which relies on SetUp having confirmed that the editor
    // started.
    ControllerManager& manager() { return *ControllerManager::existingInstance(); }
    // Looks the model up anew on each call, so after a select() it gives the newly chosen device's
    // model. A reference kept from before the switch still refers to the earlier one. It needs a
    // selected controller, which is gone once shutdownModels() has run.
    Model& model() { return *manager().getSelectedModel(); }
    // Selects the first controller of the family (families of several units name theirs "<family> - <unit>").
    void select(const std::string& family) {
        const Texts names = passList("device.query.supported");
        // rfind with position 0 can match only at the start, which makes it a prefix test:
        // "Spindra Dirix F1" finds the first name of the form "Spindra Dirix F1 - <unit>". The
        // full name found is what goes to device.select, since that keyword does not accept the
        // family alone.
        const auto found = std::find_if(names.begin(), names.end(),
                                        [&](const std::string& name) { return name.rfind(family, 0) == 0; });
        ASSERT_NE(found, names.end()) << family;
        pass("device.select", {*found});
        // device.select also passes for a name it does not know and then leaves the selection
        // alone, so its PASS proves nothing. Reading the name back is what confirms the switch.
        ASSERT_EQ(pass("device.query.selected.name"), *found);
    }

    // Declaration order is construction order: the world, then the editor, then the server, with
    // destruction in reverse. The tests also use the world's root folder for the files they write.
    EditorWorld world;
    EditorStart start;
    ov::robot::RobotServer server;
};

TEST_F(AutomationKeywords, TheTableListsSixtySixKeywordsInRegistrationOrderOnce) {
    const Texts help = passList("app.help.automation");
    // The count is fixed on purpose: adding or removing a keyword has to change it here, in the
    // server's count at the end of this test, and possibly in the number of device keywords
    // expected without a selection.
    ASSERT_EQ(help.size(), 66u);
    EXPECT_EQ(help.front(), "app.quit,Quit Application");
    EXPECT_EQ(help.back(),
              "assignment.query.selected.id,Selected template: Query id of selected assignment (Param: Index)");
    // The help keyword and the function must give the same list, because the test without a device
    // walks the function's list to find the keywords it calls. Each entry is the name, a comma and
    // the description.
    EXPECT_EQ(help, listAutomationKeywords());
    // The server holds each name once: a second registration is refused at its first keyword.
    EXPECT_THROW(registerAutomationKeywords(server), std::runtime_error);
    anyrpc::Value names;
    anyrpc::Value none = anyrpc::Value::array();
    server.getKeywordNames(none, names);
    // Asked after the refused second registration, so it also shows that the attempt left the
    // server's set of names as it was.
    EXPECT_EQ(names.getArray().size(), 66u);
}

TEST_F(AutomationKeywords, ArgumentsAreReadByPositionAsTextNumbersAndFlags) {
    select("Spindra Dirix Z1");
    for (const char* name : {"T1", "T2", "T3", "T4", "T5", "T6", "T7"})
        pass("template.add", {name});
    // Adding a template selects it, so after the loop this is the index of T7, whatever number of
    // templates the device had before.
    const std::string last = pass("template.query.selected.index");
    EXPECT_EQ(pass("template.query.selected.name"), "T7");
    // Leading blanks skipped, reading stops at the first other character; no digits read as 0.
    EXPECT_EQ(pass("template.query.name", {" " + last + "x"}), "T7");
    EXPECT_EQ(pass("template.query.name", {"abc"}), pass("template.query.name", {"0"}));
    // Two conventions for a bad index meet here: the template name keyword passes with an empty
    // text, while the selected assignment keywords fail with a reason. A robot script has to
    // handle both.
    EXPECT_EQ(pass("template.query.name", {"-1"}), "");
    EXPECT_EQ(fail("assignment.query.selected.name", {"-1"}), "Index out of range");
    // Only the text "1" is true.
    for (const char* off : {"true", "01", " 1", "", "yes"}) {
        // Switched on again before each text, so the "0" read afterwards comes from that text and
        // is not left over from the round before.
        pass("config.enable.listwrap", {"1"});
        pass("config.enable.listwrap", {off});
        EXPECT_EQ(pass("config.query.listwrap"), "0") << off;
    }
    // Property names are exact.
    EXPECT_EQ(pass("template.query.selected.property", {"Shift-Mode"}), "0");
    EXPECT_EQ(passList("template.query.properties"),
              (Texts{"fsw-continuous", "midi-port", "shift-mode", "transport-mode", "velocity-curve", "wrap-mode"}));
    // Extra arguments are ignored.
    EXPECT_EQ(pass("template.query.name", {"0", "extra", "more"}), pass("template.query.name", {"0"}));
}

TEST_F(AutomationKeywords, AnArgumentThatIsMissingOrNotATextIsTheProtocolFault) {
    struct Case {
        const char* what;
        anyrpc::Value arguments;
    };
    // Three ways for argument 0 to be unusable: the array is empty, or its element is an integer
    // or a nested array. The nested array holds the text "1", which shows that the reader does not
    // look inside it.
    const Case cases[] = {
        {"missing", anyrpc::Value::array()},
        {"an integer", anyrpc::Value::array({anyrpc::Value::integer(1)})},
        {"an array", anyrpc::Value::array({anyrpc::Value::array({anyrpc::Value::string("1")})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        anyrpc::Value params = anyrpc::Value::array({anyrpc::Value::string("template.query.name"), c.arguments});
        anyrpc::Value result;
        try {
            // This fault leaves runKeyword as an exception and not as a result with status FAIL,
            // so the fixture's fail() could not observe it. ADD_FAILURE in the next line is
            // reached only when nothing was thrown.
            server.runKeyword(params, result);
            ADD_FAILURE() << "no fault";
        } catch (const anyrpc::AnyRpcException& fault) {
            EXPECT_EQ(fault.code(), -32401);
            // Only the start of the message is compared; what follows "type=" depends on the value
            // that was passed.
            EXPECT_EQ(fault.message().rfind("Not String, type=", 0), 0u) << fault.message();
        }
    }
}

TEST_F(AutomationKeywords, PageSetsAnswerTheirLimitsAndPositionsOutsideTheirLists) {
    // A template with the shift mode holds two pages in page set 0; one without has no limit.
    select("Spindra Dirix F1");
    // Guards the premise of the checks below: without this property on the family, the limit of
    // two pages would not be expected.
    ASSERT_TRUE(model().templateProperties().hasProperty(kShiftMode, 0));
    EXPECT_EQ(pass("pageset.query.page.count.max", {"0"}), "2");
    EXPECT_EQ(pass("pageset.query.page.count.editable", {"0"}), "0");
    EXPECT_EQ(pass("template.query.selected.property", {"shift-mode"}),
              std::to_string(model().templateProperties().getIntProperty(kShiftMode, 0)));
    select("Spindra Dirix Z1");
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value, and stands for "no
    // limit" in the answer. A caller that parses it into a signed or smaller type would overflow.
    EXPECT_EQ(pass("pageset.query.page.count.max", {"0"}), "18446744073709551615");
    EXPECT_EQ(pass("pageset.query.page.count.editable", {"0"}), "1");

    // The counts found at the start serve as the baseline, so the test does not depend on how many
    // pages the family's default template has.
    const std::string pageSets = pass("pageset.query.count");
    const std::string pages = pass("pageset.query.page.count", {"0"});
    EXPECT_EQ(pass("pageset.query.selected.page.index", {"9"}), "0");
    // The arguments are the page index and then the page set. The page count used as an index is
    // the first position past the end: with 4 pages the valid ones are 0 to 3, and 4 is refused.
    EXPECT_EQ(fail("pageset.query.page.name", {pages, "0"}), "Index out of range");
    EXPECT_EQ(fail("pageset.query.selected.page.name", {"9"}), "Index out of range");
    // Adding to a page set that does not exist still answers "1". That the page was not put into
    // set 0 instead shows only in the count checked next.
    EXPECT_EQ(pass("pageset.add.page", {"Beyond", "9"}), "1");
    EXPECT_EQ(pass("pageset.query.page.count", {"0"}), pages);

    pass("pageset.add.page", {"Added", "0"});
    EXPECT_EQ(pass("pageset.query.page.count", {"0"}), std::to_string(std::stoul(pages) + 1));
    // The new page becomes the selected one, which is why the rename below acts on it without a
    // page.select in between.
    EXPECT_EQ(pass("pageset.query.selected.page.name", {"0"}), "Added");
    pass("pageset.edit.selected.page.name", {"Renamed", "0"});
    EXPECT_EQ(pass("pageset.query.page.name", {pass("pageset.query.selected.page.index", {"0"}), "0"}), "Renamed");
    pass("pageset.select.page", {"0", "0"});
    EXPECT_EQ(pass("pageset.query.selected.page.index", {"0"}), "0");
    EXPECT_EQ(pass("pageset.query.count"), pageSets);
}

TEST_F(AutomationKeywords, TemplatesAreAddedRenamedSelectedAndTheLastOneIsNeverDeleted) {
    select("Spindra Dirix Z1");
    // Brings the device down to one template whatever its defaults are, so that the indexes used
    // below are known.
    while (pass("template.query.count") != "1")
        pass("template.delete");
    // Deleting the last template is not reported as a failure: the keyword answers "1" and the
    // count stays at 1.
    EXPECT_EQ(pass("template.delete"), "1");
    EXPECT_EQ(pass("template.query.count"), "1");
    pass("template.add", {"Second"});
    EXPECT_EQ(pass("template.query.count"), "2");
    EXPECT_EQ(pass("template.query.selected.index"), "1");
    pass("template.edit.selected.name", {"Renamed"});
    EXPECT_EQ(pass("template.query.name", {"1"}), "Renamed");
    pass("template.select", {"0"});
    EXPECT_EQ(pass("template.query.selected.index"), "0");
    // With two templates the valid indexes are 0 and 1, so 2 is the first past the end and gives
    // the empty text.
    EXPECT_EQ(pass("template.query.name", {"2"}), "");
}

TEST_F(AutomationKeywords, AFullTemplateListRefusesAFurtherTemplateWithItsReason) {
    select("Spindra Dirix Z1");
    const std::string full = std::to_string(QHL2::kMaxTemplatesPerController);
    // Counts are compared as texts, as the keyword gives them. The loop fills up from the device's
    // defaults, so it works for any number of templates present at the start.
    while (pass("template.query.count") != full)
        pass("template.add", {"T"});
    EXPECT_EQ(fail("template.add", {"one more"}),
              "A controller holds at most " + full + " templates: delete one before adding another.");
    EXPECT_EQ(pass("template.query.count"), full);
}

// The configuration file's budget refuses template.add as the list's limit does, with its message; what was added
// is saved.
TEST_F(AutomationKeywords, TheConfigurationBudgetRefusesAFurtherTemplateAndTheRestIsSaved) {
    // The editor's default templates of every controller take about 5 MB.
    const QHL2::XmlFileLimits budget = QHL2::XmlFileLimits::forBytes(uint64_t(8) << 20);
    // The budget is 8 * 1024 * 1024 = 8388608 bytes. With roughly 5 MB taken by the defaults,
    // about 3 MB remain for added templates, enough for some to succeed before the refusal.
    manager().setConfigurationLimits(budget);
    select("Brakka Controller MK2");
    std::string refused;
    // Ends at the first refusal or when the list is full. In the second case the refusal text
    // stays empty and the comparison after the loop fails, so the test cannot mistake the list's
    // limit for the budget's.
    while (refused.empty() && pass("template.query.count") != std::to_string(QHL2::kMaxTemplatesPerController)) {
        // Uses run() and not pass(), because a FAIL is the expected end of this loop and must not
        // be recorded as a test failure.
        const anyrpc::Value result = run("template.add", {"T"});
        if (field(result, "status") != "PASS")
            refused = field(result, "error");
    }
    EXPECT_EQ(refused, configurationFullMessage(budget));
    const std::filesystem::path file = world.root() / "full.qcc";
    pass("config.save", {file.string()});
    // Checks the estimate against the real file: the budget must have stopped the additions early
    // enough for the saved configuration to fit within it.
    EXPECT_LE(std::filesystem::file_size(file), budget.maxBytes);
}

TEST_F(AutomationKeywords, SelectedAssignmentsAreNamedByActionInSelectionOrder) {
    select("Brakka Controller MK2");
    Model& groove = model();
    // Knob 3 and knob 4 are the special actions of knobs 1 and 2.
    groove.addLinkedControl("Knob1", "Knob3");
    groove.addLinkedControl("Knob2", "Knob4");
    groove.clearSelection();
    EXPECT_EQ(pass("assignment.query.selected.count"), "0");
    EXPECT_TRUE(passList("assignment.query.selected").empty());

    pass("assignment.select", {"Knob1"});
    // Toggle adds Knob2 to the selection and keeps Knob1. The selection then holds two controls in
    // the order they were picked.
    groove.selectControlMode("Knob2", AssignmentSelectionMode::Toggle);
    EXPECT_EQ(pass("assignment.query.selected.count"), "2");
    // Each selected control contributes its default assignment and then its special one before the
    // next control follows, hence Knob1, Knob3, Knob2, Knob4 and not the defaults first.
    EXPECT_EQ(passList("assignment.query.selected"), (Texts{"Knob1", "Knob3", "Knob2", "Knob4"}));
    EXPECT_EQ(passList("assignment.query.selected.default"), (Texts{"Knob1", "Knob2"}));
    EXPECT_EQ(passList("assignment.query.selected.special"), (Texts{"Knob3", "Knob4"}));
    EXPECT_TRUE(passList("assignment.query.selected.extra").empty());
    EXPECT_EQ(pass("assignment.query.selected.id", {"1"}), "Knob2");
    EXPECT_EQ(pass("assignment.query.selected.name", {"1"}), "Knob2");
    EXPECT_EQ(pass("assignment.query.selected.type", {"0"}), "knob");
    // The index counts selected controls, not their assignments. Four assignments are listed
    // above, but two controls are selected, so 2 is already out of range.
    EXPECT_EQ(fail("assignment.query.selected.type", {"2"}), "Index out of range");

    // The linked controls are the special action's only assignments (the two above and the MK2's own: the pads'
    // pressures and the dial's push), by name; LEDs are in no list.
    Texts special{"Knob3=knob", "Knob4=knob"};
    // The pads are in text order, not numeric order: "Pressure10" sorts before "Pressure2" because
    // '1' is less than '2'.
    for (const int pad : {1, 10, 11, 12, 13, 14, 15, 16, 2, 3, 4, 5, 6, 7, 8, 9})
        special.push_back("Pressure" + std::to_string(pad) + "=pad-pressure");
    special.push_back("Push=button");
    EXPECT_EQ(passList("assignment.query.available.special"), special);
    for (const char* keyword : {"assignment.query.available", "assignment.query.available.default",
                                "assignment.query.available.special", "assignment.query.available.extra"}) {
        for (const std::string& entry : passList(keyword))
            EXPECT_EQ(entry.find("=led"), std::string::npos) << keyword << " " << entry;
    }
    const Texts all = passList("assignment.query.available");
    Texts names;
    for (const std::string& entry : all)
        names.push_back(entry.substr(0, entry.find('=')));
    // The names are cut off before checking the order because whole entries need not be sorted:
    // '=' has a higher code than the digits, so "Pressure1=pad-pressure" compares greater than
    // "Pressure10=pad-pressure", although Pressure1 comes first by name.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(all.begin(), all.end(), "Knob1=knob"), all.end());
    const Texts defaults = passList("assignment.query.available.default");
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), "Knob1=knob"), defaults.end());
    // Knob3 was linked above as the special action of Knob1, so it must not appear among the
    // default assignments as well.
    EXPECT_EQ(std::find(defaults.begin(), defaults.end(), "Knob3=knob"), defaults.end());

    // Renaming and disabling act on the selection; an action text other than "special" or "extra" is the default.
    pass("assignment.edit.name", {"Cutoff"});
    EXPECT_EQ(pass("assignment.query.selected.label", {"0"}), "Cutoff");
    EXPECT_EQ(pass("assignment.query.selected.enabled", {"0"}), "1");
    // The flag comes first and the action second. "SPECIAL" in capitals is not the exact text, so
    // this disables the default assignments, and it does so for both selected controls, as the two
    // reads below show.
    pass("assignment.edit.enabled", {"0", "SPECIAL"});
    EXPECT_EQ(pass("assignment.query.selected.enabled", {"0"}), "0");
    EXPECT_EQ(pass("assignment.query.selected.enabled", {"1"}), "0");
    pass("assignment.edit.enabled", {"1", "x"});
    EXPECT_EQ(pass("assignment.query.selected.enabled", {"0"}), "1");
}

TEST_F(AutomationKeywords, DevicesAreSelectedByTheirExactNameAndListedInTheManagersOrder) {
    const Texts supported = passList("device.query.supported");
    ASSERT_EQ(supported.size(), manager().getControllerCount());
    // The supported list must follow the manager's indexes one by one, since select() takes the
    // first match from it.
    for (size_t i = 0; i < supported.size(); ++i)
        EXPECT_EQ(supported[i], manager().getController(i)->getName());
    select("Brakka Controller MK2");
    // Three near misses: wrong case, a trailing blank, and a family name without its unit. The
    // keyword passes for each of them, yet the selection must still be the device chosen before.
    pass("device.select", {"brakka controller mk2"});
    pass("device.select", {"Spindra Dirix Z1 "});
    pass("device.select", {"Spindra Dirix F1"}); // its controllers are named with their unit
    EXPECT_EQ(pass("device.query.selected.name"), "Brakka Controller MK2");
    EXPECT_EQ(pass("device.query.selected.connected"), "0");
    EXPECT_EQ(pass("device.query.selected.focussed"), "0");
    // Without the device's focus a generated event sends nothing; a value that is no finite number is refused.
    EXPECT_EQ(pass("device.generate.event", {"Knob1", "0.5"}), "1");
    // "1e39" is an ordinary decimal but lies beyond the largest float, about 3.4e38, so it reads
    // as infinity and is refused like the others.
    for (const char* value : {"nan", "inf", "-inf", "1e39"})
        EXPECT_EQ(fail("device.generate.event", {"Knob1", value}), "Value is not a finite number") << value;
}

TEST_F(AutomationKeywords, ListWrapAndLabelsChangeTheApplicationTheModelsAndThePreference) {
    AssigneryApp& app = start.app();
    // The "1" in the answer only says that the keyword was carried out; it is not the new state,
    // which here is off.
    EXPECT_EQ(pass("config.enable.listwrap", {"0"}), "1");
    EXPECT_FALSE(app.wrapTemplateAndPageLists);
    EXPECT_EQ(pass("config.query.listwrap"), "0");
    // The setting belongs to the application, so it has to reach the model of each controller and
    // not just that of the selected one.
    for (size_t i = 0; i < manager().getControllerCount(); ++i)
        EXPECT_EQ(manager().getController(i)->getModel()->templateProperties().getIntProperty(kListWrapProperty, 0), 1u)
            << manager().getController(i)->getName();
    // Starts as true, the opposite of what is expected, so the false read afterwards can only have
    // come from the stored preference.
    bool stored = true;
    EXPECT_TRUE(GP::registryGetBool("WrapTemplateAndPageLists", true, stored, GP::kRegistryScopeUser));
    EXPECT_FALSE(stored);
    pass("config.enable.listwrap", {"1"});
    EXPECT_EQ(model().templateProperties().getIntProperty(kListWrapProperty, 0), 0u);

    ASSERT_TRUE(app.showAllLabels);
    EXPECT_EQ(pass("config.enable.showlabels", {"1"}), "1");
    EXPECT_TRUE(app.showAllLabels);
    // "true" is not the text "1", so this switches the labels off although the keyword is named
    // enable.
    EXPECT_EQ(pass("config.enable.showlabels", {"true"}), "1");
    EXPECT_FALSE(app.showAllLabels);
    EXPECT_EQ(pass("config.query.showlabels"), "0");
    EXPECT_EQ(pass("ui.query.labels.visible"), "0");
    EXPECT_EQ(pass("ui.query.window.visible"), "1");
}

TEST_F(AutomationKeywords, TheTabKeywordSelectsAnAvailableTabAndTheLabelsReachThePicture) {
    MainWidget* widget = start.app().mainWindow()->mainWidget();
    ASSERT_NE(widget, nullptr);
    select("Brakka Controller MK2");
    struct Case {
        const char* index;
        bool assignEnabled;
        int32_t tab;
    };
    // The order of the cases matters, since each starts from the tab the previous one left. "7"
    // follows the assign tab, so ending on templates proves that an index out of range really
    // moves there. The last case follows "0", so with the assign button disabled the templates tab
    // must stay.
    for (const Case& c : {Case{"2", true, MainWidget::kAssignTab}, Case{"7", true, MainWidget::kTemplatesTab},
                          Case{" 2x", true, MainWidget::kAssignTab}, Case{"abc", true, MainWidget::kTemplatesTab},
                          Case{"1", true, MainWidget::kPagesTab}, Case{"0", true, MainWidget::kTemplatesTab},
                          // A disabled button keeps the tab shown.
                          Case{"2", false, MainWidget::kTemplatesTab}}) {
        SCOPED_TRACE(c.index);
        widget->tabButtons[MainWidget::kAssignTab]->setEnabled(c.assignEnabled);
        // The answer is "1" even when the button is disabled and the tab does not change, so a
        // robot cannot tell from it whether the switch took place.
        EXPECT_EQ(pass("ui.select.midi.tab", {c.index}), "1");
        EXPECT_EQ(widget->currentTab(), c.tab);
    }
    widget->tabButtons[MainWidget::kAssignTab]->setEnabled(true);

    // The labels flag changes at once; its preference is left for the exit to store.
    ASSERT_TRUE(start.app().showAllLabels);
    bool stored = true;
    // Records both whether the preference exists and what it holds, so the comparison after the
    // keyword works with or without a stored value. The list wrap preference differs: it can be
    // read back right after its keyword.
    const bool foundBefore = GP::registryGetBool("ShowAllLabels", true, stored, GP::kRegistryScopeUser);
    const bool storedBefore = stored;
    pass("config.enable.showlabels", {"0"});
    EXPECT_FALSE(start.app().showAllLabels);
    EXPECT_EQ(GP::registryGetBool("ShowAllLabels", true, stored, GP::kRegistryScopeUser), foundBefore);
    EXPECT_EQ(stored, storedBefore);
}

TEST_F(AutomationKeywords, ConfigurationsAreSavedAndLoadedAndBadFilesChangeNothing) {
    select("Spindra Dirix Z1");
    pass("template.add", {"Saved"});
    // The name has a blank and a letter outside ASCII, to show that the path survives the way
    // through the request to the file system.
    const std::filesystem::path file = world.root() / "säved configuration.qcc";
    EXPECT_EQ(pass("config.save", {file.string()}), "1");
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // The added template is the selected one, so this deletes "Saved". The load below must bring
    // back both the template and its selection.
    pass("template.delete");
    EXPECT_NE(pass("template.query.selected.name"), "Saved");
    EXPECT_EQ(pass("config.load", {file.string()}), "1");
    EXPECT_EQ(pass("template.query.selected.name"), "Saved");

    const std::string count = pass("template.query.count");
    const std::filesystem::path garbage = world.root() / "garbage.qcc";
    {
        // The inner block closes the stream, which puts the data on disk before the load reads it.
        // Ten blocks of 1 MiB make a file of 10 MiB.
        std::ofstream out(garbage, std::ios::binary);
        const std::string block(1 << 20, '\x9c');
        for (int i = 0; i < 10; ++i)
            out << block;
    }
    // A folder, a missing file and a file that is no configuration. Each error must contain the
    // path it is about, and the template count must be the same after each attempt.
    for (const std::filesystem::path& bad : {world.root(), world.root() / "missing.qcc", garbage}) {
        EXPECT_NE(fail("config.load", {bad.string()}).find(bad.string()), std::string::npos) << bad;
        EXPECT_EQ(pass("template.query.count"), count) << bad;
    }
}

TEST_F(AutomationKeywords, AnEmptyPathFailsWithItsReasonInsteadOfOpeningADialog) {
    // A dialog would wait for a person inside the request, and the robot would get no answer.
    for (const char* keyword : {"config.load", "config.save"}) {
        EXPECT_EQ(fail(keyword, {""}), "No path given: the robot must name the configuration file") << keyword;
    }
}

TEST_F(AutomationKeywords, ARefusedSaveFailsAndLeavesWhatWasThere) {
    select("Spindra Dirix Z1");
    const std::filesystem::path root = world.root();
    std::filesystem::create_directories(root / "read-only");
    // Mode 0555 takes write permission from everyone, the owner included, so creating a file in
    // the folder is refused for an ordinary user.
    std::filesystem::permissions(root / "read-only", std::filesystem::perms(0555));
    { std::ofstream(root / "precious.qcc") << "precious"; }
    std::filesystem::create_symlink(root / "precious.qcc", root / "soft.qcc");
    std::filesystem::create_hard_link(root / "precious.qcc", root / "hard.qcc");
    // The permission bits do not stop root, so the read-only case is added to the list only for
    // other users; otherwise the save would succeed there.
    const bool asRoot = ::geteuid() == 0; // root writes into a read-only folder
    struct Case {
        const char* label;
        std::filesystem::path file;
        std::errc why; // the reason the answer gives
    };
    // Both link cases lead to precious.qcc, so a save that went through them would overwrite that
    // file. The expected reasons differ, which also shows that the two kinds are told apart.
    std::vector<Case> cases = {
        {"missing folder", root / "missing" / "c.qcc", std::errc::no_such_file_or_directory},
        {"symbolic link", root / "soft.qcc", std::errc::too_many_symbolic_link_levels},
        {"hard link", root / "hard.qcc", std::errc::too_many_links},
    };
    if (!asRoot)
        cases.push_back({"read-only folder", root / "read-only" / "c.qcc", std::errc::permission_denied});
    for (const Case& testCase : cases) {
        const std::string answer = fail("config.save", {testCase.file.string()});
        EXPECT_TRUE(
            answer.starts_with("The configuration file could not be written (" + testCase.file.string() + "): "))
            << testCase.label << ": " << answer;
        // The expected reason is taken from the standard library's message for the error code, so
        // the test does not fix the platform's wording.
        EXPECT_NE(answer.find(std::make_error_code(testCase.why).message()), std::string::npos)
            << testCase.label << ": " << answer;
    }
    std::ifstream in(root / "precious.qcc");
    // The text written before the refused saves must still be there, neither emptied nor replaced
    // through either link.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    std::filesystem::permissions(root / "read-only", std::filesystem::perms(0755));
}

TEST_F(AutomationKeywords, WithoutASelectedDeviceItsKeywordsFailAndTheRestAnswer) {
    // What the manager does when the hardware service goes: the models shut down and the selection is forgotten.
    manager().shutdownModels();
    ASSERT_EQ(manager().getSelectedController(), nullptr);
    Texts needDevice = {"device.query.selected.name", "device.query.selected.connected",
                        "device.query.selected.focussed", "device.generate.event"};
    // The keywords for templates, page sets and assignments are collected by prefix, so a newly
    // registered one is covered without naming it here. Just the expected total has to follow:
    // four device keywords by hand and 39 by prefix make 43.
    for (const std::string& entry : listAutomationKeywords()) {
        const std::string name = entry.substr(0, entry.find(','));
        const bool ofTemplates =
            name.rfind("template.", 0) == 0 || name.rfind("pageset.", 0) == 0 || name.rfind("assignment.", 0) == 0;
        // This keyword lists fixed property names and needs no model, so it has to answer without
        // a device, as checked below.
        if (ofTemplates && name != "template.query.properties")
            needDevice.push_back(name);
    }
    ASSERT_EQ(needDevice.size(), 43u);
    EXPECT_EQ(passList("template.query.properties").size(), 6u);
    // Two texts are passed to each keyword so that a missing argument cannot raise the protocol
    // fault in place of the answer being tested.
    for (const std::string& name : needDevice)
        EXPECT_EQ(fail(name, {"0", "0"}), "No device selected") << name;
    EXPECT_EQ(pass("hws.query.version"), "0.0.0");
    EXPECT_EQ(pass("hws.query.running"), "0");
    std::string fileVersion;
    ASSERT_TRUE(UIA::readModuleFileVersion(fileVersion));
    EXPECT_EQ(fileVersion.rfind(pass("app.query.version") + ".", 0), 0u) << fileVersion;
    EXPECT_EQ(pass("app.query.version"), pass("app.query.version.major") + "." + pass("app.query.version.minor") + "." +
                                             pass("app.query.version.micro"));
}

TEST(VersionWalk, GroupsAreReadUpToTheThirdAndAMissingVersionIsEmpty) {
    struct Case {
        std::optional<std::string_view> version;
        const char* major;
        const char* minor;
        const char* micro;
    };
    // Groups that are absent read as 0, so "4.0" gives 4, 0, 0, and those after the third are
    // ignored. The leading letter of "v2.8" is skipped. An empty version gives zeros, whereas no
    // version at all gives empty texts.
    const Case cases[] = {
        {"2.8.2", "2", "8", "2"},     {"2.8.2.0", "2", "8", "2"}, {"4.0", "4", "0", "0"},  {"10.2.3", "10", "2", "3"},
        {"1.2.3.4.5", "1", "2", "3"}, {"", "0", "0", "0"},        {"v2.8", "2", "8", "0"}, {std::nullopt, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version.value_or("<unreadable>")));
        // The group number counts from 1, so 1, 2 and 3 are major, minor and micro.
        EXPECT_EQ(versionComponentText(c.version, 1), c.major);
        EXPECT_EQ(versionComponentText(c.version, 2), c.minor);
        EXPECT_EQ(versionComponentText(c.version, 3), c.micro);
    }
}

TEST(KeywordValues, ValuesReadAsTheCLibrarysStrtofReadsThem) {
    // A 1 with 50 zeros is 1e50, which overflows a float to infinity. The next one has its first
    // digit in the 61st decimal place, 1e-61, which is below the smallest float and reads as 0.
    const std::string huge = "1" + std::string(50, '0');
    const std::string tiny = "0." + std::string(60, '0') + "1";
    for (const std::string& text :
         {std::string("0.5"), std::string("-0.05"), std::string("1e-7"), std::string("0.0000001"), std::string("0."),
          std::string(".5"), std::string("5."), std::string("1.2.3"), std::string(" 0.5"), std::string("+0.5"),
          std::string("0x1p-3"), std::string("-"), std::string(""), std::string("abc"), std::string("70"),
          std::string("0.1000000000000000055511"), std::string("340282356779733661637539395458142568448"), huge, tiny,
          std::string("nan"), std::string("-inf"), std::string("1e39"),
          // the short decimals' limits: 2^24 digits and ten after the point, and past them
          std::string("16777216"), std::string("16777217"), std::string("1677721.7"), std::string("0.0000000001"),
          std::string("0.00000000001"), std::string("9999999.999"), std::string("0.3"), std::string("-0"),
          std::string("007.50"), std::string("-.5"), std::string("1..5")}) {
        anyrpc::Value arguments = anyrpc::Value::array({anyrpc::Value::string(text)});
        const float read = OV::Keywords::value(arguments, 0);
        // The C library is the reference, so the table needs no expected values and a further text
        // can be added alone. 16777217, for example, is 2^24 + 1, which a float cannot hold, so
        // both sides must round it alike.
        const float expected = std::strtof(text.c_str(), nullptr);
        // NaN is handled apart because its bit pattern is not unique, so two correct readings
        // could differ in the comparison below.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(read)) << text;
        } else {
            // Comparing the bytes is stricter than ==, which treats -0 and 0 as equal: for the
            // text "-0" the sign bit must match too.
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << " " << expected;
        }
    }
}

TEST(ControlKindNames, EveryKindHasItsTextAndOthersAreUndefined) {
    // The position in this array is the numeric kind, so the order must follow the numbers 0 to 8.
    const char* names[] = {"knob",        "pedal",        "button", "footswitch", "wheel",
                           "pad-trigger", "pad-pressure", "led",    "touchstrip"};
    for (int32_t kind = 0; kind < 9; ++kind)
        EXPECT_EQ(controlKindName(kind), names[kind]);
    // Covers the first number past the names, a negative one and one far outside, each of which
    // must give the placeholder text.
    for (const int32_t other : {9, -1, 100})
        EXPECT_EQ(controlKindName(other), "<undefined>");
}

} // namespace
