// The automation keywords of the application, its configuration, the hardware service, the window and the devices,
// the registration of every keyword, and what the handlers share (KeywordSupport.h).

#include "OV/Assignery/AutomationKeywords.h"

#include "KeywordSupport.h"
#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Registry.h"
#include "OV/GP/Trace.h"
#include "OV/UIA/AppModule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace OV {
namespace Keywords {

using ov::robot::detail::keyword_answer;

// The other argument readers here go through this one, so a handler gets an argument as text first
// and converts it afterwards.
const std::string& text(anyrpc::Value& arguments, size_t index) {
    return ov::robot::argumentText(arguments, index);
}

// Reads the leading digits and ignores what follows: "2x" gives 2, and a text without leading
// digits gives 0, so a caller cannot tell a wrong text from a real 0.
uint32_t number(anyrpc::Value& arguments, size_t index) {
    return uint32_t(std::strtoul(text(arguments, index).c_str(), nullptr, 10));
}

// Only the exact text "1" is on. "true", "01" and " 1" all read as off, without an error.
bool flag(anyrpc::Value& arguments, size_t index) {
    return text(arguments, index) == "1";
}

namespace {

// A short plain decimal ("0.5", "-12.25", "70"): an optional minus, at least one digit before an optional point.
// When its digits read as a whole number are at most 2^24 and at most ten of them follow the point, that number
// and the power of ten are both exact floats, and their quotient is the correctly rounded float of the text, the
// one strtof answers. False for every other text, which is left to the general reading.
bool readShortDecimal(std::string_view text, float& result) {
    // Indexed by the number of digits after the point. 1e10 is the last power a float holds
    // exactly: 10^10 is 2^10 * 9765625, and that odd factor still fits in 24 bits, while the next
    // one, 48828125, does not.
    constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr uint32_t kExactLimit = uint32_t(1) << 24;
    // Taken from the table's size, so the index used in the division stays inside the table even
    // when entries are added or removed.
    constexpr size_t kMostFractionDigits = std::size(kPowersOfTen) - 1;
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    const bool negative = at == 1;
    // Turns away "", "-", ".5" and "+1" before the loop, so the loop can count on at least one
    // digit.
    if (at == text.size() || text[at] < '0' || text[at] > '9')
        return false;
    uint32_t digits = 0;
    size_t fractionDigits = 0;
    bool point = false;
    // For "-12.25" the digits grow 1, 12, 122, 1225 while two of them are counted after the point.
    // The result is 1225 / 100 = 12.25, then negated.
    for (; at < text.size(); ++at) {
        const char c = text[at];
        // A second point fails this test, falls through to the digit check and is refused there. A
        // point at the end, as in "5.", is accepted and divides by 1.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        digits = digits * 10 + uint32_t(c - '0');
        // Checked after each digit, which also keeps the sum from wrapping: at most 2^24 * 10 + 9
        // is reached, far below 2^32.
        if (digits > kExactLimit || (point && ++fractionDigits > kMostFractionDigits))
            return false;
    }
    const float magnitude = float(digits) / kPowersOfTen[fractionDigits];
    // The sign is applied to the float and not to the whole number, so "-0" gives negative zero,
    // as strtof does.
    result = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

// Tries three readings, from the cheapest to the most tolerant. "0.5" is done by the first;
// "20000000.5" has too many digits for it and goes to from_chars; "1e5" is not plain and ends at
// strtof.
float value(anyrpc::Value& arguments, size_t index) {
    const std::string& number = text(arguments, index);
    float result = 0.0f;
    if (readShortDecimal(number, result))
        return result;
    // Longer plain decimals read the same either way, and from_chars reads them without the C library's locale
    // machinery; everything else (blanks, signs, exponents, "inf", hexadecimal) is strtof's.
    const char* first = number.data();
    const char* last = first + number.size();
    // Steps over the minus for the checks only. The conversion itself starts at first, because
    // from_chars takes a leading minus.
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    const bool plain = digits != last && std::isdigit(static_cast<unsigned char>(*digits)) != 0 &&
                       std::all_of(digits, last, [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
                       std::count(digits, last, '.') <= 1;
    if (plain) {
        // Out of range (overflow or underflow) leaves it to strtof, which answers infinity or the nearest small value.
        const auto [end, error] = std::from_chars(first, last, result);
        // Both conditions are needed: from_chars also succeeds when it stops early, so the end
        // must be the end of the text.
        if (error == std::errc() && end == last)
            return result;
    }
    // Reads as much of the front as makes a number: "70%" gives 70 and "abc" gives 0. It can also
    // return infinity or NaN, so a handler that needs a finite value has to test for it.
    return std::strtof(number.c_str(), nullptr);
}

keyword_answer answer(std::string text) {
    return ov::robot::stringResultToRpcValue(std::move(text));
}
// Numbers go out as decimal text, through the same path as the other text answers.
keyword_answer answer(uint64_t number) {
    return answer(std::to_string(number));
}
// The constant answers are built in their place, their short text inside the string itself.
keyword_answer answerFlag(bool on) {
    // Uses the same "1" and "0" that flag() reads, so a queried flag can be passed back as an
    // argument.
    return keyword_answer(std::in_place, std::in_place_type<std::string>, on ? "1" : "0");
}
// The answer of a keyword that has nothing to report. Handlers report a failure by throwing, not
// by answering "0".
keyword_answer done() {
    return answerFlag(true);
}

// Throws when there is no manager, no selection or no model behind the selection. Callers may
// therefore use the controller and its model without a null check.
IController& selectedController() {
    ControllerManager* manager = ControllerManager::existingInstance();
    IController* selected = manager != nullptr ? manager->getSelectedController() : nullptr;
    if (selected == nullptr || selected->getModel() == nullptr)
        throw std::runtime_error(kNoDeviceSelected);
    return *selected;
}

// The dereference relies on selectedController() having refused a controller without a model.
Model& selectedModel() {
    return *selectedController().getModel();
}

namespace {

constexpr const char* kAutomationTrace = "AX.Automation";
constexpr const char* kWrapTemplateAndPageLists = "WrapTemplateAndPageLists";
// The template property of the lists' wrap mode: 0 the lists wrap, 1 they stop at their ends.
constexpr uint32_t kListWrapMode = 0x4D70576D; // 'MpWm'

// Takes a view: the keywords' descriptions are traced on every call, and no text is built while tracing is off.
void traceLine(std::string_view line) {
    if (GP::isTraceEnabled(kAutomationTrace))
        GP::trace(kAutomationTrace, line.data(), line.size());
}

// The file version of the program, or nothing when it cannot be read.
std::optional<std::string> fileVersion() {
    std::string version;
    if (getAssigneryApp() == nullptr || !UIA::readModuleFileVersion(version))
        return std::nullopt;
    return version;
}

// The main window's main widget, or null.
MainWidget* mainWidget() {
    const AssigneryApp* app = getAssigneryApp();
    const AssigneryWindow* window = app != nullptr ? app->mainWindow() : nullptr;
    return window != nullptr ? window->mainWidget() : nullptr;
}

// Answers 0 while there is no manager, which the version keywords show as "0.0.0".
uint32_t serviceVersion() {
    ControllerManager* manager = ControllerManager::existingInstance();
    return manager != nullptr ? manager->serviceVersion.load() : 0;
}

// The robot's path argument as it is (UTF-8), traced.
std::filesystem::path robotPath(anyrpc::Value& arguments) {
    // The char8_t string makes the path constructor read the bytes as UTF-8. From a plain char
    // string it would use the platform's narrow encoding, which can garble names outside ASCII.
    const std::string& path = text(arguments, 0);
    traceLine("Configuration path: " + path);
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

keyword_answer appQuit(anyrpc::Value&) {
    if (AssigneryApp* app = getAssigneryApp())
        app->requestQuit();
    return done();
}

keyword_answer appHelp(anyrpc::Value&) {
    return ov::robot::stringListToRpcValue(listAutomationKeywords());
}

keyword_answer appVersion(anyrpc::Value&) {
    const std::optional<std::string> version = fileVersion();
    if (!version)
        return answer(std::string());
    return answer(versionComponentText(*version, 1) + "." + versionComponentText(*version, 2) + "." +
                  versionComponentText(*version, 3));
}

keyword_answer appVersionMajorKeyword(anyrpc::Value&) {
    return answer(appVersionMajor());
}
keyword_answer appVersionMinorKeyword(anyrpc::Value&) {
    return answer(appVersionMinor());
}
keyword_answer appVersionMicroKeyword(anyrpc::Value&) {
    return answer(appVersionMicro());
}

// A robot names its file: a file dialog inside a request would wait for a person and never answer.
std::filesystem::path robotFilePath(anyrpc::Value& arguments) {
    std::filesystem::path path = robotPath(arguments);
    if (path.empty())
        throw std::runtime_error("No path given: the robot must name the configuration file");
    return path;
}

keyword_answer configLoad(anyrpc::Value& arguments) {
    const std::filesystem::path path = robotFilePath(arguments);
    if (AssigneryApp* app = getAssigneryApp()) {
        // A null result means success; otherwise the text becomes the error, with the path added
        // so the robot's log shows which file it was.
        if (const char* failure = app->loadConfigurationFile(path))
            throw std::runtime_error(std::string(failure) + " (" + path.string() + ")");
    }
    return done();
}

keyword_answer configSave(anyrpc::Value& arguments) {
    const std::filesystem::path path = robotFilePath(arguments);
    AssigneryApp* app = getAssigneryApp();
    // The string is declared in the condition so that saveConfiguration can fill it and the throw
    // below can still read it.
    if (std::string failure; app != nullptr && !app->saveConfiguration(path, &failure))
        throw std::runtime_error("The configuration file could not be written (" + path.string() + "): " + failure);
    return done();
}

keyword_answer configShowLabels(anyrpc::Value& arguments) {
    const bool show = flag(arguments, 0);
    AssigneryApp* app = getAssigneryApp();
    // The preference itself is stored at exit.
    if (app != nullptr && show != app->showAllLabels) {
        // Set before the widget is told, because applyShowAllLabels is given no value. An
        // unchanged flag skips both steps.
        app->showAllLabels = show;
        if (MainWidget* widget = mainWidget())
            widget->applyShowAllLabels();
    }
    return done();
}

keyword_answer configListWrap(anyrpc::Value& arguments) {
    const bool wrap = flag(arguments, 0);
    // A flag that cannot be stored is not put in force: the answer is a failure that says why.
    AssigneryApp* app = getAssigneryApp();
    if (app == nullptr)
        return done();
    if (GP::Status stored = app->setWrapTemplateAndPageLists(wrap); !stored)
        throw std::runtime_error("The preference could not be stored: " + stored.error().message());
    return done();
}

keyword_answer configQueryShowLabels(anyrpc::Value&) {
    const AssigneryApp* app = getAssigneryApp();
    return answerFlag(app != nullptr && app->showAllLabels);
}

keyword_answer configQueryListWrap(anyrpc::Value&) {
    const AssigneryApp* app = getAssigneryApp();
    return answerFlag(app != nullptr && app->wrapTemplateAndPageLists);
}

keyword_answer hwsRunning(anyrpc::Value&) {
    ControllerManager* manager = ControllerManager::existingInstance();
    return answerFlag(manager != nullptr && manager->isHardwareServiceRunning());
}

keyword_answer hwsVersion(anyrpc::Value&) {
    const uint32_t version = serviceVersion();
    char text[32];
    // The version holds one byte per part: 0x00010203 prints as "1.2.3". Bits above the third byte
    // are dropped, so the longest text, "255.255.255", fits the buffer easily.
    std::snprintf(text, sizeof text, "%u.%u.%u", (version >> 16) & 0xFFu, (version >> 8) & 0xFFu, version & 0xFFu);
    return answer(std::string(text));
}

keyword_answer hwsVersionMajor(anyrpc::Value&) {
    return answer(uint64_t((serviceVersion() >> 16) & 0xFFu));
}
keyword_answer hwsVersionMinor(anyrpc::Value&) {
    return answer(uint64_t((serviceVersion() >> 8) & 0xFFu));
}
keyword_answer hwsVersionMicro(anyrpc::Value&) {
    return answer(uint64_t(serviceVersion() & 0xFFu));
}

// Index 1 opens the pages and 2 the assignments. Everything else opens the templates, including 0
// and a text that number() cannot read.
keyword_answer uiSelectMidiTab(anyrpc::Value& arguments) {
    const uint32_t index = number(arguments, 0);
    if (MainWidget* widget = mainWidget()) {
        if (index == 1)
            widget->showPagesTab();
        else if (index == 2)
            widget->showAssignTab();
        else
            widget->showTemplatesTab();
    }
    return done();
}

keyword_answer uiWindowVisible(anyrpc::Value&) {
    const AssigneryApp* app = getAssigneryApp();
    const AssigneryWindow* window = app != nullptr ? app->mainWindow() : nullptr;
    return answerFlag(window != nullptr && window->isVisible());
}

// Answers "1" whether or not the name matched a device. A robot that needs to be sure can ask
// device.query.selected.name afterwards.
keyword_answer deviceSelect(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    if (ControllerManager* manager = ControllerManager::existingInstance())
        manager->selectControllerByName(name);
    return done();
}

keyword_answer deviceSupported(anyrpc::Value&) {
    return ov::robot::stringListToRpcValue(supportedDeviceNames());
}

keyword_answer deviceSelectedName(anyrpc::Value&) {
    return answer(selectedController().getName());
}
keyword_answer deviceSelectedConnected(anyrpc::Value&) {
    return answerFlag(selectedModel().isConnected());
}
keyword_answer deviceSelectedFocussed(anyrpc::Value&) {
    return answerFlag(selectedModel().isFocused());
}

// Both checks come before the event is generated, so a refused call changes nothing. The device is
// checked first: with none selected, "inf" still reports the missing device. Texts such as "nan"
// or "1e50" arrive here as values that are not finite.
keyword_answer deviceGenerateEvent(anyrpc::Value& arguments) {
    const std::string& name = text(arguments, 0);
    const float eventValue = value(arguments, 1);
    Model& model = selectedModel();
    if (!std::isfinite(eventValue))
        throw std::runtime_error(kNotFinite);
    generateHardwareEvent(model, name, eventValue);
    return done();
}

// A row gives the keyword, its description, its argument names and its handler. The description
// serves three times: at registration, in the help list and as the trace line of each call. The
// table has to keep static storage, because the registered callbacks hold references to its rows.
constexpr KeywordRow kApplicationKeywords[] = {
    {"app.quit", "Quit Application", {}, appQuit},
    {"app.help.automation", "List all available options", {}, appHelp},
    {"app.query.version", "Query version of AX", {}, appVersion},
    {"app.query.version.major", "Query major version of AX", {}, appVersionMajorKeyword},
    {"app.query.version.minor", "Query minor version of AX", {}, appVersionMinorKeyword},
    {"app.query.version.micro", "Query micro version of AX", {}, appVersionMicroKeyword},
    {"config.load", "Load Configuration (Param: Path)", {"Path"}, configLoad},
    {"config.save", "Save Configuration (Param: Path)", {"Path"}, configSave},
    {"config.enable.showlabels", "Enable assignment labels (Param: 0 or 1)", {"0 or 1"}, configShowLabels},
    {"config.enable.listwrap", "Enable list wrapping (Param: 0 or 1)", {"0 or 1"}, configListWrap},
    {"config.query.showlabels", "Query if assignment labels are visible", {}, configQueryShowLabels},
    {"config.query.listwrap", "Query if list wrapping is enabled", {}, configQueryListWrap},
    {"hws.query.running", "Query if HWS is active", {}, hwsRunning},
    {"hws.query.version", "Query version of HWS", {}, hwsVersion},
    {"hws.query.version.major", "Query major version of HWS", {}, hwsVersionMajor},
    {"hws.query.version.minor", "Query minor version of HWS", {}, hwsVersionMinor},
    {"hws.query.version.micro", "Query micro version of HWS", {}, hwsVersionMicro},
    {"ui.select.midi.tab", "Select tab in the MIDI editing panel (Param: Index)", {"Index"}, uiSelectMidiTab},
    {"ui.query.window.visible", "Query if UI window is visible", {}, uiWindowVisible},
    {"ui.query.labels.visible", "Query if UI labels are visible", {}, configQueryShowLabels},
    {"device.select", "Select device (Param: Name)", {"Name"}, deviceSelect},
    {"device.query.supported", "Query all supported devices", {}, deviceSupported},
    {"device.query.selected.name", "Selected device: Query name", {}, deviceSelectedName},
    {"device.query.selected.connected", "Selected device: Query if connected", {}, deviceSelectedConnected},
    {"device.query.selected.focussed", "Selected device: Query if focussed", {}, deviceSelectedFocussed},
    {"device.generate.event",
     "Generate hardware event for assignment (Param: Name) with value (Param: Value)",
     {"Name", "Value"},
     deviceGenerateEvent},
};

} // namespace

std::span<const KeywordRow> applicationKeywords() {
    return kApplicationKeywords;
}

} // namespace Keywords

void registerAutomationKeywords(ov::robot::RobotServer& server) {
    for (const auto table : {Keywords::applicationKeywords(), Keywords::templateKeywords()}) {
        for (const Keywords::KeywordRow& row : table) {
            // Copies only the argument names in use, as counted by argumentCount().
            std::vector<std::string> names(row.arguments.begin(), row.arguments.begin() + row.argumentCount());
            // Built before names is moved away below, since it needs their count. Every argument
            // is declared as a string; the handlers do the conversion.
            std::vector<std::string> types(names.size(), "string");
            server.keywordBuilder()
                .create(row.name)
                .setArguments(row.description, std::move(names))
                .addKeyword(std::move(types),
                            [&row, description = std::string_view(row.description)](anyrpc::Value& arguments) {
                                // Traced before the handler runs, so a call that throws still
                                // leaves its line.
                                Keywords::traceLine(description);
                                return row.handler(arguments);
                            });
        }
    }
}

// Gives one "name,description" entry per keyword, such as "app.quit,Quit Application", in the same
// table order as the registration.
std::vector<std::string> listAutomationKeywords() {
    std::vector<std::string> entries;
    for (const auto table : {Keywords::applicationKeywords(), Keywords::templateKeywords()}) {
        for (const Keywords::KeywordRow& row : table)
            entries.push_back(std::string(row.name) + "," + row.description);
    }
    return entries;
}

std::string versionComponentText(std::optional<std::string_view> version, int group) {
    if (!version)
        return {};
    int current = 0;
    uint64_t number = 0;
    for (const char c : *version) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            // Group 1 starts at the first digit, or at one leading character that is not a digit:
            // both "1.2" and "v1.2" have 1 as their first group.
            if (current == 0)
                current = 1;
            // Held at the largest 32-bit value in each round, so the multiplication by ten cannot
            // overflow 64 bits however long the group is.
            if (current == group)
                number = std::min<uint64_t>(number * 10 + uint64_t(c - '0'), UINT32_MAX);
        } else if (++current >= 4) {
            // Each character that is not a digit starts a new group, so "1..2" has an empty second
            // group. Past the third group there is nothing left to read.
            break;
        }
    }
    return std::to_string(number);
}

// The temporary version lives until the call has returned, and the result is a string of its own,
// so the view passed in does not dangle.
std::string appVersionMajor() {
    return versionComponentText(Keywords::fileVersion(), 1);
}
std::string appVersionMinor() {
    return versionComponentText(Keywords::fileVersion(), 2);
}
std::string appVersionMicro() {
    return versionComponentText(Keywords::fileVersion(), 3);
}

std::vector<std::string> supportedDeviceNames() {
    std::vector<std::string> names;
    ControllerManager* manager = ControllerManager::existingInstance();
    if (manager == nullptr)
        return names;
    const size_t count = manager->getControllerCount();
    for (size_t i = 0; i < count; ++i) {
        IController* controller = manager->getController(i);
        // Empty slots are skipped, so a position in the returned list need not be the controller's
        // index in the manager.
        if (controller != nullptr)
            names.push_back(controller->getName());
    }
    return names;
}

// The kind is the index into the names, so their order is part of the meaning: 0 is "knob" and 8
// is "touchstrip", while -1 and 9 give "<undefined>". The sign is tested first because the cast
// would turn a negative kind into a huge index.
std::string controlKindName(int32_t kind) {
    static constexpr const char* kNames[] = {"knob",        "pedal",        "button", "footswitch", "wheel",
                                             "pad-trigger", "pad-pressure", "led",    "touchstrip"};
    return kind >= 0 && size_t(kind) < std::size(kNames) ? kNames[kind] : "<undefined>";
}

} // namespace OV
