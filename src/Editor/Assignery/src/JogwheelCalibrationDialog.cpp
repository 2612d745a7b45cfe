// The jog-wheel wizard's step machine: -1 before the start, 0 first page, 1-4 the four positions (4 moves on to 6),
// 5 restore, 6 and 7 success, 9 failure, 10 after the success page; the next click after 9 or 10 closes.

#include "OV/Assignery/JogwheelCalibrationDialog.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/MultilineText.h"

#include <optional>

namespace OV {

namespace {

constexpr std::uint8_t kResultAction = 0;
constexpr std::uint8_t kAcceptedQuery = 0;

constexpr std::int32_t kNotStarted = -1;
constexpr std::int32_t kLastPositionStep = 4;
constexpr std::int32_t kRestoreStep = 5;
constexpr std::int32_t kFailureStep = 9;
constexpr std::int32_t kAfterSuccessStep = 10;

// The action run when a step is left.
std::optional<std::uint8_t> actionLeaving(std::int32_t step) {
    // Positions 1 to 3 send their action as their own page is left. Page 4 has no case here
    // because step() stores 6 while that page is showing, so leaving it runs the action of case 6.
    switch (step) {
    case 0:
        return 6;
    case 1:
        return 7;
    case 2:
        return 8;
    case 3:
        return 9;
    case kRestoreStep:
        return 11;
    case 6:
        return 10;
    default:
        return std::nullopt;
    }
}

constexpr const char* kFirstMessage =
    "To recalibrate the jogwheel please press \"NEXT\". To restore the factory settings "
    "please press \"RESTORE\".";
constexpr const char* kPositionMessages[] = {
    "Now, press softly and release the outer edge of the jogwheel at the 12 o'clock position (top) and click NEXT.",
    "Now, press softly and release the outer edge of the jogwheel at the 3 o'clock position (right) and click NEXT.",
    "Now, press softly and release the outer edge of the jogwheel at the 6 o'clock position (bottom) and click NEXT.",
    "Now, press softly and release the outer edge of the jogwheel at the 9 o'clock position (left) and click NEXT."};
constexpr const char* kRestoredMessage = "The factory settings of the jogwheel were restored successfully.";
constexpr const char* kCalibratedMessage = "The jogwheel calibrated successfully.";
constexpr const char* kFailureMessage =
    "Recalibration of the jogwheel failed. Please try again or contact support if the problem persists.";

} // namespace

JogwheelCalibrationDialog::~JogwheelCalibrationDialog() = default;

// Begins one below the first page, so that the step(1) call runs no action and no query and lands
// on page 0. Resetting m_restore keeps an earlier restore from choosing the final message of a new
// run.
void JogwheelCalibrationDialog::start() {
    m_step = kNotStarted;
    m_restore = 0;
    buildPage();
    step(1);
    showWindow("Jog Wheel Calibration");
}

void JogwheelCalibrationDialog::cancel() {
    invokeAction(kResultAction);
    close();
}

// The failure and success pages have already invoked kResultAction, so a close request there does
// nothing here; their FINISH button closes the dialog through step().
void JogwheelCalibrationDialog::closeRequested() {
    if (m_step != kFailureStep && m_step != kAfterSuccessStep)
        cancel();
}

void JogwheelCalibrationDialog::buildPage() {
    const Page page = makePage("Next", "RESTORE", true);
    m_body = page.body;
    m_footer = page.footer;
    m_restoreButton = page.first;
    m_cancel = page.cancelButton;
    m_next = page.next;
    m_message = page.message;
    // Restore jumps to step 5 and advances at once: action 11 runs, the query is checked, and
    // ++m_step gives 6, which shows the final page with the restored message because m_restore is
    // 1.
    connectClick(*m_restoreButton, [this] {
        m_restore = 1;
        m_step = kRestoreStep;
        step(1);
    });
    connectClick(*m_cancel, [this] { cancel(); });
    connectClick(*m_next, [this] { step(1); });
}

void JogwheelCalibrationDialog::showFinalPage(const std::string& message) {
    m_restoreButton->setActive(false);
    m_cancel->setActive(false);
    setButtonText(*m_next, "FINISH");
    setFinished(*m_next, true);
    m_message->setText(message);
}

void JogwheelCalibrationDialog::showFailurePage() {
    // Step 9 is set first, so the next click skips the query, increments to 10 and falls to the
    // default case, which closes the dialog.
    m_step = kFailureStep;
    showFinalPage(kFailureMessage);
    m_footer->requestLayout();
    invokeAction(kResultAction);
}

void JogwheelCalibrationDialog::step(std::int32_t /*direction*/) {
    if (const std::optional<std::uint8_t> action = actionLeaving(m_step))
        invokeAction(*action);
    // The query follows the action of the page being left and decides whether the wizard moves on.
    // A refusal shows the failure page and returns before ++m_step, which would otherwise
    // overwrite the failure step.
    if (m_step != kFailureStep && m_step != kNotStarted && !query(kAcceptedQuery)) {
        showFailurePage();
        return;
    }
    ++m_step;
    switch (m_step) {
    case 0:
        m_restoreButton->setActive(true);
        setFinished(*m_restoreButton, true);
        m_cancel->setActive(true);
        setButtonText(*m_cancel, "CANCEL");
        setFinished(*m_cancel, true);
        setButtonText(*m_next, "NEXT");
        setFinished(*m_next, false);
        m_message->setText(kFirstMessage);
        break;
    case 1:
        m_restoreButton->setActive(false);
        m_message->setText(kPositionMessages[0]);
        break;
    case 2:
    case 3:
        m_message->setText(kPositionMessages[m_step - 1]);
        break;
    case kLastPositionStep:
        m_message->setText(kPositionMessages[kLastPositionStep - 1]);
        // Skips the restore step, which shares this counter: the next click leaves 6, runs action
        // 10 and reaches case 7, the calibrated ending.
        m_step = 6;
        break;
    case 6:
    case 7:
        // Restoring arrives here as 6 and calibrating as 7, so m_restore and not the step picks
        // the message. Setting step 10 afterwards makes the next accepted click reach 11 and
        // close.
        showFinalPage(m_restore != 0 ? kRestoredMessage : kCalibratedMessage);
        invokeAction(kResultAction);
        m_step = kAfterSuccessStep;
        break;
    case kFailureStep:
        showFailurePage();
        return;
    default:
        close();
        return;
    }
    m_footer->requestLayout();
}

} // namespace OV
