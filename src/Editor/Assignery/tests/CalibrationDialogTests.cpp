// The calibration wizards on the headless window system, driven by scripted clicks with recording tables: the calls
// in order for whole runs, every page's message and buttons, the tree and the window, missing callbacks, and the
// closing rules (close box, Escape, double click). With OV_PICTURE_DIR set, every page is also written there as a
// PNG for a look.

#include "DialogTestSupport.h"

#include "OV/Assignery/JogwheelCalibrationDialog.h"
#include "OV/Assignery/PotiCalibrationDialog.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"
#include "OV/UIA/PictureFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace OV {
namespace {

using AssigneryTesting::DialogTestHost;

// Runs the poti and jogwheel calibration dialogs through scripted steps and compares what they
// called and what they showed with literal expectations. A Recording hands out action and query
// tables whose entries write back into it, and the fixture's run() turns step texts into clicks on
// the buttons that Footer finds. The tests then read two results: the recording joined into one
// string, and the kept pages, where index 0 is the page before the first step and index i + 1 the
// one after step i. The tables point into the fixture's recording, so it is reset before a
// dialog's tables are built and stays in place while that dialog runs.
constexpr const char* kSheet =
    "Bar.Root { background-color: rgb(36, 38, 46); }\n"
    "Bar.Header { margin: 4; }\n"
    "Bar.Header :: Label { height: 22; foreground-color: rgb(240, 240, 245); }\n"
    "Bar.Body { margin: 8; }\n"
    "MultilineLabel { foreground-color: rgb(210, 214, 225); line-spacing: 2; }\n"
    "Bar.Footer { height: 30; margin: 4; spacing: 6; }\n"
    "Button { background-color: rgb(70, 74, 90); background-border-color: rgb(150, 154, 175);"
    " foreground-color: rgb(255, 255, 255); horizontal-alignment: center; margin: 6; }\n"
    "Button[isFinished=true] { background-color: rgb(40, 120, 200); }\n";

// Every call of the tables in order: "a3" an action, "q1=false" a query and its answer, "t2" a text.
struct Recording {
    // Actions, query answers and step marks share this one list, so their relative order is what a
    // test compares.
    std::vector<std::string> calls;
    // Answers of each query key in asking order; a key's later asks answer its last entry, true without any.
    std::map<std::uint8_t, std::vector<bool>> answers;
    // Counts the asks per key and so picks the next answer. A key not asked yet starts at 0
    // because operator[] inserts a zero.
    std::map<std::uint8_t, std::size_t> asked;

    // The bar sets a step apart from the calls it causes: in "a1 a3 |NEXT a4" the first two came
    // before any step and a4 came from the click on NEXT.
    void mark(const std::string& what) { calls.push_back("|" + what); }
    std::string joined() const {
        std::string out;
        for (const std::string& call : calls)
            out += (out.empty() ? "" : " ") + call;
        return out;
    }
    // Each entry captures this Recording by address, so the object must outlive the dialog that
    // holds the table and must not move. Assigning a fresh Recording to the same variable keeps
    // the address valid.
    ICalibrationDialog::Actions actions(std::vector<std::uint8_t> keys) {
        ICalibrationDialog::Actions table;
        for (const std::uint8_t key : keys)
            table[key] = [this, key] { calls.push_back("a" + std::to_string(key)); };
        return table;
    }
    // Answers are looked up when the dialog asks, not when the table is built. With {true, false}
    // the first ask gives true, the second false and a third false again.
    ICalibrationDialog::Queries queries(std::vector<std::uint8_t> keys) {
        ICalibrationDialog::Queries table;
        for (const std::uint8_t key : keys)
            table[key] = [this, key] {
                const std::vector<bool>& list = answers[key];
                const std::size_t at = asked[key]++;
                // The empty case must be tested first: size() - 1 on an empty list would wrap
                // around to a huge index.
                const bool answer = list.empty() ? true : list[std::min(at, list.size() - 1)];
                calls.push_back("q" + std::to_string(key) + "=" + (answer ? "true" : "false"));
                return answer;
            };
        return table;
    }
};

// Every source owns a copy of its string through the init capture, so the table stays usable after
// the map, often a temporary in the call, is gone.
ICalibrationDialog::Texts fixedTexts(const std::map<std::uint8_t, std::string>& texts) {
    ICalibrationDialog::Texts table;
    for (const auto& [key, text] : texts)
        table[key] = [text = text](std::string& out) { out = text; };
    return table;
}

// Key 0 is the window title. Text 1 opens the messages of the three moving pages, text 2 ends the
// first of them and text 3 the second.
const std::map<std::uint8_t, std::string> kFaderTexts = {
    {0, "Faders Calibration"}, {1, "Move ALL faders"}, {2, "DOWN"}, {3, "UP"}};

// The keys recorded for each wizard. The dialogs skip an action that has no entry, so a key left
// out here would vanish from the recordings instead of failing by itself. Key 0 is common to both
// wizards.
const std::vector<std::uint8_t> kPotiActions = {0, 1, 2, 3, 4, 5};
const std::vector<std::uint8_t> kJogActions = {0, 6, 7, 8, 9, 10, 11};

// The footer's buttons in order, with the visible ones found by their text.
struct Footer {
    // Walks only the direct children of the root and of the "Footer" bar. Spacers fall out because
    // they do not cast to Button. The raw pointers belong to the dialog's tree, so a Footer is
    // built afresh for every use and not kept across steps.
    explicit Footer(const QWL::Dialog& dialog) {
        const auto& root = *dialog.getContent();
        for (const auto& child : root.getChildren())
            if (child->getId() == GP::InternedString::fromString("Footer"))
                for (const auto& widget : child->getChildren())
                    if (auto* button = dynamic_cast<QWL::Button*>(widget.get()))
                        buttons.push_back(button);
    }
    // Searches by text because ids do not tell the buttons apart: all three of the jogwheel wizard
    // have the id "Next". A hidden button counts as absent, while a disabled one is still
    // returned.
    QWL::Button* shown(const std::string& text) const {
        for (QWL::Button* button : buttons)
            if (button->isActive() && button->getText() == text)
                return button;
        return nullptr;
    }
    std::vector<QWL::Button*> buttons;
};

// Returns "-" when the property is not set at all, which keeps that case distinct from a value of
// "false".
std::string finishedOf(const QWL::Widget& widget) {
    const std::string* value = widget.findProperty(GP::InternedString::fromString("isFinished"));
    return value != nullptr ? *value : "-";
}

// Relies on the fixed layout Header, Body, Footer with the message as the body's first child. The
// cast is to a reference, so a different widget there throws std::bad_cast instead of giving a
// null pointer.
const QWL::MultilineLabel& messageOf(const QWL::Dialog& dialog) {
    const auto& body = *dialog.getContent()->getChildren()[1];
    return dynamic_cast<const QWL::MultilineLabel&>(*body.getChildren()[0]);
}

// One page: the message, then each button as "id text isFinished" with "(inactive)" or "(disabled)".
std::vector<std::string> describePage(const QWL::Dialog& dialog) {
    std::vector<std::string> lines{messageOf(dialog).getText()};
    for (const QWL::Button* button : Footer(dialog).buttons) {
        // The first poti page, for example, gives "Back BACK false (inactive)" for its first
        // button. Inactive is tested before disabled, so a hidden button gets only the first of
        // the two notes.
        std::string line = std::string(button->getId().view()) + " " + button->getText() + " " + finishedOf(*button);
        if (!button->isActive())
            line += " (inactive)";
        else if (!button->isEffectivelyEnabled())
            line += " (disabled)";
        lines.push_back(line);
    }
    return lines;
}

// The tree by ids, children in brackets.
std::string treeOf(const QWL::Widget& widget) {
    // Recursive: a leaf gives just its id, a parent its id and the bracketed children separated by
    // spaces, as in "Header[Title]".
    std::string out(widget.getId().view());
    if (!widget.getChildren().empty()) {
        out += "[";
        bool first = true;
        for (const auto& child : widget.getChildren()) {
            out += (first ? "" : " ") + treeOf(*child);
            first = false;
        }
        out += "]";
    }
    return out;
}

// A scripted run of one wizard with every action key and its query recorded, against the expected recording.
struct SequenceRow {
    // Shown as the trace when the row fails.
    const char* name;
    bool jogwheel;
    // Left empty, every query of the run is answered true.
    std::map<std::uint8_t, std::vector<bool>> answers;
    std::vector<std::string> steps;
    const char* expected;
};

class CalibrationDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unregistered host.
        ASSERT_TRUE(host.registered());
        host.loadSheet(kSheet);
    }

    // The steps: a button text clicks it ("BACK", "NEXT", "CANCEL", "RESTORE", "FINISH"), "double FINISH" double
    // clicks it, "close box" and "Escape" come through the window system. Each step is marked in the recording;
    // "no <text>" is recorded when no such button shows. After each step the page is kept.
    void run(ICalibrationDialog& dialog, const std::vector<std::string>& steps, const std::string& pictureStem = {}) {
        // Each run starts with an empty list, so a test that runs two dialogs must check the first
        // one's pages before the second run.
        pages.clear();
        std::vector<DialogTestHost::Step> script;
        // Keeps the opening page before any click, which is why a run always has one page more
        // than the steps that left the dialog open.
        script.push_back([this, &dialog, pictureStem] { keepPage(dialog, pictureStem, 0); });
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string step = steps[i];
            script.push_back([this, &dialog, step, pictureStem, i] {
                // The mark goes in before the click, so that the calls the click causes stand
                // behind it.
                recording.mark(step);
                if (step == "close box") {
                    DialogTestHost::closeBox(dialog);
                } else if (step == "Escape") {
                    DialogTestHost::escape(dialog);
                } else {
                    const bool twice = step.starts_with("double ");
                    const std::string text = twice ? step.substr(7) : step;
                    // The footer is searched at the moment of the step, since an earlier step may
                    // have changed which buttons show. A button that is not found is recorded and
                    // does not fail the run, which lets a row state that CANCEL is gone: "|CANCEL
                    // no CANCEL".
                    if (QWL::Button* button = Footer(dialog).shown(text))
                        DialogTestHost::click(dialog.getContentHost(), *button, twice);
                    else
                        recording.calls.push_back("no " + text);
                }
                // A step that closed the dialog adds no page. NEXT, NEXT, NEXT, FINISH therefore
                // leaves four pages: the opening one and one for each NEXT.
                if (dialog.nativeHandle() != 0 && !dialog.isClosing())
                    keepPage(dialog, pictureStem, i + 1);
            });
        }
        host.script(dialog, std::move(script), [&dialog] { dialog.start(); });
        // Marked once the script has returned, so calls made while the dialog closes come before
        // "closed" in the recording.
        recording.mark("closed");
    }
    template <std::size_t N> void expectSequences(const SequenceRow (&rows)[N]) {
        for (const SequenceRow& row : rows) {
            SCOPED_TRACE(row.name);
            // The reset has to come before the tables are built and the answers set, and it also
            // takes the ask counters back to 0. The dialog of the row before was local to its
            // branch and is already destroyed.
            recording = Recording{};
            recording.answers = row.answers;
            if (row.jogwheel) {
                // The jogwheel wizard's only recorded query is 0 and the poti wizard's is 1. The
                // texts are left empty because these rows compare calls, not messages.
                JogwheelCalibrationDialog dialog(recording.actions(kJogActions), recording.queries({0}), {});
                run(dialog, row.steps);
            } else {
                PotiCalibrationDialog dialog(recording.actions(kPotiActions), recording.queries({1}), {});
                run(dialog, row.steps);
            }
            EXPECT_EQ(recording.joined(), row.expected);
        }
    }
    void keepPage(ICalibrationDialog& dialog, const std::string& stem, std::size_t index) {
        // Repaints first, so the picture written below shows the page as it is after the step.
        dialog.getContentHost().updateAndRepaint();
        pages.push_back(describePage(dialog));
        const char* folder = std::getenv("OV_PICTURE_DIR");
        // Runs without a stem write no pictures even when the folder is set. With the stem "poti"
        // the opening page becomes poti-0.png and the page after the first step poti-1.png.
        if (folder != nullptr && !stem.empty()) {
            const std::filesystem::path file =
                std::filesystem::path(folder) / (stem + "-" + std::to_string(index) + ".png");
            EXPECT_TRUE(UIA::writePNGFile(dialog.getContentHost().getCanvas().getPicture(), file)) << file;
        }
    }

    DialogTestHost host;
    Recording recording;
    std::vector<std::vector<std::string>> pages;
};

// Covers the normal ways through both wizards, including a query that skips or refuses a page and
// a cancel at different points.
TEST_F(CalibrationDialogs, ScriptedRunsCallTheTablesInOrder) {
    using Row = SequenceRow;
    // In the poti rows, query 1 is asked on leaving the second page: true goes straight to the
    // finish page with a0, false shows the centre page with a5, and coming back there asks again.
    // In the jogwheel rows each step action is followed by query 0, and a false answer leads to a0
    // and the failure page. FINISH on the success page asks once more, so the row refused on the
    // finish needs six answers, five for the NEXT clicks and one for FINISH, and then a second
    // FINISH to close.
    const Row rows[] = {
        {"poti, no skip",
         false,
         {{1, {false}}},
         {"NEXT", "NEXT", "NEXT", "FINISH"},
         "a1 a3 |NEXT a4 |NEXT q1=false a5 |NEXT a0 |FINISH |closed"},
        {"poti, skip the centre",
         false,
         {{1, {true}}},
         {"NEXT", "NEXT", "FINISH"},
         "a1 a3 |NEXT a4 |NEXT q1=true a0 |FINISH |closed"},
        {"poti, back from the centre",
         false,
         {{1, {false}}},
         {"NEXT", "NEXT", "BACK", "NEXT", "NEXT", "FINISH"},
         "a1 a3 |NEXT a4 |NEXT q1=false a5 |BACK a4 |NEXT q1=false a5 |NEXT a0 |FINISH |closed"},
        {"poti, cancel on the minimum", false, {}, {"CANCEL"}, "a1 a3 |CANCEL a2 |closed"},
        {"poti, cancel on the centre",
         false,
         {{1, {false}}},
         {"NEXT", "NEXT", "CANCEL"},
         "a1 a3 |NEXT a4 |NEXT q1=false a5 |CANCEL a2 |closed"},
        {"poti, no cancel on the finish page",
         false,
         {{1, {true}}},
         {"NEXT", "NEXT", "CANCEL", "BACK", "FINISH"},
         "a1 a3 |NEXT a4 |NEXT q1=true a0 |CANCEL no CANCEL |BACK no BACK |FINISH |closed"},
        {"jog, calibrated",
         true,
         {},
         {"NEXT", "NEXT", "NEXT", "NEXT", "NEXT", "FINISH"},
         "|NEXT a6 q0=true |NEXT a7 q0=true |NEXT a8 q0=true |NEXT a9 q0=true |NEXT a10 q0=true a0 |FINISH q0=true "
         "|closed"},
        {"jog, restored", true, {}, {"RESTORE", "FINISH"}, "|RESTORE a11 q0=true a0 |FINISH q0=true |closed"},
        {"jog, refused at 12 o'clock",
         true,
         {{0, {true, false}}},
         {"NEXT", "NEXT", "FINISH"},
         "|NEXT a6 q0=true |NEXT a7 q0=false a0 |FINISH |closed"},
        {"jog, refused on the finish",
         true,
         {{0, {true, true, true, true, true, false}}},
         {"NEXT", "NEXT", "NEXT", "NEXT", "NEXT", "FINISH", "FINISH"},
         "|NEXT a6 q0=true |NEXT a7 q0=true |NEXT a8 q0=true |NEXT a9 q0=true |NEXT a10 q0=true a0 |FINISH "
         "q0=false a0 |FINISH |closed"},
        {"jog, cancel on the first page", true, {}, {"CANCEL"}, "|CANCEL a0 |closed"},
        {"jog, cancel at 3 o'clock",
         true,
         {},
         {"NEXT", "NEXT", "CANCEL"},
         "|NEXT a6 q0=true |NEXT a7 q0=true |CANCEL a0 |closed"},
    };
    expectSequences(rows);
}

TEST_F(CalibrationDialogs, EveryPageShowsItsMessageAndButtons) {
    // BACK is hidden on the first and the last page, and CANCEL on the last, where only FINISH
    // remains. Hidden buttons are still listed, since describePage reports the whole footer.
    const std::vector<std::vector<std::string>> potiPages = {
        {"Move ALL faders of your hardware controller fully DOWN.", "Back BACK false (inactive)", "Next CANCEL true",
         "Next NEXT false"},
        {"Move ALL faders of your hardware controller fully UP.", "Back BACK false", "Next CANCEL true",
         "Next NEXT false"},
        {"Move ALL faders of your hardware controller to the CENTER position.", "Back BACK false", "Next CANCEL true",
         "Next NEXT false"},
        {"The calibration completed successfully.", "Back BACK false (inactive)", "Next CANCEL true (inactive)",
         "Next FINISH true"},
    };
    {
        // Answering false keeps the centre page in the run, which the third expected page needs.
        recording.answers = {{1, {false}}};
        PotiCalibrationDialog dialog(recording.actions(kPotiActions), recording.queries({1}), fixedTexts(kFaderTexts));
        std::string title;
        UIA::WindowSize client;
        // The title and the client size can only be read while the window exists, so a timer
        // fetches them during the run. It writes to the locals above, which therefore have to
        // outlive the run.
        host.application().startTimer(DialogTestHost::kStepMicroseconds, [&] {
            title = AssigneryTesting::headless().options(dialog.nativeHandle()).title;
            client = dialog.size(UIA::kRectClient);
        });
        run(dialog, {"NEXT", "NEXT", "NEXT", "FINISH"}, "poti");
        // Fatal on purpose: the loop below indexes potiPages, which has exactly four entries.
        ASSERT_EQ(pages.size(), 4u) << "FINISH closes";
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i], potiPages[i]) << "page " << i;
        EXPECT_EQ(title, "Faders Calibration");
        EXPECT_EQ(client, (UIA::WindowSize{380, 152}));
    }

    const std::string first = "To recalibrate the jogwheel please press \"NEXT\". To restore the factory settings "
                              "please press \"RESTORE\".";
    // Builds the message for one clock position and its matching side, for example "3 o'clock"
    // with "(right)". Any text other than the first three gives "left".
    const auto position = [](const char* where) {
        return "Now, press softly and release the outer edge of the jogwheel at the " + std::string(where) +
               " position (" +
               (std::string(where) == "12 o'clock"  ? "top"
                : std::string(where) == "3 o'clock" ? "right"
                : std::string(where) == "6 o'clock" ? "bottom"
                                                    : "left") +
               ") and click NEXT.";
    };
    // RESTORE is offered on the first page alone, so from the first position on it is expected to
    // be inactive.
    const std::vector<std::string> positionButtons = {"Next RESTORE true (inactive)", "Next CANCEL true",
                                                      "Next NEXT false"};
    const std::vector<std::string> finalButtons = {"Next RESTORE true (inactive)", "Next CANCEL true (inactive)",
                                                   "Next FINISH true"};
    // Puts the message in front of the button lines, the same order in which describePage lists a
    // page.
    const auto page = [](std::string message, std::vector<std::string> buttons) {
        buttons.insert(buttons.begin(), std::move(message));
        return buttons;
    };
    struct Row {
        const char* name;
        std::vector<bool> answers;
        std::vector<std::string> steps;
        std::vector<std::vector<std::string>> expected;
    };
    const Row rows[] = {
        {"calibration",
         {},
         {"NEXT", "NEXT", "NEXT", "NEXT", "NEXT"},
         {page(first, {"Next RESTORE true", "Next CANCEL true", "Next NEXT false"}),
          page(position("12 o'clock"), positionButtons), page(position("3 o'clock"), positionButtons),
          page(position("6 o'clock"), positionButtons), page(position("9 o'clock"), positionButtons),
          page("The jogwheel calibrated successfully.", finalButtons)}},
        {"restore",
         {},
         {"RESTORE"},
         {page(first, {"Next RESTORE true", "Next CANCEL true", "Next NEXT false"}),
          page("The factory settings of the jogwheel were restored successfully.", finalButtons)}},
        {"failure",
         {false},
         {"NEXT"},
         {page(first, {"Next RESTORE true", "Next CANCEL true", "Next NEXT false"}),
          page("Recalibration of the jogwheel failed. Please try again or contact support if the problem persists.",
               finalButtons)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recording = Recording{};
        // An empty list answers every ask with true, so only the failure row needs an entry.
        recording.answers[0] = row.answers;
        JogwheelCalibrationDialog dialog(recording.actions(kJogActions), recording.queries({0}), {});
        // Each row's own steps stop on a final page, where CANCEL is hidden. That extra step
        // changes nothing but keeps the final page a second time, and the close box then ends the
        // run.
        std::vector<std::string> steps = row.steps;
        steps.push_back("CANCEL"); // closes unless hidden; the close box then ends the final page
        steps.push_back("close box");
        run(dialog, steps, std::string("jog-") + row.name);
        // At least, not exactly, because of the repeated final page: the calibration row expects
        // six pages and the run keeps seven.
        ASSERT_GE(pages.size(), row.expected.size());
        for (std::size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(pages[i], row.expected[i]) << "page " << i;
    }
}

// The fallback title applies to the window only. The label in the header stays empty in all four
// rows.
TEST_F(CalibrationDialogs, WithoutTextsTheWindowHasItsOwnTitleAndTheTreeItsIds) {
    struct Row {
        const char* name;
        bool jogwheel;
        ICalibrationDialog::Texts texts;
        const char* title;
        const char* tree;
    };
    const char* potiTree = "CalibrationRoot[Header[Title] Body[Message2] Footer[space Back space Next Next]]";
    const char* jogTree = "CalibrationRoot[Header[Title] Body[Message2] Footer[space Next space Next Next]]";
    // Three ways to have no title, namely no source, a source giving an empty string and a source
    // that leaves its output untouched, must all end in the wizard's own name.
    const Row rows[] = {
        {"poti, no text 0", false, {}, "Poti Calibration", potiTree},
        {"poti, empty text 0", false, fixedTexts({{0, ""}}), "Poti Calibration", potiTree},
        {"jog, no text 0", true, {}, "Jog Wheel Calibration", jogTree},
        {"jog, a source that writes nothing", true, {{0, [](std::string&) {}}}, "Jog Wheel Calibration", jogTree},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<ICalibrationDialog> dialog;
        if (row.jogwheel)
            dialog = std::make_unique<JogwheelCalibrationDialog>(ICalibrationDialog::Actions{},
                                                                 ICalibrationDialog::Queries{}, row.texts);
        else
            dialog = std::make_unique<PotiCalibrationDialog>(ICalibrationDialog::Actions{},
                                                             ICalibrationDialog::Queries{}, row.texts);
        std::string title;
        std::string titleLabel = "unset";
        std::string tree;
        UIA::WindowSize client;
        // A single step reads everything while the dialog is open. cancel() has to come last, as
        // it ends the dialog and lets the script return.
        host.script(*dialog, {[&] {
            title = AssigneryTesting::headless().options(dialog->nativeHandle()).title;
            client = dialog->size(UIA::kRectClient);
            const auto& header = *dialog->getContent()->getChildren()[0];
            titleLabel = dynamic_cast<const QWL::Label&>(*header.getChildren()[0]).getText();
            tree = treeOf(*dialog->getContent());
            dialog->cancel();
        }},
                    [&] { dialog->start(); });
        EXPECT_EQ(title, row.title);
        EXPECT_EQ(titleLabel, "");
        EXPECT_EQ(client, (UIA::WindowSize{380, 152}));
        EXPECT_EQ(tree, row.tree);
    }
}

TEST_F(CalibrationDialogs, MissingCallbacksAreSkippedAndAMissingQueryCountsFalse) {
    // Only the centre query and text 1: the centre page shows (a missing query 1 would skip nothing either), text 2
    // and 3 stay empty, and no action is there to call.
    PotiCalibrationDialog poti({}, {}, fixedTexts({{1, "Turn the knob"}}));
    // Asked directly, a missing action and a missing query both report false instead of throwing.
    EXPECT_FALSE(poti.invokeAction(1));
    EXPECT_FALSE(poti.query(1));
    std::string text = "left over";
    // A missing text also clears the output, so a caller that reuses a string does not see the
    // value left from before.
    EXPECT_FALSE(poti.getText(2, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(poti.getText(1, text));
    EXPECT_EQ(text, "Turn the knob");
    // Three NEXT clicks are needed because the missing query 1 counts as false and the centre page
    // is not skipped.
    run(poti, {"NEXT", "NEXT", "NEXT", "FINISH"});
    ASSERT_EQ(pages.size(), 4u);
    // The empty text 2 leaves the gap before the full stop, while the fixed words around it stay.
    EXPECT_EQ(pages[0][0], "Turn the knob of your hardware controller fully .");
    EXPECT_EQ(pages[2][0], "Turn the knob of your hardware controller to the CENTER position.");

    // The jog wheel without query 0: the first NEXT finds the step refused.
    JogwheelCalibrationDialog jog({}, {}, {});
    // The missing query 0 counts as a refusal, so one NEXT leads from the first page to the
    // failure page and FINISH closes it: two pages in all.
    run(jog, {"NEXT", "FINISH"});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1][0],
              "Recalibration of the jogwheel failed. Please try again or contact support if the problem persists.");
}

TEST_F(CalibrationDialogs, PlaceholdersAreFilledOnceAndTheirTextsAreNotScannedAgain) {
    recording.answers = {{1, {false}}};
    // Texts 1 and 2 contain each other's placeholder and text 3 ends in a lone percent sign. If
    // the inserted texts were scanned again, the "%2%" brought in by text 1 would be replaced too;
    // the expected messages show it unchanged.
    PotiCalibrationDialog dialog(recording.actions(kPotiActions), recording.queries({1}),
                                 fixedTexts({{1, "Move %2%"}, {2, "%1%"}, {3, "100%"}}));
    run(dialog, {"NEXT", "CANCEL"});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0][0], "Move %2% of your hardware controller fully %1%.");
    EXPECT_EQ(pages[1][0], "Move %2% of your hardware controller fully 100%.");
}

// Before the final page, closing through the window makes the same call as CANCEL: a2 for the poti
// wizard and a0 for the jogwheel.
TEST_F(CalibrationDialogs, TheCloseBoxAndEscapeCancelUntilTheFinalPageAndADoubleClickFinishesOnce) {
    using Row = SequenceRow;
    // On a final page a0 has already been called, so the close box adds nothing. On the jogwheel's
    // success page it also skips the query that FINISH asks. A double click there must give a
    // single "q0=true", which shows that the second click did not finish again.
    const Row rows[] = {
        {"poti, close box on the maximum", false, {}, {"NEXT", "close box"}, "a1 a3 |NEXT a4 |close box a2 |closed"},
        {"poti, Escape on the minimum", false, {}, {"Escape"}, "a1 a3 |Escape a2 |closed"},
        {"poti, close box on the finish page",
         false,
         {{1, {true}}},
         {"NEXT", "NEXT", "close box"},
         "a1 a3 |NEXT a4 |NEXT q1=true a0 |close box |closed"},
        {"poti, double click on FINISH",
         false,
         {{1, {true}}},
         {"NEXT", "NEXT", "double FINISH"},
         "a1 a3 |NEXT a4 |NEXT q1=true a0 |double FINISH |closed"},
        {"jog, close box on a position", true, {}, {"NEXT", "close box"}, "|NEXT a6 q0=true |close box a0 |closed"},
        {"jog, Escape on the first page", true, {}, {"Escape"}, "|Escape a0 |closed"},
        {"jog, close box on the success page",
         true,
         {},
         {"RESTORE", "close box"},
         "|RESTORE a11 q0=true a0 |close box |closed"},
        {"jog, close box on the failure page",
         true,
         {{0, {false}}},
         {"NEXT", "close box"},
         "|NEXT a6 q0=false a0 |close box |closed"},
        {"jog, double click on FINISH",
         true,
         {},
         {"RESTORE", "double FINISH"},
         "|RESTORE a11 q0=true a0 |double FINISH q0=true |closed"},
        {"jog, double click on FINISH of the failure page",
         true,
         {{0, {false}}},
         {"NEXT", "double FINISH"},
         "|NEXT a6 q0=false a0 |double FINISH |closed"},
    };
    expectSequences(rows);
}

} // namespace
} // namespace OV
