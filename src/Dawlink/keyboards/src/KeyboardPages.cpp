/*
 * Implements four keyboard pages: server, set-up, MIDI control and instance selection. attach()
 * pushes a drawing page into the picture context; afterwards buttons and encoders change device,
 * template or cursor state, and the pages pass new values to the context and set the LEDs to
 * match. The MIDI-control page shares its template with the controller, so it reads a copy through
 * snapshot() and writes under the settings lock. The instance page keeps no list of its own but
 * asks its InstanceModeClient. The context may be null, in which case there is nothing to draw on.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/accessibility/SpeechAssistance.h"
#include "OV/dawcontrol/hw/gui/ColourPages.h"
#include "OV/dawcontrol/hw/gui/PageInstanceSelection.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/InstanceModeClient.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"
#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"

#include "OV/Dawlink/KeyboardDeviceParts.h"
#include "OV/GP/StringUtils.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>
#include <array>
#include <exception>
#include <future>
#include <memory>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages {

namespace {

constexpr const char* kLogChannel = "Dlnk.pds2";
constexpr uint8_t kWhite = PDS2HardwarePage::kLedColour;
constexpr uint32_t kKeyCountValue = QHL2::makeFourCC('K', 'e', 'y', 's');

void logFailure(const char* method, const char* detail) {
    serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: %s: %s\n", method, detail);
}

// Pushes the page's drawing page into the manager's context and waits for it; false (and a line in the log unless
// the method is null) when the framework refused it.
bool attachDrawingPage(ov::pic::Context* context, std::unique_ptr<ov::pic::Page> page, const char* method) {
    if (context == nullptr)
        return false;
    try {
        // get() waits for the push and rethrows a failure stored in the future, which is how a
        // refusal reaches the handler below.
        context->pushPage(std::move(page)).get();
        return true;
    } catch (const std::exception& failure) {
        if (method != nullptr)
            logFailure(method, failure.what());
        return false;
    }
}

void ledsOff(IControllerHandle& handle, std::initializer_list<uint32_t> leds) {
    for (const uint32_t led : leds)
        handle.setButtonLedOff(led);
}

// Level 2 while the button is held, else 0, in the colour; off when the control is not available.
void controlLed(IControllerHandle& handle, uint32_t led, bool available, uint32_t button, uint8_t colour) {
    // The level is read from the button at the moment of the call, so the LED follows a press or
    // release only when the page calls this again.
    if (available)
        handle.setButtonLedColor(led, handle.isButtonPressed(button) ? 2 : 0, colour);
    else
        handle.setButtonLedOff(led);
}

std::string labelText(const cmm::SlotName& name) {
    return std::string(cmm::nameText(name));
}

std::string upperCased(std::string text) {
    try {
        GP::makeUpperCase(text);
    } catch (const std::out_of_range&) {
        // A label that is not UTF-8 is shown as it is stored.
    }
    return text;
}

} // namespace

// --- server page ---

ServerPage::ServerPage(IControllerHandle& handle) : PDS2HardwarePage(handle, kButton, kFallBackToDefaultFlag) {}

void ServerPage::attach() {
    // The server page draws an empty frame: without it the screens keep what they show, nothing to report.
    static_cast<void>(attachDrawingPage(context(), std::make_unique<gui::QWLServerPage>(id()), nullptr));
}

GP::InternedString ServerPage::id() const {
    return kPageServer;
}

// --- set-up page ---

HardwareSetup::HardwareSetup(IControllerHandle& handle) : PDS2HardwarePage(handle, kButton, kFallBackToDefaultFlag) {}

void HardwareSetup::attach() {
    ov::pic::Context* host = context();
    if (host == nullptr)
        return;
    auto drawing = std::make_unique<gui::PageHardwareSetup>(id());
    // The drawing page is bound to its parameters by id before they exist; they are added below,
    // once the page has been pushed.
    drawing->bindParameter({kDisplayBrightness});
    drawing->bindParameter({kVelocityCurve});
    try {
        host->pushPage(std::move(drawing)).get();
        // The device value is capped so that the start value lies within the range given to the
        // parameter. The curve starts at 0 and gets its real value in setActive().
        const int64_t brightness = std::min<int64_t>(controllerHandle().displayBrightness(), kMaximumBrightness);
        host->addParameter(ov::pic::Parameter(kDisplayBrightness, 0, kMaximumBrightness, brightness, "BRIGHTNESS"),
                           false)
            .get();
        host->addParameter(ov::pic::Parameter(kVelocityCurve, 0, kMaximumCurve, 0, "SCALING"), false).get();
    } catch (const std::exception& failure) {
        logFailure("HardwareSetup::setUpProperties()", failure.what());
    }
}

GP::InternedString HardwareSetup::id() const {
    return kPageSetup;
}

// Settings are saved when the page is left and loaded when it is entered. Loading comes before the
// values are read, so the screen shows the loaded brightness and curve, not earlier ones.
void HardwareSetup::setActive(bool active) {
    PDS2HardwarePage::setActive(active);
    IControllerHandle& handle = controllerHandle();
    if (!active) {
        handle.saveDeviceSettings();
        return;
    }
    handle.loadDeviceSettings();
    if (ov::pic::Context* host = context()) {
        host->setParameterValue(kDisplayBrightness, int64_t(handle.displayBrightness()));
        host->setParameterValue(kVelocityCurve, int64_t(handle.velocityCurve()));
        host->setPageText(kPageSetup, kDeviceFirmwareVersion, handle.firmwareVersionText());
        host->setPageText(kPageSetup, kDeviceSerialNumber, handle.serialNumberText());
    }
}

void HardwareSetup::updateLeds() {
    ledsOff(controllerHandle(), {2, 3, 4, 5, 6, 7, 8, 9, 22, 27});
}

// Buttons 0 to 7 are reported as handled on press and release although they do nothing on this
// page.
bool HardwareSetup::handleButton(std::uint32_t button, bool /*pressed*/) {
    return button <= 7;
}

bool HardwareSetup::handleEncoder(std::uint32_t index, double delta) {
    // Only the sign of the turn counts; its size does not make a larger step.
    const int direction = delta > 0 ? 1 : -1;
    IControllerHandle& handle = controllerHandle();
    if (index == kBrightnessEncoder) {
        const int32_t brightness = int32_t(handle.displayBrightness());
        // At zero a further turn down is taken as handled without writing to the device again.
        if (direction < 0 && brightness == 0)
            return true;
        const int32_t step = handle.isShiftPressed() ? 5 : 1;
        // The clamp matters for the larger step: from brightness 3 with shift held, a turn down
        // gives 3 - 5 = -2, which becomes 0.
        const int32_t changed = std::clamp(brightness + step * direction, 0, kMaximumBrightness);
        handle.setDisplayBrightness(uint32_t(changed));
        if (ov::pic::Context* host = context())
            host->setParameterValue(kDisplayBrightness, int64_t(changed));
        return true;
    }
    if (index == kCurveEncoder) {
        // The curve moves slowly on purpose of this counter: kTicksPerCurveStep events are only
        // counted, and the next one makes a step. Events of both directions are counted together;
        // the direction of the last one decides.
        if (m_scalingTicks < kTicksPerCurveStep) {
            ++m_scalingTicks;
            return true;
        }
        m_scalingTicks = 0;
        const int32_t curve = handle.velocityCurve();
        if (direction < 0 && curve <= 0)
            return true;
        // Only the upper end needs a limit here, because a step down from 0 or less has already
        // returned.
        const int32_t changed = std::min(curve + direction, kMaximumCurve);
        handle.setVelocityCurve(changed);
        if (ov::pic::Context* host = context())
            host->setParameterValue(kVelocityCurve, int64_t(changed));
        return true;
    }
    return false;
}

// --- MIDI-control page ---

std::optional<std::string> octaveInfoText(std::int32_t rootKey, std::uint32_t keyCount) {
    // The shift is the distance of the root key from the lowest key the keyboard has by default.
    // With 61 keys and root key 50 it is 50 - 36 = 14, shown as "OCT: +1   SEMI: +2".
    int32_t lowest = 0;
    switch (keyCount) {
    case 25:
        lowest = 48;
        break;
    case 32:
        lowest = 41;
        break;
    case 49:
    case 61:
        lowest = 36;
        break;
    case 88:
        lowest = 21;
        break;
    default:
        // For any other key count there is no known lowest key, so there is no text and the caller
        // leaves the screen as it is.
        return std::nullopt;
    }
    const int32_t shift = rootKey - lowest;
    // Division rounds towards zero, so both parts have the sign of the shift: -13 gives octave -1
    // and semitone -1, and -2 gives octave 0 and semitones -2. The minus sign comes from
    // to_string(), so only the plus is added by hand.
    const int32_t octave = shift / 12;
    const int32_t semitones = shift - 12 * octave;
    std::string text = "OCT: ";
    if (octave >= 1)
        text += "+";
    text += std::to_string(octave);
    if (semitones != 0) {
        text += "   SEMI: ";
        if (semitones >= 1)
            text += "+";
        text += std::to_string(semitones);
    }
    return text;
}

MidiControl::MidiControl(IControllerHandle& handle, MidiMappingClient& client)
    : PDS2HardwarePage(handle, kButton, kDefaultPageFlag | kFallBackToDefaultFlag), m_client(client) {}

DirixS_MK2& MidiControl::controller() const {
    return m_client.controller();
}

void MidiControl::attach() {
    ov::pic::Context* host = context();
    if (host == nullptr)
        return;
    auto drawing = std::make_unique<gui::PageMidiControl>(id());
    // Each slot has one button field and one encoder field. They are bound here by id, and
    // refreshProperties() supplies their values after the push.
    for (unsigned n = 0; n < cmm::Page::kSlotCount; ++n) {
        drawing->bindParameter({displayFieldId(kScreenButtonPrefix, n)});
        drawing->bindParameter({displayFieldId(kScreenEncoderPrefix, n)});
    }
    drawing->bindParameter({GP::InternedString::fromString(kScreenEncoderPage)});
    try {
        host->pushPage(std::move(drawing)).get();
        refreshProperties();
    } catch (const std::exception& failure) {
        logFailure("MidiControl::setUpProperties()", failure.what());
    }
}

GP::InternedString MidiControl::id() const {
    return kPageMidiControl;
}

// Everything is copied while the settings lock is held, so drawing and LED code can work from one
// consistent state without keeping the lock.
MidiControlSnapshot MidiControl::snapshot() const {
    DirixS_MK2& keyboard = controller();
    const auto lock = keyboard.lockSettings();
    const DeviceTemplate& mapping = keyboard.deviceTemplate();
    MidiControlSnapshot shown;
    shown.templateName = std::string(cmm::nameText(mapping.name));
    shown.currentPage = mapping.currentPage;
    shown.pageCount = mapping.pageCount;
    // A page number above kLastKnobPage falls back to page 0, which keeps the index inside the
    // array. currentPage itself is handed out unchanged, so users of the snapshot apply the same
    // fallback.
    shown.page = mapping.pages[mapping.currentPage > kLastKnobPage ? 0 : mapping.currentPage];
    const cmm::Settings& stored = keyboard.storedSettings();
    shown.templateCount = stored.templates.size();
    shown.activeTemplate = stored.activeTemplateIndex;
    return shown;
}

void MidiControl::refreshProperties() {
    ov::pic::Context* host = context();
    if (host == nullptr)
        return;
    const MidiControlSnapshot shown = snapshot();
    host->setPageText(kPageMidiControl, GP::InternedString::fromString(kInfobarLeftText), shown.templateName);
    // The octave text is posted even if it has not changed, because this is a full refresh of the
    // page.
    updateOctaveInfo(true);
    for (unsigned n = 0; n < cmm::Page::kSlotCount; ++n) {
        const cmm::Button& button = shown.page.buttons[n];
        const cmm::Knob& knob = shown.page.knobs[n];
        // A control whose message type is 0 is published with an empty label, which also clears
        // the label of a template or page shown before.
        const std::string buttonLabel =
            button.messageType != 0 ? upperCased(labelText(shown.page.buttonNames[n])) : std::string();
        const std::string knobLabel = knob.messageType != 0 ? labelText(shown.page.knobNames[n]) : std::string();
        // The screen button is a two-state display: 1 when the current value differs from the
        // button's own off value, else 0. An off value of 127 therefore shows a current value of 0
        // as on.
        publishParameter(displayFieldId(kScreenButtonPrefix, n), 0, 127, button.currentValue != button.offValue ? 1 : 0,
                         buttonLabel);
        publishParameter(displayFieldId(kScreenEncoderPrefix, n), knob.minimum, knob.maximum, knob.currentValue,
                         knobLabel);
    }
    const uint8_t current = shown.currentPage > kLastKnobPage ? 0 : shown.currentPage;
    publishParameter(GP::InternedString::fromString(kScreenEncoderPage), 0, shown.pageCount, current, "EncoderPages");
}

void MidiControl::publishParameter(GP::InternedString parameterId, std::int64_t minimum, std::int64_t maximum,
                                   std::int64_t value, const std::string& label) {
    // The context must not be null here; refreshProperties() has checked it before calling.
    ov::pic::Context* host = context();
    try {
        host->addParameter(ov::pic::Parameter(parameterId, minimum, maximum, value, label), true).get();
    } catch (const ov::pic::Exception& failure) {
        // An empty or inverted range: this control is left out, the others are still shown.
        logFailure("MidiControl::setUpProperties()", failure.what());
        return;
    }
    setIfChanged(parameterId, value);
}

void MidiControl::setIfChanged(GP::InternedString parameterId, std::int64_t value) {
    ov::pic::Context* host = context();
    // The stored value is fetched and compared first, so a value that is already shown is not set
    // a second time.
    const ov::pic::Parameter* parameter = host->getParameter(parameterId).get();
    if (ov::pic::toInteger(parameter->value()) != value)
        host->setParameterValue(parameterId, value);
}

void MidiControl::updateOctaveInfo(bool always) {
    ov::pic::Context* host = context();
    if (host == nullptr)
        return;
    IControllerHandle& handle = controllerHandle();
    uint32_t rootKey = 0;
    uint32_t keys = 0;
    // If either value cannot be read, the text on the screen is left alone and the next update
    // tries again.
    if (!handle.getValueU(QHL2::Plenara::kRKey, rootKey) || !handle.getValueU(kKeyCountValue, keys))
        return;
    const std::optional<std::string> text = octaveInfoText(int32_t(rootKey), keys);
    if (!text)
        return;
    // Posted under the lock, so that a refresh and a tick post their texts in the order they compared them.
    const std::lock_guard hold(m_octaveInfoLock);
    if (!always && *text == m_postedOctaveInfo)
        return; // the page shows this text already: storing it again would change nothing
    m_postedOctaveInfo = *text;
    host->setPageText(kPageMidiControl, kOctaveInfo, *text);
}

void MidiControl::setActive(bool active) {
    PDS2HardwarePage::setActive(active);
    if (active)
        refreshProperties();
}

void MidiControl::update() {
    PDS2HardwarePage::update();
    // The text is worked out at each update but posted only when it differs, so a root key changed
    // between two refreshes still reaches the screen.
    updateOctaveInfo(false);
}

void MidiControl::updateLeds() {
    const MidiControlSnapshot shown = snapshot();
    IControllerHandle& handle = controllerHandle();
    const uint8_t current = shown.currentPage > kLastKnobPage ? 0 : shown.currentPage;
    // The knob-page LEDs show where a step is possible: on page 0 of 3 the previous LED is off and
    // the next one is available. Templates wrap around, so both of their LEDs need only a second
    // template.
    controlLed(handle, 32, current > 0, kPreviousKnobPageButton, kWhite);
    controlLed(handle, 33, current + 1 < shown.pageCount, kNextKnobPageButton, kWhite);
    controlLed(handle, 22, shown.templateCount >= 2, kPreviousTemplateButton, kWhite);
    controlLed(handle, 27, shown.templateCount >= 2, kNextTemplateButton, kWhite);
}

void MidiControl::stepTemplate(int direction) {
    const MidiControlSnapshot shown = snapshot();
    // Besides having nothing to switch to, a count of zero would make count - 1 below wrap to a
    // huge number.
    if (shown.templateCount < 2)
        return;
    const uint64_t count = shown.templateCount;
    // A stored index beyond the list is treated as the last template. With 3 templates, a step up
    // from 2 goes to 0 and a step down from 0 goes to 2.
    const uint64_t active = std::min<uint64_t>(shown.activeTemplate, count - 1);
    const uint64_t next =
        direction > 0 ? (active + 1 == count ? 0 : active + 1) : (active == 0 ? count - 1 : active - 1);
    m_client.selectTemplate(next);
}

void MidiControl::stepKnobPage(int direction) {
    DirixS_MK2& keyboard = controller();
    uint8_t page = 0;
    {
        const auto locked = keyboard.mutableDeviceTemplate(); // under the settings lock while it lives
        DeviceTemplate& mapping = locked.deviceTemplate;
        const uint8_t current = mapping.currentPage > kLastKnobPage ? 0 : mapping.currentPage;
        // Two limits apply: the number of pages the template uses and the last page the array can
        // hold. Unlike templates, pages do not wrap; at either end the method returns without
        // changing or sending anything.
        if (direction > 0 && current + 1 < mapping.pageCount && current < kLastKnobPage)
            page = uint8_t(current + 1);
        else if (direction < 0 && current > 0)
            page = uint8_t(current - 1);
        else
            return;
        mapping.currentPage = page;
    }
    if (ov::pic::Context* host = context())
        host->setParameterValue(GP::InternedString::fromString(kScreenEncoderPage), int64_t(page));
    // The lock has been released by the end of the block above. The new page setting is sent
    // before control values are requested, so the request follows the page change.
    keyboard.sendPageSetting();
    controllerHandle().requestControlValues();
}

bool MidiControl::handleButton(std::uint32_t button, bool pressed) {
    // The range test relies on the four button numbers being adjacent, with previous template
    // lowest and previous knob page highest. After it, the default case below can only be the
    // previous knob page.
    if (button < kPreviousTemplateButton || button > kPreviousKnobPageButton)
        return false;
    if (pressed) {
        switch (button) {
        case kPreviousTemplateButton:
            stepTemplate(-1);
            break;
        case kNextTemplateButton:
            stepTemplate(+1);
            break;
        case kNextKnobPageButton:
            stepKnobPage(+1);
            break;
        default:
            stepKnobPage(-1);
            break;
        }
    }
    // This also runs on release, because the LED level depends on whether the button is held: 2
    // while it is down, 0 afterwards.
    updateLeds();
    try {
        refreshProperties();
    } catch (const std::exception& failure) {
        logFailure("MidiControl::onButton()", failure.what());
    }
    return true;
}

bool MidiControl::applyKnobValues(std::span<const std::uint16_t> values) {
    ov::pic::Context* host = context();
    // The highest index read below is 24, so a shorter block is refused whole before any value is
    // stored.
    if (host == nullptr || values.size() < 25)
        return false;
    DirixS_MK2& keyboard = controller();
    const auto locked = keyboard.mutableDeviceTemplate(); // under the settings lock while it lives
    DeviceTemplate& mapping = locked.deviceTemplate;
    // A current page above the last is shown as page 0 and keeps no values.
    const bool keeps = mapping.currentPage <= kLastKnobPage;
    cmm::Page& page = mapping.pages[keeps ? mapping.currentPage : 0];
    for (unsigned n = 0; n < cmm::Page::kSlotCount; ++n) {
        cmm::Button& button = page.buttons[n];
        cmm::Knob& knob = page.knobs[n];
        // The words arrive unsigned but stand for signed values: 0xFFFF is stored as -1. Button
        // values start at index 0 and knob values at index 8.
        const int16_t buttonValue = int16_t(values[n]);
        const int16_t knobValue = int16_t(values[8 + n]);
        host->setParameterValue(displayFieldId(kScreenButtonPrefix, n), int64_t(buttonValue != button.offValue));
        host->setParameterValue(displayFieldId(kScreenEncoderPrefix, n), int64_t(knobValue));
        if (keeps) {
            button.currentValue = buttonValue;
            knob.currentValue = knobValue;
        }
    }
    // These four values belong to the template, not to a page, so they are stored even when the
    // page values are not.
    mapping.fsTipA.currentValue = int16_t(values[20]);
    mapping.fsRingA.currentValue = int16_t(values[21]);
    mapping.fsTipB.currentValue = int16_t(values[23]);
    mapping.fsRingB.currentValue = int16_t(values[24]);
    return true;
}

// --- instance-selection page ---

InstanceSelection::InstanceSelection(IControllerHandle& handle, InstanceModeClient& client,
                                     accessibility::ISpeechAssistance& speech)
    : PDS2HardwarePage(handle, kButton, 0), m_client(client), m_speech(speech) {}

void InstanceSelection::attach() {
    static_cast<void>(attachDrawingPage(context(), std::make_unique<gui::PageInstanceSelection>(id()),
                                        "InstanceSelection::setUpProperties()"));
}

GP::InternedString InstanceSelection::id() const {
    return kPageInstanceSelection;
}

void InstanceSelection::setActive(bool active) {
    PDS2HardwarePage::setActive(active);
    // Only the two cursor LEDs are cleared on leaving; updateLeds() sets them again when it next
    // runs.
    if (!active)
        ledsOff(controllerHandle(), {11, 12});
}

void InstanceSelection::update() {
    PDS2HardwarePage::update();
    if (ov::pic::Context* host = context()) {
        // The list is posted at each update, so cursor moves made through the client appear
        // without a separate notice. The load flag is true just while the load button is held.
        host->setPageValue(kPageInstanceSelection, kClientInstances, m_client.instanceList());
        host->setPageValue(kPageInstanceSelection, kClientInstancesLoad,
                           controllerHandle().isButtonPressed(kLoadButton));
    }
}

void InstanceSelection::updateLeds() {
    IControllerHandle& handle = controllerHandle();
    ledsOff(handle, {2, 3, 4, 5, 6, 7, 8, 9});
    // This is a copy, so the iterators stay valid even if the client rebuilds its list meanwhile.
    const ClientInstances list = m_client.instanceList();
    const auto cursor = std::find_if(list.entries.begin(), list.entries.end(),
                                     [&](const ClientInstance& entry) { return entry.clientId == list.focusedId; });
    const bool onEntry = cursor != list.entries.end();
    controlLed(handle, 9, !list.entries.empty(), kLoadButton, kWhite);
    controlLed(handle, 11, onEntry && cursor != list.entries.begin(), kPreviousButton, kCursorLedColour);
    // onEntry must be tested first: with no entry under the cursor, cursor is end(), and cursor +
    // 1 would go past it.
    controlLed(handle, 12, onEntry && cursor + 1 != list.entries.end(), kNextButton, kCursorLedColour);
    ledsOff(handle, {10, 13, 22, 27});
}

void InstanceSelection::announce() {
    InstanceModeClient& client = m_client;
    // The task is deferred, so instances are counted when the speech side asks for the result. It
    // holds a reference to the client, not to the page, and the client must live until then.
    m_speech.speakResult(std::async(std::launch::deferred, [&client] {
        std::string text = "Instance Selection";
        if (client.instanceCount() == 0)
            text += ". No instance available";
        return text;
    }));
}

void InstanceSelection::announceCursor() {
    const ClientInstances list = m_client.instanceList();
    const auto cursor = std::find_if(list.entries.begin(), list.entries.end(),
                                     [&](const ClientInstance& entry) { return entry.clientId == list.focusedId; });
    // With nothing under the cursor the method stays silent.
    if (cursor != list.entries.end())
        m_speech.speak(gui::formatInstanceName(*cursor));
}

bool InstanceSelection::handleButton(std::uint32_t button, bool pressed) {
    // The page acts on the press alone; a release is reported as not handled.
    if (!pressed)
        return false;
    switch (button) {
    case kLoadButton:
    case kSecondLoadButton:
        static_cast<void>(m_client.loadSelectedInstance()); // nothing under the cursor: nothing to load
        return true;
    case 44:
    case 47:
        return true;
    case 42:
    case 48:
        announceCursor();
        return true;
    case kPreviousButton:
        // With the buttons a title is spoken only if the cursor moved, so a press at an end of the
        // list is silent. The wheel and the encoder repeat the title there.
        if (m_client.selectPreviousInstance())
            announceCursor();
        return true;
    case kNextButton:
        if (m_client.selectNextInstance())
            announceCursor();
        return true;
    default:
        return false;
    }
}

bool InstanceSelection::handleWheel(std::uint32_t id, std::int32_t steps) {
    if (id != 0 || steps == 0)
        return false;
    // Only the direction is used: an event with 5 steps moves the cursor by one entry, just as one
    // step does.
    static_cast<void>(steps > 0 ? m_client.selectNextInstance() : m_client.selectPreviousInstance());
    announceCursor(); // the title under the cursor again, also at an end of the list
    return true;
}

bool InstanceSelection::handleEncoder(std::uint32_t index, double delta) {
    if (index != kCursorEncoder || delta == 0)
        return false;
    // Small turns add up until the sum passes the threshold in either direction, and opposite
    // turns cancel out. If the threshold were 0.5, two turns of 0.3 would move the cursor on the
    // second. Until then the turn is reported as not handled.
    m_encoderAccumulator += float(delta);
    if (m_encoderAccumulator >= -kEncoderThreshold && m_encoderAccumulator <= kEncoderThreshold)
        return false;
    // The sum is taken and reset to zero together, so any excess is dropped and one crossing moves
    // the cursor by one entry.
    const float sum = std::exchange(m_encoderAccumulator, 0.0f);
    static_cast<void>(sum > 0 ? m_client.selectNextInstance() : m_client.selectPreviousInstance());
    announceCursor();
    return true;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages
