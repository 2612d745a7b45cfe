// The potentiometer wizard's step machine: -1 before the start, 0 minimum, 1 maximum, 2 centre, 3 finish, 4 closed.

#include "OV/Assignery/PotiCalibrationDialog.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/MultilineText.h"

namespace OV {

namespace {

// Actions, queries and texts are numbered separately: 1 is the start action for invokeAction() but
// the question whether to skip the centre for query().
constexpr std::uint8_t kFinishAction = 0;
constexpr std::uint8_t kStartAction = 1;
constexpr std::uint8_t kCancelAction = 2;
constexpr std::uint8_t kMinimumAction = 3;
constexpr std::uint8_t kMaximumAction = 4;
constexpr std::uint8_t kCentreAction = 5;
constexpr std::uint8_t kSkipCentreQuery = 1;
constexpr std::uint8_t kMinimumText = 2;
constexpr std::uint8_t kMaximumText = 3;

constexpr std::int32_t kMinimumStep = 0;
constexpr std::int32_t kMaximumStep = 1;
constexpr std::int32_t kCentreStep = 2;
constexpr std::int32_t kFinishStep = 3;
constexpr std::int32_t kClosedStep = 4;

// The minimum and maximum pages share this pattern; only the text number given to instruction()
// tells them apart.
constexpr const char* kMovePattern = "%1% of your hardware controller fully %2%.";
constexpr const char* kCentrePattern = "%1% of your hardware controller to the CENTER position.";

} // namespace

PotiCalibrationDialog::~PotiCalibrationDialog() = default;

void PotiCalibrationDialog::start() {
    // From -1, step(1) lands on 0, the minimum page. buildPage() comes first because step() writes
    // to the buttons and the message, and the start action runs ahead of the minimum action.
    m_step = -1;
    buildPage();
    invokeAction(kStartAction);
    step(1);
    showWindow("Poti Calibration");
}

void PotiCalibrationDialog::cancel() {
    invokeAction(kCancelAction);
    close();
}

void PotiCalibrationDialog::closeRequested() {
    // From the finish step on, the finish action has already run, so closing the window then must
    // not send the cancel action as well.
    if (m_step < kFinishStep)
        cancel();
}

void PotiCalibrationDialog::buildPage() {
    const Page page = makePage("Back", "BACK", false);
    m_footer = page.footer;
    m_back = page.first;
    m_cancel = page.cancelButton;
    m_next = page.next;
    m_message = page.message;
    connectClick(*m_back, [this] { step(0); });
    connectClick(*m_cancel, [this] { cancel(); });
    connectClick(*m_next, [this] { step(1); });
}

void PotiCalibrationDialog::showPage(const std::string& message) {
    m_message->setText(message);
    m_footer->requestLayout();
}

void PotiCalibrationDialog::step(std::int32_t direction) {
    // Direction 1 gives +1 and direction 0 gives -1, so Next on step 1 leads to 2 and Back leads
    // to 0.
    m_step += 2 * direction - 1;
    switch (m_step) {
    case kMinimumStep:
        m_back->setActive(false);
        m_next->setEnabled(true);
        setButtonText(*m_next, "NEXT");
        setFinished(*m_next, false);
        showPage(instruction(kMovePattern, kMinimumText));
        invokeAction(kMinimumAction);
        break;
    case kMaximumStep:
        m_back->setActive(true);
        m_next->setEnabled(true);
        showPage(instruction(kMovePattern, kMaximumText));
        invokeAction(kMaximumAction);
        break;
    case kCentreStep:
        // When the centre is skipped, the nested step(1) moves from 2 to 3 and sets up the finish
        // page itself; the break then keeps the centre page from overwriting it.
        if (query(kSkipCentreQuery)) {
            step(1);
            break;
        }
        m_back->setEnabled(true);
        m_next->setEnabled(true);
        showPage(instruction(kCentrePattern));
        invokeAction(kCentreAction);
        break;
    case kFinishStep:
        // Finishing cannot be undone: without Back and Cancel, Next is the one page button left,
        // and it leads to step 4, which closes the dialog.
        m_back->setActive(false);
        m_cancel->setActive(false);
        m_next->setEnabled(true);
        setButtonText(*m_next, "FINISH");
        setFinished(*m_next, true);
        showPage("The calibration completed successfully.");
        invokeAction(kFinishAction);
        break;
    case kClosedStep:
        close();
        break;
    default:
        break;
    }
}

} // namespace OV
