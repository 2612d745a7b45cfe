// The section switch of the Spindra Dirix S4 MK2 picture laid out by the family's sheet: selectSection between
// the mixer and the right side (every filed widget shown or hidden and enabled or disabled, the page menu made
// inactive or active with its "section", the picture's "section" and its restyle), then one layout pass of the pane;
// beside a bare main panel of 132 plain buttons of the same sizes and places given the same writes (the same number
// of visibility and enabled writes, the menu's and the root's) and the same layout pass.
//
// Goal: at most 2 times the reference. Counters: us (the switch) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 2), writes
// (visibility writes per switch).

#include "SpindraDirixS4MK2/SpindraDirixS4MK2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OV;

constexpr int kRounds = 31;
constexpr int kCallsPerRound = 20;
constexpr double kGoal = 2.0;
const QWL::Size kPaneSize{1000, 800};

void BM_SectionSwitchWithLayout(benchmark::State& state) {
    QWL::Testing::LibraryScope library;
    library.mainSheet().loadText("@import url(\"SpindraDirixS4MK2.txt\");\n");
    SpindraDirixS4MK2ModelBase model;
    auto picture = std::make_shared<SpindraDirixS4MK2Widget>(model);
    QWL::Pane pane;
    pane.setSize(kPaneSize.width, kPaneSize.height);
    pane.setRootWidget(picture, "SpindraDirixS4MK2Panel");
    GP::Region dirty;
    pane.update(dirty);

    // The reference: the same boxes as plain buttons in a free-positioned bar, and one menu-like widget.
    auto root = std::make_shared<QWL::Bar>();
    root->initBar(QWL::kDirectionTopToBottom, nullptr);
    auto panel = std::make_shared<QWL::Bar>();
    panel->initBar(QWL::kDirectionTopToBottom, nullptr);
    panel->setSize(picture->getMainPanel()->getSize());
    panel->setFreePosition(true);
    root->addChild(panel, "MainPanel");
    std::vector<std::pair<std::shared_ptr<QWL::Button>, std::uint32_t>> plain;
    const QWL::Rect origin = picture->getMainPanel()->getAbsoluteRect();
    for (const auto& [name, widget] : picture->widgetMap[0][8]) {
        auto button = std::make_shared<QWL::Button>();
        const QWL::Rect r = widget->getAbsoluteRect();
        button->setPosition({r.left - origin.left, r.top - origin.top});
        button->setSize({r.right - r.left, r.bottom - r.top});
        button->setFreePosition(true);
        panel->addChild(button, "Button");
        std::uint32_t section = 0;
        for (std::uint32_t s = 1; s < 3; ++s)
            for (const auto& [group, widgets] : picture->widgetMap[s])
                if (widgets.contains(name))
                    section = s;
        plain.emplace_back(std::move(button), section);
    }
    auto menu = std::make_shared<QWL::Bar>();
    menu->initBar(QWL::kDirectionTopToBottom, nullptr);
    panel->addChild(menu, "Menu");
    QWL::Pane referencePane;
    referencePane.setSize(kPaneSize.width, kPaneSize.height);
    referencePane.setRootWidget(root, "Reference");
    referencePane.update(dirty);

    std::size_t writes = 0;
    for (std::uint32_t s = 0; s < 3; ++s)
        for (const auto& [group, widgets] : picture->widgetMap[s])
            writes += widgets.size();

    std::uint32_t shown = 1;
    const auto measured = [&] {
        shown = shown == 1 ? 2 : 1;
        picture->selectSection(shown, false, false, false);
        pane.update(dirty);
    };
    std::uint32_t referenceShown = 1;
    const auto reference = [&] {
        referenceShown = referenceShown == 1 ? 2 : 1;
        menu->setActive(false);
        menu->restyle();
        root->setProperty(WidgetPropertyNames::section, "S" + std::to_string(referenceShown + 1));
        root->invalidate();
        root->requestLayout();
        // Section 0's filing holds every button; the others their own section's.
        for (const auto& [button, section] : plain) {
            button->setVisible(referenceShown == 0);
            button->setEnabled(referenceShown == 0);
        }
        for (const auto& [button, section] : plain)
            if (section != 0) {
                button->setVisible(section == referenceShown);
                button->setEnabled(section == referenceShown);
            }
        if (referenceShown != 1) {
            menu->setProperty(WidgetPropertyNames::section, "S3");
            menu->setActive(true);
        }
        referencePane.update(dirty);
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["writes"] = static_cast<double>(writes);
    referencePane.setRootWidget(nullptr, "Reference");
    pane.setRootWidget(nullptr, "SpindraDirixS4MK2Panel");
}
BENCHMARK(BM_SectionSwitchWithLayout)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
