// The draggable value edit: a double click opens its text edit with the value's text selected; Return, Tab, a press
// elsewhere or Escape end the editing, a valid text sets the value (note names in note-name mode) and the dragger
// shows again.

#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/KeyTranslation.h"
#include "RangeTestSupport.h"
#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::sendKey;
using Testing::sendText;

std::shared_ptr<DraggerableValueEdit> makeEdit() {
    auto edit = std::make_shared<DraggerableValueEdit>();
    edit->initDraggerableValueEdit(0, 128, kDraggerAxisUp, nullptr, false);
    return edit;
}

// The edit, 40 x 20 at (10, 10); its valueChanged is kept.
struct EditTree : Testing::RangeTree<DraggerableValueEdit, Testing::HostServicesPane> {
    explicit EditTree(std::int32_t value) : RangeTree(makeEdit(), {40, 20}) {
        control->getDragger().setValue(value, false);
        settle();
        control->valueChanged.connect([this](std::int32_t v, float) { values.push_back(v); });
    }
    void doubleClick() {
        press(20, 20);
        release(20, 20);
        press(20, 20, UIA::kMouseDoubleClick);
        release(20, 20);
        settle();
    }
    TextEdit& textEdit() const { return control->getTextEdit(); }
    bool isWholeTextSelected() const {
        return textEdit().getSelectionStart() == 0 &&
               textEdit().getSelectionEnd() == std::int32_t(textEdit().getText().size());
    }
    Dragger& dragger() const { return control->getDragger(); }

    std::vector<std::int32_t> values;
};

TEST(ValueEditTests, ADoubleClickOpensTheTextEditWithTheValueSelected) {
    EditTree tree(42);
    EXPECT_FALSE(tree.control->isEditing());
    EXPECT_TRUE(tree.dragger().isActive());
    tree.doubleClick();
    EXPECT_TRUE(tree.control->isEditing());
    EXPECT_TRUE(tree.textEdit().isActive());
    EXPECT_FALSE(tree.dragger().isActive());
    EXPECT_EQ(tree.textEdit().getText(), "42");
    EXPECT_TRUE(tree.isWholeTextSelected());
    EXPECT_TRUE(tree.textEdit().isEditing());
    EXPECT_EQ(tree.pane.getInputWidget(), &tree.textEdit());
    EXPECT_EQ(tree.textEdit().getSize(), (Size{40, 20})) << "the text edit fills the stack";
    EXPECT_FALSE(tree.dragger().dragState().active) << "a double click is no drag";
}

TEST(ValueEditTests, EndingTheEditingCommitsAValidTextAndShowsTheDragger) {
    struct Row {
        const char* name;
        std::vector<std::string> typed; // texts; "\b" for Backspace, "\x1b" for End
        std::uint32_t endKey;           // Return, Tab or Escape; 0 for a press on the pane beside the edit
        std::int32_t value;
        std::vector<std::int32_t> emitted;
    };
    const std::vector<Row> rows{
        {"Return", {"7"}, UIA::kKeyEnter, 7, {7}},
        {"Return after Backspace", {"1", "0", "5", "\b"}, UIA::kKeyEnter, 10, {10}},
        {"invalid text", {"4", "x"}, UIA::kKeyEnter, 42, {}},
        {"unchanged text", {}, UIA::kKeyEnter, 42, {}},
        {"emptied text", {"\b"}, UIA::kKeyEnter, 42, {}},
        {"typed after the caret went to the end", {"\x1b", "1"}, UIA::kKeyEnter, 127, {127}},
        {"typed after the caret went to the end, then Backspace", {"\x1b", "\b"}, UIA::kKeyEnter, 4, {4}},
        {"Tab", {"7"}, UIA::kKeyTab, 7, {7}},
        {"Escape", {"9"}, UIA::kKeyEscape, 42, {}},
        {"a press elsewhere", {"9", "9"}, 0, 99, {99}},
        {"above the range", {"300"}, UIA::kKeyEnter, 127, {127}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditTree tree(42);
        tree.doubleClick();
        for (const std::string& text : row.typed) {
            if (text == "\b")
                sendKey(tree.pane, UIA::kKeyBackspace);
            else if (text == "\x1b")
                sendKey(tree.pane, UIA::kKeyEnd);
            else
                sendText(tree.pane, text.c_str());
        }
        if (row.endKey != 0)
            EXPECT_TRUE(sendKey(tree.pane, row.endKey));
        else
            tree.press(150, 150);
        tree.settle();
        EXPECT_EQ(tree.dragger().getValue(), row.value);
        EXPECT_EQ(tree.values, row.emitted) << "valueChanged repeats the dragger's";
        EXPECT_FALSE(tree.control->isEditing());
        EXPECT_TRUE(tree.dragger().isActive());
        EXPECT_EQ(tree.pane.getInputWidget(), nullptr);
        EXPECT_FALSE(tree.textEdit().isEditing());
    }
}

TEST(ValueEditTests, NoteNameModeTypesAndShowsNotes) {
    struct Row {
        const char* typed;
        std::int32_t value;
    };
    const Row rows[] = {{"c#3", 61}, {"G8", 127}, {" d-1 ", 14}, {"42", 42}, {"H2", 60}, {"C9", 60}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EditTree tree(60);
        tree.control->setNoteNameMode();
        tree.doubleClick();
        EXPECT_EQ(tree.textEdit().getText(), "C3");
        sendText(tree.pane, row.typed);
        sendKey(tree.pane, UIA::kKeyEnter);
        tree.settle();
        EXPECT_EQ(tree.dragger().getValue(), row.value);
        EXPECT_FALSE(tree.control->isEditing());
    }
}

TEST(ValueEditTests, ACustomTextOpensAnEmptyTextEditAndSetValueReturnsToTheDragger) {
    EditTree tree(5);
    tree.control->setCustomText("Off");
    EXPECT_EQ(tree.dragger().getCustomText(), "Off");
    tree.doubleClick();
    EXPECT_EQ(tree.textEdit().getText(), "");
    tree.control->setValue(9, true);
    tree.settle();
    EXPECT_FALSE(tree.control->isEditing());
    EXPECT_FALSE(tree.textEdit().hasSelection());
    EXPECT_EQ(tree.values, (std::vector<std::int32_t>{9}));
    EXPECT_EQ(tree.dragger().getCustomText(), "");
}

TEST(ValueEditTests, TheEditTakesKeysOnlyWhileEditingAndDropsControlCharacters) {
    EditTree tree(3);
    EXPECT_FALSE(sendKey(tree.pane, UIA::kKeyBackspace)) << "the dragger shows: no one takes Backspace";
    sendText(tree.pane, "7");
    EXPECT_EQ(tree.textEdit().getText(), "");

    tree.doubleClick();
    sendText(tree.pane, "\r");
    EXPECT_EQ(tree.textEdit().getText(), "3") << "a typed Return is no text";
    sendText(tree.pane, "\xC3\xA9"); // one code point of two bytes
    EXPECT_EQ(tree.textEdit().getText(), "\xC3\xA9");
    sendKey(tree.pane, UIA::kKeyBackspace);
    EXPECT_EQ(tree.textEdit().getText(), "") << "Backspace takes the whole code point";
}

} // namespace
} // namespace OV::QWL
