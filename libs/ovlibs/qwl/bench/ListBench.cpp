// The typed list's layout.
//
// BM_ListLayoutAfterScroll: one pane update of a 10,000-item list of buttons after a scroll by one row, against a
// 20-item list scrolled the same way, which shows the same rows. Goal: within 1.2 times the short list, since only
// the rows shown are bound. Medians of repeated runs in this process.

#include "BenchTree.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Vector.h"
#include "OV/QWL/WidgetLibrary.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;
using namespace OV::QWL;
using namespace OV::QWL::Bench;

constexpr int kListRuns = 301;
constexpr std::int32_t kListHeight = 300;

struct LibraryRun {
    LibraryRun() {
        GP::registerEmbeddedResources(); // the default font
        Init_QWL();
    }
    ~LibraryRun() { shutdownWidgetLibrary(); }
};

// A pane holding one list of buttons, each row bound to the text of its item.
struct ButtonList {
    explicit ButtonList(std::uint64_t items) : count(items) {
        pane.setSize(300, kListHeight);
        root = std::make_shared<Panel>();
        root->init(nullptr);
        pane.setRootWidget(root, "root");
        list = std::make_shared<Vector<Button>>();
        list->rowCount = [this] { return count; };
        list->rowCreated = [](Button& row) {
            row.autoSize = true;
            row.initTextPanel("", nullptr);
        };
        list->bindRow = [this](Button& row, std::uint64_t item) {
            row.setText("Item " + std::to_string(item));
            ++binds;
        };
        list->initVector(false, nullptr);
        list->setMinimumSize({0, 0});
        list->setSize({300, kListHeight});
        root->addChild(list, "list");
        update();
    }
    void update() {
        GP::Region dirty;
        pane.update(dirty);
    }
    // Scrolls one row down from the top, or back up, and lays the list out.
    double scrollAndLayOut() {
        ScrollbarExt& bar = list->getScrollbar();
        bar.setPosition(bar.getPosition() == 0 ? 1 : 0, true);
        return millisecondsOf([&] { update(); });
    }

    std::uint64_t count;
    std::uint64_t binds = 0;
    Pane pane;
    std::shared_ptr<Panel> root;
    std::shared_ptr<Vector<Button>> list;
};

void BM_ListLayoutAfterScroll(benchmark::State& state) {
    LibraryRun library;
    ButtonList longList(10000);
    ButtonList shortList(20);
    std::uint64_t runs = 0;
    longList.binds = 0;
    for (auto _ : state) {
        std::vector<double> longRuns, shortRuns;
        for (int run = 0; run < kListRuns; ++run) {
            longRuns.push_back(longList.scrollAndLayOut());
            shortRuns.push_back(shortList.scrollAndLayOut());
            ++runs;
        }
        reportAgainstReference(state, "long_list_ms", median(longRuns), "short_list_ms", median(shortRuns), 1.2);
    }
    state.counters["rows_shown"] = double(longList.list->getUsedRows());
    state.counters["binds_per_update"] = double(longList.binds) / double(runs);
}
BENCHMARK(BM_ListLayoutAfterScroll)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
