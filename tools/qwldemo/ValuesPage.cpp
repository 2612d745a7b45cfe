// The "values" page, left to right:
// - a column of value edits 120 x 24: "value" (0 .. 127, dragged upwards: 400 pixels cross it), "relative" (the same
//   in relative mode: the pointer hidden and held in place), "note" (note names) and "pan" (a labelled dragger of
//   -1 .. 1 in steps of 0.01, dragged to the right) and "gain" (a labelled dragger of 0 .. 127 whose drag starts at
//   the press, dragged upwards, a value every two pixels); each prints "<name> value <value> <real>" ("pan value 112
//   0.12"), "<name> drag started" and "<name> released" after a drag;
// - a column with a bar split by "divider" between "left" and "right" ("divider moved <left width>") and a panel
//   whose empty background takes a rubber band ("band <l>,<t>,<r>,<b>" when the button is released; "spot", a box
//   on it, takes its own presses);
// - a column with the progress bars "progress" (horizontal), "level" (vertical) and "marquee", moved on by a click
//   on "step" ("progress 100"), and the boxes "open-dialog" and "open-progress".
// "open-dialog" shows a 300 x 200 widget dialog ("dialog shown <window id>", "dialog ended" after Escape);
// "open-progress" shows a progress dialog (title, text, bar and CANCEL) run by a timer job that steps while it is
// up ("progress shown <window id>", "progress step <n>" every 25 steps, "progress cancelled" from Escape or CANCEL,
// then "progress ended"). Window ids are printed as xwininfo takes them (0x...).

#include "ValuesPage.h"

#include "DemoBox.h"

#include "OV/QWL/BoxDragger.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ProgressBar.h"
#include "OV/QWL/ProgressDialog.h"
#include "OV/QWL/Splitter.h"
#include "OV/UIA/TimerJob.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdio>
#include <memory>
#include <string>

namespace OV::QwlDemo {

namespace {

constexpr const char* kStyle = "values";
constexpr std::int32_t kEditWidth = 120;
constexpr std::int32_t kEditHeight = 24;
constexpr std::int32_t kJobSteps = 2500;

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hexId(std::uint64_t native) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(native));
    return text;
}

std::shared_ptr<QWL::Bar> column(std::int32_t width) {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(QWL::kDirectionTopToBottom, nullptr);
    bar->setMinimumSize({0, 0});
    bar->setSize({width, 10});
    bar->setSpacing(8);
    return bar;
}

void reportDragger(QWL::Dragger& dragger, const std::string& name) {
    dragger.valueChanged.connect([name](std::int32_t value, float real) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(real));
        print(name + " value " + std::to_string(value) + " " + text);
    });
    dragger.dragStarted.connect([name] { print(name + " drag started"); });
    dragger.released.connect([name](UIA::MouseEventData*) { print(name + " released"); });
}

std::shared_ptr<QWL::DraggerableValueEdit> valueEdit(const std::string& name) {
    auto edit = std::make_shared<QWL::DraggerableValueEdit>();
    edit->initDraggerableValueEdit(0, 128, QWL::kDraggerAxisUp, kStyle, false);
    edit->setStepCount(200, 1);
    edit->getDragger().setFocusable(true);
    edit->setSize({kEditWidth, kEditHeight});
    edit->setMinimumSize({0, kEditHeight});
    reportDragger(edit->getDragger(), name);
    return edit;
}

// The widget dialog: a panel with a label, 300 x 200, that ends on Escape.
class DemoDialog : public QWL::Dialog {
public:
    bool onEvent(std::uint32_t code, void* data) override {
        const bool result = Dialog::onEvent(code, data);
        if (code == UIA::kWindowCreatedEventCode)
            print("dialog shown " + hexId(nativeHandle()));
        return result;
    }
};

class DemoProgressDialog : public QWL::ProgressDialog {
public:
    explicit DemoProgressDialog(UIA::WindowBase& owner)
        : ProgressDialog(&owner, QWL::kProgressPartTitle | QWL::kProgressPartText | QWL::kProgressPartBar |
                                     QWL::kProgressPartCancel) {}
    bool onEvent(std::uint32_t code, void* data) override {
        const bool result = ProgressDialog::onEvent(code, data);
        if (code == UIA::kWindowCreatedEventCode)
            print("progress shown " + hexId(nativeHandle()));
        return result;
    }
};

// Counts to kJobSteps, one step a tick, showing its count in the dialog.
class CountingJob : public UIA::TimerJob {
public:
    explicit CountingJob(QWL::ProgressDialog& dialog) : TimerJob(&dialog), m_dialog(dialog) {}
    void step() override {
        ++m_count;
        m_dialog.setValue(std::uint32_t(m_count * 1000 / kJobSteps));
        m_dialog.setText("step " + std::to_string(m_count) + " of " + std::to_string(kJobSteps));
        if (m_count % 25 == 0)
            print("progress step " + std::to_string(m_count));
    }
    bool advance() override { return m_count < kJobSteps; }

private:
    QWL::ProgressDialog& m_dialog;
    int m_count = 0;
};

void openDialog(UIA::WindowBase& owner) {
    DemoDialog dialog;
    auto content = std::make_shared<QWL::Bar>();
    content->initBar(QWL::kDirectionTopToBottom, "dialog");
    content->setMinimumSize({300, 200});
    content->setMargin(12, 12, 12, 12);
    auto label = std::make_shared<QWL::Label>();
    label->initLabel("A widget dialog: Escape ends it.", kStyle);
    content->addChild(label, "text");
    dialog.setContent(content, "dialog");
    dialog.prepareContent();
    UIA::WindowDescription params;
    params.flags = UIA::kDescParentGiven;
    params.parent = &owner;
    params.setTitle("Values dialog");
    dialog.show(params);
    print("dialog ended");
}

void openProgress(UIA::WindowBase& owner) {
    DemoProgressDialog dialog(owner);
    dialog.setTitle("Counting");
    CountingJob job(dialog);
    dialog.setCancelHandler([&job] {
        print("progress cancelled");
        job.stop();
    });
    job.start();
    print("progress ended");
}

std::shared_ptr<QWL::Bar> editsColumn() {
    auto edits = column(kEditWidth);
    edits->addChild(valueEdit("value"), "value");
    auto relative = valueEdit("relative");
    relative->setDragBehaviour(true);
    edits->addChild(relative, "relative");
    auto note = valueEdit("note");
    note->setNoteNameMode();
    note->setValue(60, false);
    edits->addChild(note, "note");
    auto pan = std::make_shared<QWL::Dragger>();
    pan->initDragger("Pan", 0, 128, QWL::kDraggerAxisRight, kStyle, false);
    pan->setFloatRange(-1.0f, 1.0f, 0.01f, false);
    pan->setValue(100, false);
    pan->setFocusable(true);
    pan->setSize({kEditWidth, kEditHeight});
    pan->setMinimumSize({0, kEditHeight});
    reportDragger(*pan, "pan");
    edits->addChild(pan, "pan");
    auto gain = std::make_shared<QWL::Dragger>();
    gain->initDragger("Gain", 0, 128, QWL::kDraggerAxisUp, kStyle, false);
    gain->setFocusable(true);
    gain->setSize({kEditWidth, kEditHeight});
    gain->setMinimumSize({0, kEditHeight});
    reportDragger(*gain, "gain");
    edits->addChild(gain, "gain");
    return edits;
}

std::shared_ptr<QWL::Bar> geometryColumn() {
    auto geometry = column(160);
    auto split = std::make_shared<QWL::Bar>();
    split->initBar(QWL::kDirectionLeftToRight, nullptr);
    split->setMinimumSize({0, 0});
    split->setSize({160, 60});
    auto left = DemoBox::make("left", 0xFF3060C0, {70, 10});
    auto divider = std::make_shared<QWL::Splitter>();
    divider->initSplitter(kStyle);
    divider->setMinimumSize({6, 0});
    divider->setSize({6, 10});
    auto right = DemoBox::make("right", 0xFF30A060, {84, 10});
    right->setMinimumSize({30, 0});
    split->addChild(left, "left");
    split->addChild(divider, "divider");
    split->addChild(right, "right");
    split->setFlexChild(right.get());
    divider->moved.connect([weak = std::weak_ptr<DemoBox>(left)] {
        if (const auto shown = weak.lock())
            print("divider moved " + std::to_string(shown->getSize().width));
    });
    geometry->addChild(split, "split");

    auto area = std::make_shared<QWL::Bar>();
    area->initBar(QWL::kDirectionTopToBottom, "band-area");
    area->setMinimumSize({0, 0});
    area->setSize({160, 110});
    auto spot = DemoBox::make("spot", 0xFFA05030, {30, 30});
    spot->setFreePosition(true);
    spot->setPosition(QWL::Point{100, 60});
    area->addChild(spot, "spot");
    auto band = std::make_shared<QWL::BoxDragger>();
    band->getRubberBand().initLabel("", "band");
    area->addChild(band, "band");
    band->selectionFinished.connect([](const QWL::Rect& r) {
        print("band " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
              std::to_string(r.bottom));
    });
    geometry->addChild(area, "area");
    return geometry;
}

std::shared_ptr<QWL::Bar> progressColumn(UIA::WindowBase& owner) {
    auto progress = column(140);
    auto bar = std::make_shared<QWL::ProgressBar>();
    bar->initProgressBar(true, 1000, QWL::kProgressDeterminate, kStyle);
    bar->setSize({140, 16});
    progress->addChild(bar, "progress");
    // The vertical bar stands in a row of its own: a column would stretch it across.
    auto levels = std::make_shared<QWL::Bar>();
    levels->initBar(QWL::kDirectionLeftToRight, nullptr);
    levels->setMinimumSize({0, 0});
    levels->setSize({140, 80});
    auto level = std::make_shared<QWL::ProgressBar>();
    level->initProgressBar(false, 1000, QWL::kProgressDeterminate, kStyle);
    level->setSize({16, 80});
    levels->addChild(level, "level");
    progress->addChild(levels, "levels");
    auto marquee = std::make_shared<QWL::ProgressBar>();
    marquee->initProgressBar(true, 1000, QWL::kProgressMarquee, kStyle);
    marquee->getIndicator().setSize({24, 12});
    marquee->setSize({140, 16});
    progress->addChild(marquee, "marquee");

    auto stepBox = DemoBox::make("step", 0xFF8060C0, {10, 24});
    stepBox->onClick([bar, level, marquee] {
        const std::int32_t next = bar->getValue() >= 1000 ? 0 : bar->getValue() + 100;
        bar->setValue(next);
        level->setValue(next);
        for (int i = 0; i < 5; ++i)
            marquee->setValue(0);
        print("progress " + std::to_string(next));
    });
    progress->addChild(stepBox, "step");
    progress->addChild(DemoBox::make("open-dialog", 0xFF4070A0, {10, 24}), "open-dialog")->onClick([&owner] {
        openDialog(owner);
    });
    progress->addChild(DemoBox::make("open-progress", 0xFF70A040, {10, 24}), "open-progress")->onClick([&owner] {
        openProgress(owner);
    });
    return progress;
}

} // namespace

std::shared_ptr<QWL::Bar> valuesPage(UIA::WindowBase& owner) {
    auto page = std::make_shared<QWL::Bar>();
    page->initBar(QWL::kDirectionLeftToRight, nullptr);
    page->setMinimumSize({0, 0});
    page->setMargin(8, 8, 8, 8);
    page->setSpacing(12);
    page->addChild(editsColumn(), "edits");
    page->addChild(geometryColumn(), "geometry");
    page->addChild(progressColumn(owner), "progress-column");
    return page;
}

} // namespace OV::QwlDemo
