// One layout pass of the template list: a list ten rows high over a Brakka Controller MK2 model holding the most
// templates a controller holds (128), beside the same list over a model holding 10, timed in the same run and the
// same way. The list makes widgets only for the rows it shows and fills them from the model on each pass, so the long
// list should cost about what the short one does.
//
// Goal: at most 1.2 times the reference. Counters: us (one pass of the long list), reference_us, times_reference and
// goal_met (1 when times_reference <= 1.2).

#include "OV/Assignery/TemplatesAndPages.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/GP/Region.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr double kGoal = 1.2;
constexpr int kRowHeight = 18;
constexpr int kShownRows = 10;

class NoService : public OV::IHardwareServiceProbe {
public:
    bool isHardwareServiceRunning() override { return false; }
};

class BenchController : public OV::IController {
public:
    explicit BenchController(std::uint64_t templates) {
        for (std::uint64_t n = m_model.getTemplateCount(); n < templates; ++n)
            m_model.addTemplate("Template " + std::to_string(n + 1));
        m_model.selectTemplate(0);
    }
    OV::Model* getModel() override { return &m_model; }
    std::string getDisplayName() const override { return m_model.getDisplayName(); }
    std::string getName() const override { return getDisplayName(); }
    std::shared_ptr<OV::ControllerWidget> createWidget() override { return nullptr; }
    std::weak_ptr<OV::ControllerWidget> getWidget() const override { return {}; }
    std::string getPanelName() const override { return "BenchPanel"; }
    std::shared_ptr<OV::PreferencePanel> createPreferencePanel() override { return nullptr; }
    void showCalibrationDialog(std::uint32_t) override {}
    void changeUnit(std::uint32_t) override {}
    void getCalibrationText(std::uint8_t, std::int32_t, std::string&) override {}
    void getJogCalibrationText(std::uint8_t, bool, std::string&) override {}
    bool hasHeaderAction() const override { return false; }
    bool isHeaderActionEnabled() const override { return false; }
    void runHeaderAction() override {}
    void setMainWindow(OV::IMainWindowServices*) override {}
    void setPictureMakers(const OV::DevicePictureMakers*) override {}

private:
    OV::BrakkaMK2ModelBase m_model;
};

// A pane holding the templates bar of one model, its list ten rows high.
class ListPane {
public:
    explicit ListPane(std::uint64_t templates) : m_manager(std::make_unique<NoService>()) {
        m_manager.addController(std::make_unique<BenchController>(templates));
        m_host = std::make_shared<OV::QWL::Bar>();
        m_host->initBar(OV::QWL::kDirectionTopToBottom, nullptr);
        m_lists = std::make_unique<OV::TemplatesAndPages>([this] { return &m_manager; }, *m_host,
                                                          OV::TemplatesAndPages::Hooks{});
        m_lists->buildTemplatesBar(*m_host);
        m_list = m_lists->getTemplateList();
        m_list->setMinimumSize({0, 0});
        m_lists->templatesBarWidgets().templatesPanel->setFlexChild(nullptr);
        m_list->setSize({300, kRowHeight * kShownRows});
        m_pane.setSize(300, 600);
        m_pane.setRootWidget(m_host, "MainWidget");
        layoutPass();
    }
    ~ListPane() { m_manager.shutdownModels(); }
    void layoutPass() {
        m_list->requestLayout();
        OV::GP::Region dirty;
        m_pane.update(dirty);
    }
    int shownRows() const { return m_list->getUsedRows(); }

private:
    OV::ControllerManager m_manager;
    std::shared_ptr<OV::QWL::Bar> m_host;
    std::unique_ptr<OV::TemplatesAndPages> m_lists;
    std::shared_ptr<OV::TemplateList> m_list;
    OV::QWL::Pane m_pane;
};

void BM_LayoutPassOfATenRowTemplateList(benchmark::State& state) {
    ListPane longList(OV::QHL2::kMaxTemplatesPerController);
    ListPane shortList(10);
    OV::TestSupport::compareToReference(
        state, kGoal, {41, 50}, [&] { longList.layoutPass(); }, [&] { shortList.layoutPass(); });
    state.counters["rows_shown"] = longList.shownRows();
    state.counters["reference_rows_shown"] = shortList.shownRows();
}

BENCHMARK(BM_LayoutPassOfATenRowTemplateList)->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace
