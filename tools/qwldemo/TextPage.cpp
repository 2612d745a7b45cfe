// The "text" page, top to bottom: "field" (8, 32) 464 x 28, "name" (8, 68) 464 x 28 and "notes" from (8, 104) to
// (472, 312). The lines printed: "field started", "field changed abc", "field committed abc", "field ended",
// "field return", "field tab 0", "name editStarted", "name editFinished new name", "notes started",
// "notes changed line1\nmore" (line feeds written as \n), "notes committed ...", "notes ended".

#include "TextPage.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/MultilineTextEdit.h"
#include "OV/QWL/SelectableTextEdit.h"
#include "OV/QWL/TextEdit.h"

#include <cstdio>
#include <string>

namespace OV::QwlDemo {

namespace {

constexpr std::int32_t kFieldHeight = 28;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The text on one line: line feeds as the two characters \n.
std::string oneLine(const std::string& text) {
    std::string shown;
    for (const char c : text)
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

template <class Edit> void reportEditing(Edit& edit, const std::string& name) {
    edit.editingStarted.connect([name] { say(name + " started"); });
    edit.textChanged.connect([name](const std::string& text) { say(name + " changed " + oneLine(text)); });
    edit.textCommitted.connect([name](const std::string& text) { say(name + " committed " + oneLine(text)); });
    edit.editingEnded.connect([name] { say(name + " ended"); });
}

} // namespace

std::shared_ptr<QWL::Bar> textPage() {
    auto page = std::make_shared<QWL::Bar>();
    page->initBar(QWL::kDirectionTopToBottom, nullptr);
    page->setMinimumSize({0, 0});
    page->setSpacing(8);
    page->setMargin(8, 8, 8, 8);

    auto field = std::make_shared<QWL::TextEdit>();
    field->initTextEdit("", "demo", false);
    field->setMinimumSize({0, 0});
    field->setSize({10, kFieldHeight});
    reportEditing(*field, "field");
    field->returnPressed.connect([] { say("field return"); });
    field->tabPressed.connect([](bool shift) { say(std::string("field tab ") + (shift ? "1" : "0")); });
    page->addChild(field, "field");

    auto name = std::make_shared<QWL::SelectableTextEdit>();
    name->init("demo");
    name->setMinimumSize({0, 0});
    name->setSize({10, kFieldHeight});
    name->getButton().initTextPanel("", "demo");
    name->getTextEdit().initTextEdit("", "demo", false);
    name->setText("double-click to rename");
    QWL::SelectableTextEdit& selectable = *name;
    name->editStarted.connect([] { say("name editStarted"); });
    name->editFinished.connect([&selectable] { say("name editFinished " + selectable.getButton().getText()); });
    page->addChild(name, "name");

    auto notes = std::make_shared<QWL::MultilineTextEdit>();
    notes->initMultilineTextEdit("demo");
    notes->setMinimumSize({0, 0});
    reportEditing(*notes, "notes");
    page->addChild(notes, "notes");
    page->setFlexChild(notes.get());
    return page;
}

} // namespace OV::QwlDemo
