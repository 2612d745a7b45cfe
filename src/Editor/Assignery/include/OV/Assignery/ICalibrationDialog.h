#pragma once

// The base of the calibration wizards: a small modal widget dialog that knows nothing of devices. The caller hands it
// three tables of numbered callbacks (actions, yes/no queries and texts), copied at construction; the wizard calls
// them at fixed points of its step machine and only sequences pages, texts and buttons. A missing action is skipped,
// a missing query answers false and a missing text stays empty.
//
// Every page has the same tree: "CalibrationRoot" (top to bottom) holding "Header" with the flexible "Title" (text
// 0), the flexible "Body" with the instruction "Message2", and "Footer" (left to right): "space", the first button,
// the flexible "space", the cancel button and the next button. The window is 380 by 152 (client) with text 0 as its
// title, or the wizard's own title when text 0 is missing or empty.
//
// Closing: once close() ran, further button clicks do nothing (a double click also emits a click, and a second
// finishing click would run the step machine again). The close box and Escape run the wizard's cancel unless its
// final page already ran its closing action, so that the device never stays in its calibration state.
//
// Use: construct on the stack with the tables, call start (it returns when the dialog has closed), destroy. UI
// thread only.

#include "OV/Editor/CalibrationSteps.h"
#include "OV/QWL/Dialog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace OV {

namespace QWL {
class Bar;
class Button;
class Label;
class MultilineLabel;
} // namespace QWL

class ICalibrationDialog : public QWL::Dialog {
public:
    // The tables of a family's calibration steps.
    using Action = CalibrationSteps::Action;
    using Query = CalibrationSteps::Condition;
    using TextSource = CalibrationSteps::TextSource;
    using Actions = CalibrationSteps::Actions;
    using Queries = CalibrationSteps::Conditions;
    using Texts = CalibrationSteps::Texts;

    static constexpr std::int32_t kClientWidth = 380;
    static constexpr std::int32_t kClientHeight = 152;

    ICalibrationDialog(const Actions& actions, const Queries& queries, const Texts& texts);
    ~ICalibrationDialog() override;

    // Builds the page, runs the first step and shows the dialog modally; returns when it has closed.
    virtual void start() = 0;
    // The cancel button's handler: the wizard's cancel action, then close.
    virtual void cancel() = 0;
    virtual void buildPage() = 0;
    // Advances the step machine; the potentiometer wizard goes forward for 1 and back for 0, the jog-wheel wizard
    // has one direction and ignores it.
    virtual void step(std::int32_t direction) = 0;
    // Ends the platform dialog; true when one was running. Later clicks do nothing.
    virtual bool close();
    // Calls the action of the key; false when there is none.
    bool invokeAction(std::uint8_t key);
    // The query's answer; false when there is none.
    bool query(std::uint8_t key);
    // Fills the text (emptied first) from the key's source; false when there is none, else whether it is not empty.
    bool getText(std::uint8_t key, std::string& text);

    // The close box (1000012) and the cancel request (1000014) first run closeRequested, once.
    bool onEvent(std::uint32_t code, void* data) override;

    bool isClosing() const { return m_closing; }

protected:
    // The widgets of the page that the wizards keep.
    struct Page {
        std::shared_ptr<QWL::Bar> root;
        std::shared_ptr<QWL::Bar> body;
        std::shared_ptr<QWL::Bar> footer;
        std::shared_ptr<QWL::Label> title;
        std::shared_ptr<QWL::MultilineLabel> message;
        std::shared_ptr<QWL::Button> first;
        std::shared_ptr<QWL::Button> cancelButton;
        std::shared_ptr<QWL::Button> next;
    };
    // The tree of the class comment, set as the dialog's content; the first button's id, text and "isFinished".
    Page makePage(const char* firstId, const char* firstText, bool firstFinished);
    // Runs the dialog modally with the window of the class comment.
    void showWindow(const char* defaultTitle);
    // What the close box and Escape do before the dialog ends.
    virtual void closeRequested() = 0;

    // Fitted to its text; the text is replaced only when it differs.
    static void setButtonText(QWL::Button& button, const std::string& text);
    static void setFinished(QWL::Widget& widget, bool finished);
    // The pattern with "%1%" and "%2%" filled in one pass, left to right, by text 1 and the text of the key (empty
    // without one); a filled text is not scanned again.
    std::string instruction(const char* pattern, std::optional<std::uint8_t> secondKey = std::nullopt);
    // Runs the click handler unless a close is under way.
    void connectClick(QWL::Button& button, std::function<void()> handler);

private:
    const Actions m_actions;
    const Queries m_queries;
    const Texts m_texts;
    bool m_closing = false;
};

} // namespace OV
