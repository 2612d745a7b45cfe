// The "lists" page, left to right: a vertical scroll bar "scroll" (100 positions, page 10), an eased scroll bar
// "eased" (1000 positions, page 100) and a column with a slider "slider" (0 .. 1 in steps of 0.01), a bright slider
// "bright" in jump mode (11 positions), a dormant horizontal scroll bar "dormant" (5 positions, page 10) and the box
// "animate", whose click eases "eased" to its other end in 10 ticks. Every position change prints a line:
// "slider position 12 0.12", "scroll position 3", "eased position 430", and the end of an eased run "eased finished".

#include "ListsPage.h"

#include "DemoBox.h"

#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Grip.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Slider.h"

#include <cstdio>
#include <string>

namespace OV::QwlDemo {

namespace {

constexpr const char* kStyle = "demo";

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void reportSlider(QWL::Slider& slider, const std::string& name) {
    slider.positionChanged.connect([name](std::int32_t position, float fraction) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(fraction));
        print(name + " position " + std::to_string(position) + " " + text);
    });
}

void reportScrollbar(QWL::Scrollbar& bar, const std::string& name) {
    bar.positionChanged.connect(
        [name](std::int32_t position) { print(name + " position " + std::to_string(position)); });
}

std::shared_ptr<QWL::Bar> column() {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(QWL::kDirectionTopToBottom, nullptr);
    bar->setMinimumSize({0, 0});
    bar->setSize({200, 10});
    bar->setSpacing(12);
    return bar;
}

} // namespace

std::shared_ptr<QWL::Bar> listsPage() {
    auto page = std::make_shared<QWL::Bar>();
    page->initBar(QWL::kDirectionLeftToRight, nullptr);
    page->setMinimumSize({0, 0});
    page->setMargin(8, 8, 8, 8);
    page->setSpacing(12);

    auto scroll = std::make_shared<QWL::Scrollbar>();
    scroll->initScrollbar(false, 100, 10, kStyle);
    reportScrollbar(*scroll, "scroll");
    page->addChild(scroll, "scroll");

    auto eased = std::make_shared<QWL::ScrollbarExt>();
    eased->initScrollbar(false, 1000, 100, kStyle);
    eased->setStep(10);
    reportScrollbar(*eased, "eased");
    eased->onFinished = [] { print("eased finished"); };
    page->addChild(eased, "eased");

    auto controls = column();
    auto slider = std::make_shared<QWL::Slider>();
    slider->initSlider(true, 0, 1, kStyle);
    slider->setStepRange(1.0, 0.01);
    slider->setSize({10, 20});
    reportSlider(*slider, "slider");
    controls->addChild(slider, "slider");

    auto bright = std::make_shared<QWL::BrightSlider>();
    bright->initSlider(true, 11, 1, kStyle);
    bright->setJumpMode(true);
    bright->setSize({10, 20});
    reportSlider(*bright, "bright");
    controls->addChild(bright, "bright");

    auto dormant = std::make_shared<QWL::Scrollbar>();
    dormant->initScrollbar(true, 5, 10, kStyle);
    dormant->setDormantWhenFull(true);
    dormant->updateVisibility();
    controls->addChild(dormant, "dormant");

    auto animate = DemoBox::make("animate", 0xFF8060C0, {10, 28});
    animate->onClick([weak = std::weak_ptr<QWL::ScrollbarExt>(eased)] {
        if (const auto bar = weak.lock())
            bar->scrollTo(bar->getPosition() == 0 ? bar->maximumPosition() : 0, 10, QWL::kEaseInOut, 0);
    });
    controls->addChild(animate, "animate");
    page->addChild(controls, "controls");
    return page;
}

} // namespace OV::QwlDemo
