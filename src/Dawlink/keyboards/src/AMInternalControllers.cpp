/*
 * Holds what the A/M keyboard controllers share, and the two built on it for instance mode and
 * MIDI mode. LED changes collect in the controller until flush packs them into one message for the
 * client to send to the server. Pictures are drawn into a back picture on the caller's thread,
 * then copied to the front picture and uploaded by a display executor; pictureMutex guards both
 * pictures and the executor pointer. Derived destructors call finishDisplayTasks first, so that no
 * queued upload outlives the members it uses.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMInternalControllers.h"

#include "AMClientCodes.h"

#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/dawcontrol/hw/gui/MonoPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMModeClients.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/InstanceAnnouncements.h"
#include "ov/thread_pool.h"

#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <algorithm>
#include <utility>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

namespace {

constexpr uint32_t kShiftButton = 0;
constexpr uint32_t kPreviousTemplateButton = 12;
constexpr uint32_t kNextTemplateButton = 13;
constexpr uint32_t kSelectInstanceButton = 33;
constexpr uint32_t kHeldBrightness = 2;

} // namespace

// --- InternalController<N> ---

template <int N>
InternalController<N>::InternalController(QHL2::SERVER::InternalClient* owningClient,
                                          QHL2::ControllerCallback* callback)
    : client(owningClient), frontPicture(&pictures[0]), backPicture(&pictures[1]),
      displayExecutor(std::make_unique<ov::thread_pool>(1)) {
    this->setCallback(callback);
    // Both pictures get the same fixed size, which the pixel copies in sendDisplayPicture and
    // copyFront rely on.
    for (UIA::Picture& picture : pictures) {
        picture.setSize(kDisplayWidth, kDisplayHeight, true);
        picture.fill(0xFF000000);
    }
}

template <int N> InternalController<N>::~InternalController() {
    // A sending task still queued reads the pictures and sends through the client: it ends first.
    finishDisplayTasks();
    // The callback is usually the derived object, whose part is already destroyed when this
    // destructor runs, so nothing may call it any more.
    this->setCallback(nullptr);
}

// The executor is moved out under the lock but destroyed outside it, because a queued task needs
// pictureMutex to finish; waiting for it with the lock held would block forever. A second call
// finds a null pointer and does nothing, so derived and base destructors can both call it.
template <int N> void InternalController<N>::finishDisplayTasks() {
    std::unique_ptr<ov::thread_pool> executor;
    {
        const std::lock_guard lock(pictureMutex);
        executor = std::move(displayExecutor);
    }
    executor.reset();
}

template <int N> bool InternalController<N>::send(QHL2::Message& message) {
    return client != nullptr && client->sendToServer(message);
}

// False means either that beginFlush found nothing to send or that the sending failed; callers
// here ignore the difference. With force the LEDs go out even when unchanged.
template <int N> bool InternalController<N>::flush(bool force) {
    if (!this->beginFlush(force))
        return false;
    const uint32_t count = this->ledCount();
    QHL2::Message message(QHL2::Codes::LEDUpdate, QHL2::LEDFrame::kBytesOffset + count);
    message.setRequestSize(count + 8);
    message.setReply(QHL2::Message::kPayloadOffset, 0);
    message.setWord(QHL2::LEDFrame::kCountOffset, count);
    // One byte for each LED in the order of the LED numbers, which is why the message is sized as
    // kBytesOffset plus the count.
    for (uint32_t led = 0; led < count; ++led)
        message.setByte(QHL2::LEDFrame::kBytesOffset + led, this->ledByte(led));
    return send(message);
}

template <int N> void InternalController<N>::handleMessage(QHL2::Message& message) {
    static_cast<void>(ClientController::handleMessage(0, message)); // what the dispatch does not know is left
}

// draw runs at once, on the caller's thread and with pictureMutex held, so it must not call
// copyFront or pendingDisplayTasks, which take the same lock. The rectangle starts as the whole
// display, and draw may change it to limit what is uploaded.
template <int N>
void InternalController<N>::updateDisplay(const std::function<void(UIA::Picture& back, GP::Rect& rectangle)>& draw) {
    GP::Rect rectangle{0, 0, kDisplayWidth, kDisplayHeight};
    {
        const std::lock_guard lock(pictureMutex);
        draw(*backPicture, rectangle);
        // The task gets its own copy of the rectangle. After finishDisplayTasks there is no
        // executor, and the drawing stays in the back picture.
        if (displayExecutor)
            displayExecutor->submit([this, rectangle] { sendDisplayPicture(rectangle); });
    }
}

// The back picture is copied when the task runs, not when it was queued. If two draws come before
// the first task, that task already sends the second drawing's pixels within its own rectangle,
// and the second task sends the rest.
template <int N> void InternalController<N>::sendDisplayPicture(const GP::Rect& rectangle) {
    QHL2::Interfaces::LCDDisplay* const display = this->getLCDDisplay();
    const QHL2::Rect sent{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
    {
        // The lock covers the copy alone, so that a slow upload does not hold up the next drawing.
        const std::lock_guard lock(pictureMutex);
        std::copy(backPicture->pixels(), backPicture->pixels() + kDisplayWidth * kDisplayHeight,
                  frontPicture->pixels());
    }
    // Only this task's thread touches the front picture after the copy.
    if (display != nullptr && !sent.isEmpty())
        static_cast<void>(display->sendPicture(0, *frontPicture, 0, &sent)); // a refused upload shows nothing new
}

template <int N> int32_t InternalController<N>::pendingDisplayTasks() const {
    const std::lock_guard lock(pictureMutex);
    return displayExecutor ? displayExecutor->pending() : 0;
}

// Gives the picture last handed to the upload, which can be older than the back picture while a
// task is waiting. The caller's picture is sized before the lock is taken, as nobody else shares
// it.
template <int N> void InternalController<N>::copyFront(UIA::Picture& copy) const {
    copy.setSize(kDisplayWidth, kDisplayHeight, true);
    const std::lock_guard lock(pictureMutex);
    std::copy(frontPicture->pixels(), frontPicture->pixels() + kDisplayWidth * kDisplayHeight, copy.pixels());
}

// --- ControllerCallback<N> ---

template <int N> void ControllerCallback<N>::onButtonEvents(const QHL2::Message& message) {
    // The smaller of the announced and the received number of entries is used, so a message that
    // announces 5 entries but carries 2 is read for 2.
    const std::size_t count =
        std::min<std::size_t>(message.word(QHL2::EventFrame::kCountOffset),
                              QHL2::EventFrame::entriesReceived(message, QHL2::EventFrame::kButtonEntrySize));
    for (std::size_t entry = 0; entry < count; ++entry) {
        const std::size_t at = QHL2::EventFrame::kEntriesOffset + entry * QHL2::EventFrame::kButtonEntrySize;
        const uint32_t id = message.word(at);
        const uint8_t state = message.byteAt(at + 4);
        // The state is recorded before onButton runs, so a handler already sees its own button as
        // held on a press and as released on a release.
        pressedButtons.set(id, state != 0); // std::out_of_range beyond the keyboard's buttons
        this->onButton(id, state);
    }
}

// --- InstanceModeController<N> ---

template <int N>
InstanceModeController<N>::InstanceModeController(InstanceModeClientAM* owningClient)
    : InternalController<N>(owningClient, this),
      page([] { return std::make_unique<gui::PageInstanceSelectionMono128x32>(); }) {
    this->pressedButtons.reset();
    this->owner = owningClient;
    deviceOn = false;
}

template <int N> InstanceModeController<N>::~InstanceModeController() {
    this->finishDisplayTasks(); // the page goes after the uploads that draw it
}

// The cast holds because the constructor sets owner to an InstanceModeClientAM; owner must not be
// pointed at another kind of client.
template <int N> InstanceModeClientAM& InstanceModeController<N>::instanceClient() const {
    return *static_cast<InstanceModeClientAM*>(this->owner);
}

template <int N> void InstanceModeController<N>::switchLedsOff() {
    for (uint32_t led = 0; led < kAMLedCount; ++led)
        static_cast<void>(this->leds().clearLED(led)); // false only when it was off already
}

// The page takes the client's current list and cursor on every call. Capturing by reference works
// because updateDisplay calls the lambda before it returns.
template <int N> void InstanceModeController<N>::redraw(bool full) {
    InstanceModeClientAM& client = instanceClient();
    page->show(client.instanceList, std::size_t(client.selectedIndex));
    this->updateDisplay([&](UIA::Picture& back, GP::Rect& rectangle) { page->render(back, rectangle, full); });
}

template <int N> void InstanceModeController<N>::onButton(uint32_t index, uint8_t state) {
    if (index != kSelectInstanceButton || state == 0)
        return;
    InstanceModeClientAM& client = instanceClient();
    // This test also covers an empty list, where index 0 is not below size 0 and no message is
    // made.
    if (client.selectedIndex < client.instanceList.size()) {
        QHL2::Message select(codes::kSelectInstance, QHL2::WordFrame::kSubjectOffset + 4);
        select.setRequestSize(uint32_t(QHL2::WordFrame::kSubjectSize));
        select.setReply(QHL2::Message::kPayloadOffset, 0);
        select.setWord(QHL2::WordFrame::kSubjectOffset, client.instanceList[client.selectedIndex].clientId);
        static_cast<void>(this->send(select)); // a refused choice leaves instance mode on
    }
    redraw(false);
}

template <int N> void InstanceModeController<N>::onWheel(uint32_t, uint32_t value) {
    InstanceModeClientAM& client = instanceClient();
    // The wheel value arrives unsigned and is read as signed, so 0xFFFFFFFF means one step back.
    const auto steps = static_cast<int32_t>(value);
    if (steps != 0 && !client.instanceList.empty()) {
        // An event moves the cursor by one entry however many steps it carries, and the cursor
        // stops at both ends: 3 steps at index 1 of 4 entries lead to index 2.
        if (steps < 0 && client.selectedIndex > 0)
            --client.selectedIndex;
        else if (steps > 0 && client.selectedIndex + 1 < client.instanceList.size())
            ++client.selectedIndex;
        // The current entry is spoken even when the cursor was already at the end. The deferred
        // future builds its text when it is waited on, so the client must still exist then.
        if (accessibility::ISpeechAssistance* speech = client.speechSwitch())
            speech->speakResult(
                std::async(std::launch::deferred, [&client] { return client.currentInstanceSpeech(); }));
    }
    redraw(false);
}

template <int N> void InstanceModeController<N>::onDeviceStateChanged(bool running) {
    if (running) {
        switchLedsOff();
        redraw(false);
        static_cast<void>(this->flush(true));
    }
    deviceOn = running;
}

// Does nothing until the device has been reported running; onDeviceStateChanged draws the page
// itself when that happens. The display is fully redrawn here because another client may have used
// it before.
template <int N> void InstanceModeController<N>::onConnectionStateChanged(bool focused) {
    if (!focused || !deviceOn)
        return;
    switchLedsOff();
    redraw(true);
    static_cast<void>(this->flush(true));
    if (accessibility::ISpeechAssistance* speech = instanceClient().speechSwitch())
        speech->speakResult(instanceSelectionAnnouncementA(instanceClient()));
}

// --- MidiModeController<N> ---

template <int N>
MidiModeController<N>::MidiModeController(QHL2::SERVER::InternalClient* owningClient, Step previous, Step next,
                                          std::function<bool()> canStep)
    : InternalController<N>(owningClient, this), previousTemplate(std::move(previous)), nextTemplate(std::move(next)),
      m_canStep(std::move(canStep)) {
    this->pressedButtons.reset();
    this->owner = owningClient;
}

template <int N> MidiModeController<N>::~MidiModeController() {
    this->finishDisplayTasks();
}

template <int N> void MidiModeController<N>::onButton(uint32_t index, uint8_t state) {
    static_cast<void>(handleButton(index, state != 0));
}

// True means the event was used. Shift is taken on press and release, since both change the LEDs;
// the template buttons are left to others while shift is held.
template <int N> bool MidiModeController<N>::handleButton(uint32_t index, bool pressed) {
    if (index == kShiftButton) {
        refreshNavigationLeds();
        return true;
    }
    if (index != kPreviousTemplateButton && index != kNextTemplateButton)
        return false;
    if (this->pressedButtons.test(kShiftButton))
        return false;
    // The LEDs are refreshed on the release too, which takes the button back from bright. The step
    // itself runs on the press, and an empty step function is skipped.
    refreshNavigationLeds();
    if (pressed) {
        const Step& step = index == kPreviousTemplateButton ? previousTemplate : nextTemplate;
        if (step)
            step();
    }
    return true;
}

template <int N> void MidiModeController<N>::onDeviceStateChanged(bool) {
    this->pressedButtons.reset();
}

template <int N> void MidiModeController<N>::onConnectionStateChanged(bool focused) {
    if (focused)
        this->pressedButtons.reset();
}

// Relies on pressedButtons being up to date, so it has to run after the event was recorded. All
// LEDs are zeroed first, then the four used ones are set again.
template <int N> void MidiModeController<N>::refreshNavigationLeds() {
    for (uint32_t led = 0; led < kAMLedCount; ++led)
        static_cast<void>(this->leds().setLED(led, 0));
    // With shift held all four stay dark; 12 and 13 stay dark while no step is possible.
    if (!this->pressedButtons.test(kShiftButton)) {
        // An empty m_canStep counts as no step possible, so LEDs 12 and 13 stay dark while 14 and
        // 15 are still set.
        const bool canStep = m_canStep && m_canStep();
        for (const uint32_t led : {14u, 15u, 12u, 13u}) {
            const bool stepping = led == kPreviousTemplateButton || led == kNextTemplateButton;
            if (!stepping || canStep)
                static_cast<void>(
                    this->leds().setBrightness(led, this->pressedButtons.test(led) ? kHeldBrightness : 0));
        }
    }
    static_cast<void>(this->flush(true));
}

// The members are defined in this source file, so these instances are the ones other files can
// link against; a new keyboard type needs its own line for every template.
template class InternalController<2>;
template class InternalController<3>;
template class ControllerCallback<2>;
template class ControllerCallback<3>;
template class InstanceModeController<2>;
template class InstanceModeController<3>;
template class MidiModeController<2>;
template class MidiModeController<3>;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
