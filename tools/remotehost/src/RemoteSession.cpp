/*
 * Drives a remote plug-in module from a line-based script and records the calls and answers in a
 * transcript. runScript reads lines, runLine splits them into words and run carries out the
 * command; a false answer stops the script and leaves the reason in m_error. Steps build on each
 * other: the detector needs a loaded module, and a surface needs a device bound to an input and an
 * output port. Surface commands act on the newest slot of m_surfaces, where a surface lives with
 * its own host and port. shutDown takes it all down again, with the module last.
 */
#include "remotehost/RemoteSession.h"

#include "remotehost/MidiOutputPort.h"

#include "cubasekit/KitText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace OV::RemoteHost {

using namespace Steinberg;

namespace {

std::string resultText(tresult result) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", unsigned(result));
    return text;
}

// Gives 12 for 'c' and 15 for 'F'. The -1 for other characters is what splitScriptLine tests
// before it accepts an escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Ties a surface to the host and port it works with. Members are destroyed in reverse order, so
// the surface goes first, while the port and host it may still call exist.
struct RemoteSession::SurfaceSlot {
    int device = -1;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<MidiOutputPort> port;
    KitPtr<IHWRemote> surface;
    bool active = false;
};

// Splits at spaces, tabs and carriage returns; a quote counts only at the start of a word. The
// line text focus 3 "A \"b\"" gives the four words text, focus, 3 and A "b". On failure error is
// set and words holds what was read before the fault.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A comment starts with a '#' that stands alone as a word start ("#12" is an element handle).
        if (line[i] == '#' && (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t' || words.empty())) {
            // The first word is a command and cannot be a handle, so a line that opens with "#12"
            // is dropped as a comment too.
            break;
        }
        std::string word;
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word += line[i++];
            }
            words.push_back(word);
            continue;
        }
        ++i;
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                word += c;
                continue;
            }
            if (i >= line.size()) {
                // A backslash at the very end escapes nothing; closed is still false, so the line
                // is refused as an unclosed text.
                break;
            }
            const char escaped = line[i++];
            if (escaped == '"' || escaped == '\\') {
                word += escaped;
            } else if (escaped == 'x' && i + 1 < line.size() && hexDigit(line[i]) >= 0 && hexDigit(line[i + 1]) >= 0) {
                // Exactly two digits are taken: \x41 gives 4 * 16 + 1 = 65, the letter A, and
                // \x412 gives "A2".
                word += char(hexDigit(line[i]) * 16 + hexDigit(line[i + 1]));
                i += 2;
            } else {
                error = "bad escape in a quoted text";
                return false;
            }
        }
        if (!closed) {
            error = "a quoted text is not closed";
            return false;
        }
        // Pushed even when empty, so "" is the way to pass an empty text as an argument.
        words.push_back(word);
    }
    return true;
}

RemoteSession::RemoteSession(Transcript& transcript, Platform::MidiBus* bus)
    : m_transcript(transcript), m_bus(bus),
      m_detection(transcript, [this](const TUID& cid) { return m_module.className(cid); }) {
    // Both callbacks hold this, so the session must stay at the same address for as long as
    // m_detection can call them. The class name is looked up when asked for, in whatever module is
    // loaded then.
    m_detection.setDeviceObserver(
        [this](const DetectionHost::Device& device, bool created) { onDevice(device, created); });
}

RemoteSession::~RemoteSession() {
    shutDown();
}

// The order matters: surfaces and detector are objects whose code lies in the module, so their
// references must be gone before the library closes. A second run finds no surfaces and no
// detector and makes no calls on them, so the destructor may follow an explicit shutDown.
void RemoteSession::shutDown() {
    for (const auto& slot : m_surfaces) {
        endSurface(*slot);
    }
    m_surfaces.clear();
    if (m_detectorBase) {
        m_transcript.add("call terminate");
        m_detectorBase->terminate();
    }
    m_detector.reset();
    m_detectorBase.reset();
    m_module.unload();
}

bool RemoteSession::loadModule(const std::string& path) {
    if (!m_module.load(path)) {
        return fail(m_module.error());
    }
    m_transcript.add("load " + quotedText(path));
    return true;
}

RecordingHost* RemoteSession::surfaceHost() {
    return m_surfaces.empty() ? nullptr : m_surfaces.back()->host.get();
}

MidiOutputPort* RemoteSession::outputPort() {
    return m_surfaces.empty() ? nullptr : m_surfaces.back()->port.get();
}

// A released surface leaves its slot in place with a null pointer, so this answers null until the
// next surface is created, even if an older slot still has one.
IHWRemote* RemoteSession::surface() {
    return m_surfaces.empty() ? nullptr : m_surfaces.back()->surface.get();
}

bool RemoteSession::fail(const std::string& message) {
    m_error = message;
    return false;
}

bool RemoteSession::runScript(std::istream& script) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        if (!runLine(line)) {
            m_error = "line " + std::to_string(number) + ": " + m_error;
            return false;
        }
    }
    return true;
}

bool RemoteSession::runScript(const std::string& script) {
    std::istringstream stream(script);
    return runScript(stream);
}

bool RemoteSession::runLine(const std::string& line) {
    std::vector<std::string> words;
    std::string error;
    if (!splitScriptLine(line, words, error)) {
        return fail(error);
    }
    // run relies on this: some commands take an empty m_error as the sign that a helper failed
    // without giving a reason.
    m_error.clear();
    return words.empty() || run(words);
}

// Base 0 lets the prefix decide: "16" is 16, "0x10" is 16 and "010" is 8. Trailing characters are
// refused, and so are values outside the 32-bit range, so callers can cast to int32 without loss.
bool RemoteSession::number(const std::string& word, long long& value) {
    // Without this test an empty word would pass as 0, since strtoll would stop at once on the
    // terminating zero.
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(word.c_str(), &end, 0);
    return errno == 0 && end != nullptr && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

// Takes "#12" as handle 12 without asking whether such an element exists, so scripts can send
// unknown handles. Any other word is looked up by name in the newest surface's host and must have
// been declared.
bool RemoteSession::element(const std::string& word, int32& handle) {
    RecordingHost* host = surfaceHost();
    if (!word.empty() && word[0] == '#') {
        long long value = 0;
        if (!number(word.substr(1), value)) {
            return fail("bad element handle " + word);
        }
        handle = int32(value);
        return true;
    }
    handle = host != nullptr ? host->elementHandle(word) : -1;
    return handle >= 0 || fail("the surface declared no element " + quotedText(word));
}

bool RemoteSession::bank(const std::string& word, int32& handle) {
    RecordingHost* host = surfaceHost();
    if (word == "focus" || word == "mixer") {
        // The two words stand for the first bank the surface made with kind 256 or 2048. A plain
        // number is taken as it is and not checked against the banks that exist.
        handle = host != nullptr ? host->bankOfKind(word == "focus" ? 256 : 2048) : -1;
        return handle >= 0 || fail("the surface made no " + word + " bank");
    }
    long long value = 0;
    if (!number(word, value)) {
        return fail("bad bank " + word);
    }
    handle = int32(value);
    return true;
}

bool RemoteSession::needSurface() {
    return surface() != nullptr || fail("no surface: run surface first");
}

bool RemoteSession::createDetector() {
    const PClassInfo* info = m_module.classOfCategory("Device Detection");
    if (m_module.factory() == nullptr || info == nullptr) {
        return fail("the module has no detector class");
    }
    m_detector.reset();
    m_detectorBase.reset();
    void* object = nullptr;
    const tresult created = m_module.factory()->createInstance(info->cid, IPluginBase::iid, &object);
    m_transcript.add("call createInstance " + quotedText(textFromBuffer(info->name, sizeof(info->name))) + " " +
                     quotedText(textFromBuffer(info->category, sizeof(info->category))) + " -> " + resultText(created));
    if (created != kResultOk || object == nullptr) {
        return fail("the factory made no detector");
    }
    m_detectorBase = KitPtr<IPluginBase>::adopt(static_cast<IPluginBase*>(object));
    // Both pointers lead to the detector: the base view serves initialize and terminate, this one
    // serves getCategory and detect.
    m_detector = queryKitInterface<IDetector>(m_detectorBase.get());
    if (!m_detector) {
        return fail("the detector offers no detector view");
    }
    m_transcript.add("call initialize");
    // initialize runs while the argument is being built, so lines the detector causes through the
    // host object land between "call" and "return".
    m_transcript.add("return " + resultText(m_detectorBase->initialize(m_detection.hostObject())));
    return true;
}

bool RemoteSession::createSurface() {
    const DetectionHost::Device* bound = nullptr;
    for (const DetectionHost::Device* device : m_detection.devices()) {
        if (device->inputPort() != nullptr && device->outputPort() != nullptr) {
            // The loop goes on after a match, so with several bound devices the last one in the
            // list gets the surface.
            bound = device;
        }
    }
    if (bound == nullptr) {
        return fail("no device is bound to a port pair: run detect first");
    }
    for (const auto& slot : m_surfaces) {
        // A slot whose surface was released does not count, so a device can be given a new surface
        // after release.
        if (slot->device == bound->number() && slot->surface) {
            return fail("device " + std::to_string(bound->number()) + " has its surface already");
        }
    }
    auto slot = std::make_unique<SurfaceSlot>();
    slot->device = bound->number();
    slot->host = std::make_unique<RecordingHost>(m_transcript);
    slot->host->setHostile(m_nextHostile);
    slot->host->setUnterminatedTexts(m_nextUnterminated);
    // Both settings hold for one surface only and are used up here, even if a later step fails.
    m_nextHostile = false;
    m_nextUnterminated = false;
    if (m_bus != nullptr) {
        // The port has to be ready before the surface exists, since a surface may send from within
        // createSurface. Without a bus there is no port, and the host only records the messages.
        slot->port = std::make_unique<MidiOutputPort>(*m_bus, bound->outputPort()->name());
        if (slot->port->error() != 0) {
            return fail("cannot offer the output port " + quotedText(bound->outputPort()->name()) + ": " +
                        slot->port->errorText());
        }
        slot->host->setOutput(
            [port = slot->port.get()](const uint8_t* bytes, size_t count) { port->send(bytes, count); });
    }
    void* object = nullptr;
    const tresult created = m_module.factory()->createInstance(bound->classId(), IHWRemote::iid, &object);
    m_transcript.add("call createInstance " + quotedText(bound->name()) + " \"Remote Devices\" -> " +
                     resultText(created));
    if (created != kResultOk || object == nullptr) {
        return fail("the factory made no surface of " + quotedText(bound->name()));
    }
    slot->surface = KitPtr<IHWRemote>::adopt(static_cast<IHWRemote*>(object));
    m_transcript.add("call createSurface 0 0");
    const bool built = slot->surface->createSurface(slot->host.get(), 0, 0);
    // A false answer is only recorded. The slot is kept and the command succeeds, so the script
    // can go on with a surface that refused to build.
    m_transcript.add(std::string("return ") + (built ? "true" : "false"));
    m_surfaces.push_back(std::move(slot));
    return true;
}

// May be called more than once for a slot: a release in the script can be followed by the loss of
// the device and by shutDown. The host is kept, so its groups and messages can still be examined
// after the surface is gone.
void RemoteSession::endSurface(SurfaceSlot& slot) {
    if (!slot.surface) {
        return;
    }
    if (slot.active) {
        m_transcript.add("call deactivate");
        const bool answer = slot.surface->deactivate();
        m_transcript.add(std::string("return ") + (answer ? "true" : "false"));
        slot.active = false;
    }
    m_transcript.add("call release");
    // The surface goes before the port, because it may still send while it is being released and
    // the host's output callback holds a plain pointer to the port.
    slot.surface.reset();
    slot.port.reset();
}

// Only the loss of a device matters here: its surface is ended, but the slot stays in the list, so
// the loop is not disturbed.
void RemoteSession::onDevice(const DetectionHost::Device& device, bool created) {
    if (created) {
        return;
    }
    for (const auto& slot : m_surfaces) {
        if (slot->device == device.number()) {
            endSurface(*slot);
        }
    }
}

// Commands are matched by name and word count together, and the count includes the command itself.
// One that fits no branch, such as surface with an extra word, falls through to the error at the
// end.
bool RemoteSession::run(const std::vector<std::string>& words) {
    const std::string& command = words[0];
    const size_t count = words.size();
    long long value = 0;
    int32 handle = -1;

    if (command == "classes") {
        if (m_module.factory() == nullptr) {
            return fail("no module is loaded");
        }
        for (const PClassInfo& info : m_module.classes()) {
            m_transcript.add("class " + quotedText(textFromBuffer(info.category, sizeof(info.category))) + " " +
                             quotedText(textFromBuffer(info.name, sizeof(info.name))) + " cardinality " +
                             std::to_string(info.cardinality));
        }
        return true;
    }
    if (command == "port" && (count == 3 || count == 5 || count == 7) && (words[2] == "in" || words[2] == "out")) {
        std::string type = "midi";
        std::string portClass = "system";
        // Options come in pairs from the fourth word on. The odd word counts allowed above make
        // sure that each option has its value.
        for (size_t i = 3; i + 1 < count; i += 2) {
            if (words[i] == "type") {
                type = words[i + 1];
            } else if (words[i] == "class") {
                portClass = words[i + 1];
            } else {
                return fail("port takes type and class, not " + words[i]);
            }
        }
        m_detection.addPort(words[1], words[2] == "in", type, portClass);
        return true;
    }
    if (command == "unplug" && (count == 2 || (count == 3 && (words[2] == "in" || words[2] == "out")))) {
        const std::optional<bool> input = count == 3 ? std::optional<bool>(words[2] == "in") : std::nullopt;
        return m_detection.removePorts(words[1], input) > 0 || fail("no port " + quotedText(words[1]) + " to unplug");
    }
    if (command == "names" && count == 2) {
        if (words[1] == "none") {
            m_detection.setNameWidth(DetectionHost::NameWidth::NoQuery);
        } else if (words[1] == "8") {
            m_detection.setNameWidth(DetectionHost::NameWidth::Narrow);
        } else if (words[1] == "16") {
            m_detection.setNameWidth(DetectionHost::NameWidth::Wide);
        } else {
            return fail("names takes none, 8 or 16");
        }
        return true;
    }
    if (command == "missing" && count == 2) {
        if (words[1] == "context") {
            m_detection.setWithoutContext(true);
        } else if (words[1] == "portlist") {
            m_detection.setWithoutPortList(true);
        } else if (words[1] == "registry") {
            m_detection.setWithoutRegistry(true);
        } else if (words[1] == "deviceports") {
            m_detection.setWithoutDevicePorts(true);
        } else {
            return fail("missing takes context, portlist, registry or deviceports");
        }
        return true;
    }
    if (command == "detector" && count == 1) {
        return createDetector();
    }
    if ((command == "category" || command == "detect" || command == "terminate") && count == 1) {
        if (!m_detector) {
            return fail("no detector: run detector first");
        }
        m_transcript.add("call " + command);
        if (command == "category") {
            // Set to null beforehand, so a detector that fills in nothing does not leave stray
            // pointers to be read.
            const char* texts[3] = {nullptr, nullptr, nullptr};
            const tresult result = m_detector->getCategory(&texts[0], &texts[1], &texts[2]);
            m_transcript.add("return " + resultText(result) + " " + quotedText(texts[0]) + " " + quotedText(texts[1]) +
                             " " + quotedText(texts[2]));
        } else if (command == "detect") {
            m_transcript.add("return " + resultText(m_detector->detect()));
        } else {
            m_transcript.add("return " + resultText(m_detectorBase->terminate()));
        }
        return true;
    }
    if (command == "hostile" && count == 1) {
        m_nextHostile = true;
        return true;
    }
    if (command == "unterminated" && count == 1) {
        m_nextUnterminated = true;
        return true;
    }
    if (command == "surface" && count == 1) {
        return createSurface();
    }
    if (command == "release" && count == 1) {
        if (!needSurface()) {
            return false;
        }
        endSurface(*m_surfaces.back());
        return true;
    }
    if ((command == "activate" || command == "deactivate") && count == 1) {
        if (!needSurface()) {
            return false;
        }
        m_transcript.add("call " + command);
        const bool activate = command == "activate";
        const bool answer = activate ? surface()->activate() : surface()->deactivate();
        // Remembers whether endSurface owes the surface a deactivate. A refused activate owes
        // none, and after deactivate none is owed whatever it answered.
        m_surfaces.back()->active = activate ? answer : false;
        m_transcript.add(std::string("return ") + (answer ? "true" : "false"));
        return true;
    }
    // The number is part of the match, so "idle 0" and "idle x" end in the general error at the
    // bottom.
    if (command == "idle" && (count == 1 || (count == 2 && number(words[1], value) && value > 0))) {
        if (!needSurface()) {
            return false;
        }
        const long long times = count == 2 ? value : 1;
        for (long long i = 0; i < times; ++i) {
            m_transcript.add("call onIdle");
            surface()->onIdle();
        }
        return true;
    }
    if ((command == "value" || command == "input") && count == 3) {
        if (!needSurface() || !element(words[1], handle)) {
            return false;
        }
        if (!number(words[2], value)) {
            return fail("bad value " + words[2]);
        }
        if (command == "input") {
            m_transcript.add("call onElementInput #" + std::to_string(handle) + " " + std::to_string(value));
            surface()->onElementInput(handle, int32(value));
            return true;
        }
        // Goes through the host, which adds the binding declared for the handle; input above
        // passes the handle and value straight to the surface.
        surfaceHost()->changeValue(*surface(), handle, int32(value));
        return true;
    }
    if (command == "binding" && count == 6) {
        long long status = 0;
        long long channel = 0;
        long long elementNumber = 0;
        // The status is read as hex without a prefix, so 90 means 0x90, or 144. The range tests
        // come before the casts below, where a channel of 256 would turn into 0. The binding is
        // sent as written, even if the element was declared with another one.
        if (!needSurface() || !number("0x" + words[1], status) || !number(words[2], channel) ||
            !number(words[3], elementNumber) || !element(words[4], handle) || !number(words[5], value) ||
            status > 0xFF || status < 0 || channel > 0xFF || channel < 0 || elementNumber > 0xFFFF ||
            elementNumber < 0) {
            return m_error.empty() ? fail("binding takes STATUS CHANNEL NUMBER #HANDLE VALUE") : false;
        }
        const ElementBinding binding{uint8(status), uint8(channel), uint16(elementNumber)};
        m_transcript.add("call onValueChange " + bindingText(binding) + " #" + std::to_string(handle) + " " +
                         std::to_string(value));
        surface()->onValueChange(binding, handle, int32(value));
        return true;
    }
    if (command == "text" && count == 4) {
        if (!needSurface() || !bank(words[1], handle) || !number(words[2], value)) {
            // needSurface and bank set their own message, so an empty m_error means that the
            // number in the third word was bad.
            return m_error.empty() ? fail("bad text number " + words[2]) : false;
        }
        m_transcript.add("call onTextChange " + quotedText(words[3]) + " " + std::to_string(value) + " " +
                         std::to_string(handle));
        surface()->onTextChange(words[3].c_str(), int32(value), handle);
        return true;
    }
    if (command == "banktext" && count == 4) {
        if (!needSurface() || !bank(words[1], handle) || !number(words[2], value)) {
            return m_error.empty() ? fail("bad text index " + words[2]) : false;
        }
        // A numeric bank that was never made gets past bank() and is caught here.
        return surfaceHost()->setBankText(handle, int32(value), words[3]) || fail("no bank " + words[1]);
    }
    if ((command == "display" && count == 3) || (command == "nodisplay" && count == 2)) {
        if (!needSurface() || !element(words[1], handle)) {
            return false;
        }
        // display with "" stores an empty text, while nodisplay removes the entry, so that the
        // surface is told there is none.
        surfaceHost()->setDisplayText(handle,
                                      command == "display" ? std::optional<std::string>(words[2]) : std::nullopt);
        return true;
    }
    if (command == "layer" && count == 2) {
        if (!needSurface()) {
            return false;
        }
        m_transcript.add("call onLayerChange " + quotedText(words[1]));
        surface()->onLayerChange(words[1].c_str());
        return true;
    }
    if (command == "pause" && count <= 2) {
        // Without a callback the command does nothing and still succeeds, so the same script runs
        // unattended.
        if (m_pause) {
            m_pause(count == 2 ? words[1] : std::string());
        }
        return true;
    }
    return fail("cannot run " + quotedText(command) + " with " + std::to_string(count - 1) + " arguments");
}

} // namespace OV::RemoteHost
