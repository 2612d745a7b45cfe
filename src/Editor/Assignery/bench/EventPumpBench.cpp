// One tick's drain of the editor's event pump: 1024 mixed device events of four family models (half of them device
// properties over 16 keys, the rest connection, focus, page, template, touch, MIDI, touch-sensor and assignment
// events) pushed onto the job stack and handled by processJobs, newest first, with the property flush at its end;
// beside the same records handed to dispatchJob from a vector in posting order and flushed, timed here in the same
// run and the same way. Without a controller manager or usage statistics, so that the pump itself is measured.
//
// Goal: at most 1.5 times the reference. Counters: us (one drain), reference_us (medians of kRounds rounds, taken
// alternately), ratio and goal_met (1 when ratio <= 1.5).

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/MainWindowContent.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/Models/Spindra.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 41;
constexpr double kGoal = 1.5;
constexpr std::size_t kModels = 4;
constexpr uint32_t kPropertyKeys = 16;

using Microseconds = std::chrono::duration<double, std::micro>;

class BenchModel : public OV::IModelWithControllerAndMap<OV::Model, OV::QHL2::Spindra::DirixZ1::Controller,
                                                         OV::QHL2::Spindra::DirixZ1::MapHandler, 1> {
public:
    BenchModel() : IModelWithControllerAndMap(24, 0) {}
    std::string getDisplayName() const override { return "Bench Family"; }
};

// The application with a window content that does nothing, so that the flush runs as with a main window.
class BenchApp : public OV::AssigneryApp {
protected:
    OV::MainWindowContent* mainWindowContent() const override { return &m_content; }

private:
    mutable OV::MainWindowContent m_content;
};

std::vector<OV::AssigneryApp::Job> mixedJobs(const std::vector<std::unique_ptr<BenchModel>>& models) {
    std::vector<OV::AssigneryApp::Job> jobs;
    for (uint32_t i = 0; i < OV::AssigneryApp::kJobCapacity; ++i) {
        OV::Model* model = models[i % kModels].get();
        if (i % 2 == 0) {
            OV::PropertyRecord property{};
            property.key = (i / 2) % kPropertyKeys;
            property.value = i;
            property.type = 1;
            jobs.push_back(std::make_shared<OV::PropertyChangeEvent>(model, property));
            continue;
        }
        switch ((i / 2) % 8) {
        case 0:
            jobs.push_back(std::make_shared<OV::DeviceChangeEvent>(model, true));
            break;
        case 1:
            jobs.push_back(std::make_shared<OV::FocusChangeEvent>(model, (i / 2) % 3 != 0));
            break;
        case 2:
            jobs.push_back(std::make_shared<OV::PageChangeEvent>(model, 0));
            break;
        case 3:
            jobs.push_back(std::make_shared<OV::TemplateChangeEvent>(model));
            break;
        case 4:
            jobs.push_back(std::make_shared<OV::ControlTouchedEvent>(model, i));
            break;
        case 5:
            jobs.push_back(std::make_shared<OV::MidiActivityEvent>(model, i & 0x7F, 0));
            break;
        case 6:
            jobs.push_back(std::make_shared<OV::AnyCapacitiveTouchChangeEvent>(model, true));
            break;
        default:
            jobs.push_back(std::make_shared<OV::AssignmentChangeEvent>(model));
            break;
        }
    }
    return jobs;
}

void BM_OneDrainOf1024MixedJobs(benchmark::State& state) {
    BenchApp app;
    // A touch selects nothing: the controls of the bench family are not the point.
    app.selectByHardware = false;
    std::vector<std::unique_ptr<BenchModel>> models;
    for (std::size_t i = 0; i < kModels; ++i) {
        models.push_back(std::make_unique<BenchModel>());
        models.back()->controllerGroup = 0;
    }
    const std::vector<OV::AssigneryApp::Job> jobs = mixedJobs(models);

    std::vector<double> drains;
    std::vector<double> references;
    for (auto _ : state) {
        drains.clear();
        references.clear();
        for (int round = 0; round < kRounds; ++round) {
            for (const auto& job : jobs)
                app.onAsynchronousEvent(job);
            auto start = std::chrono::steady_clock::now();
            app.processJobs();
            drains.push_back(Microseconds(std::chrono::steady_clock::now() - start).count());

            start = std::chrono::steady_clock::now();
            for (const auto& job : jobs)
                app.dispatchJob(job);
            app.flushPendingDeviceProperties();
            references.push_back(Microseconds(std::chrono::steady_clock::now() - start).count());
        }
    }
    const double drain = OV::TestSupport::medianOf(drains);
    const double reference = OV::TestSupport::medianOf(references);
    state.counters["us"] = drain;
    state.counters["reference_us"] = reference;
    state.counters["ratio"] = drain / reference;
    state.counters["goal_met"] = drain / reference <= kGoal ? 1 : 0;
    app.cancelJobs();
}
BENCHMARK(BM_OneDrainOf1024MixedJobs)->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace
