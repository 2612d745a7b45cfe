// The controller manager's two heavy operations beside the work they cannot avoid, timed in the same run:
// - the attach of every model of the 38 editor controllers (attachModels, then each family built), with factory
//   templates installed for every family and each model's own template collection saved before, beside the same
//   instances' map handlers loading their templates alone;
// - loadConfiguration of a file written from the 38 controllers, beside pugixml parsing the same file and the
//   handlers reading their elements alone.
//
// Goals: attaching costs at most 1.5 times the handlers' loading; reading the configuration at most 1.3 times the
// parse and the handlers' reading. Counters: ms (the manager's median), reference_ms (the reference's median),
// times_reference (their ratio) and goal_met, over kRounds rounds taken alternately.

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr double kAttachGoal = 1.5;
constexpr double kLoadGoal = 1.3;

using Milliseconds = std::chrono::duration<double, std::milli>;

class NeverRunning : public OV::IHardwareServiceProbe {
public:
    bool isHardwareServiceRunning() override { return false; }
};

class QuietListener : public OV::IAsynchronousEventListener {
public:
    void onAsynchronousEvent(std::shared_ptr<OV::AsynchronousEvent>) override {}
};

// A private editor world: folders, settings, file types, and three factory templates per family.
class BenchWorld {
public:
    BenchWorld() {
        for (const char* sub : {"common", "home", "config", "state", "settings", "programdata", "pipes"})
            std::filesystem::create_directories(m_root / sub);
        m_environment.set("OV_COMMONFILES_DIR", (m_root / "common").string())
            .set("HOME", (m_root / "home").string())
            .set("XDG_CONFIG_HOME", (m_root / "config").string())
            .set("XDG_STATE_HOME", (m_root / "state").string())
            .set("XDG_DATA_HOME", (m_root / "state").string())
            .set("OV_SETTINGS_DIR", (m_root / "settings").string())
            .set("OV_PROGRAMDATA_DIR", (m_root / "programdata").string())
            .set("OV_PIPE_DIR", (m_root / "pipes").string());
        OV::GP::setRegistryRoot("Assignery");
        OV::GP::initFileTypes();
        m_fileTypes = OV::GP::beginFileTypeRegistration();
        OV::registerEditorFileTypes();
        OV::GP::commitFileTypeRegistration(m_fileTypes);
        const auto templates = OV::GP::knownFolderCommonProgramFiles() / "Assignery" / "Templates";
        std::filesystem::create_directories(templates);
        for (uint32_t row = 0; row <= OV::kLastTemplateFileTypeRow; ++row) {
            const OV::EditorFileTypeRow* fields = OV::editorFileTypeRow(row);
            if (fields == nullptr || !fields->registeredAtStart)
                continue;
            for (const char* name : {"Factory A", "Factory B", "Factory C"})
                std::ofstream(templates / (std::string(name) + "." + fields->extension)) << "<x/>";
        }
    }
    ~BenchWorld() {
        OV::unregisterEditorFileTypes();
        OV::GP::rollbackFileTypeRegistration(m_fileTypes);
        OV::GP::shutdownRegistry();
    }
    const std::filesystem::path& root() const { return m_root.path(); }

private:
    OV::TestSupport::ScratchFolder m_root{OV::TestSupport::temporaryFolder(), "ovmanagerbench"};
    OV::TestSupport::ScopedEnvironment m_environment;
    OV::GP::FileTypeRegistrationToken m_fileTypes;
};

std::unique_ptr<OV::ControllerManager> makeManager() {
    auto manager = std::make_unique<OV::ControllerManager>(std::make_unique<NeverRunning>());
    manager->createFamilyControllers();
    return manager;
}

// Attaches the list and builds every family's model, which the list builds only when a family is first needed: the
// work the editor does once every family was asked for.
void attachEveryModel(OV::ControllerManager& manager, OV::IAsynchronousEventListener& listener) {
    manager.attachModels(&listener);
    for (size_t i = 0; i < manager.getControllerCount(); ++i)
        manager.getController(i)->getModel();
}

template <class F> double timed(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double manager, double reference, double goal) {
    const double ratio = manager / reference;
    state.counters["ms"] = manager;
    state.counters["reference_ms"] = reference;
    state.counters["times_reference"] = ratio;
    state.counters["goal_met"] = ratio <= goal ? 1.0 : 0.0;
}

void BM_AttachModels(benchmark::State& state) {
    BenchWorld world;
    QuietListener listener;
    // The first attach writes every model's template collection when the manager goes: later rounds load them.
    attachEveryModel(*makeManager(), listener);
    std::vector<double> attaching, loading;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto manager = makeManager();
            attaching.push_back(timed([&] { attachEveryModel(*manager, listener); }));
            loading.push_back(timed([&] {
                for (size_t i = 0; i < manager->getControllerCount(); ++i)
                    manager->getController(i)->getModel()->getMapHandler().loadTemplates();
            }));
        }
    }
    report(state, OV::TestSupport::medianOf(attaching), OV::TestSupport::medianOf(loading), kAttachGoal);
}
BENCHMARK(BM_AttachModels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadConfiguration(benchmark::State& state) {
    BenchWorld world;
    QuietListener listener;
    auto manager = makeManager();
    manager->attachModels(&listener);
    const std::filesystem::path file = world.root() / "Configuration.qcc";
    if (!manager->saveConfiguration(file)) {
        state.SkipWithError("the configuration could not be written");
        return;
    }
    std::vector<double> loading, reference;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            loading.push_back(timed([&] { manager->loadConfiguration(file); }));
            reference.push_back(timed([&] {
                pugi::xml_document document;
                document.load_file(file.c_str(), pugi::parse_full);
                size_t i = 0;
                for (const pugi::xml_node element : document.document_element().children("controller"))
                    OV::QHL2::readTemplatesXml(manager->getController(i++)->getModel()->getMapHandler(), element,
                                               false);
            }));
        }
    }
    report(state, OV::TestSupport::medianOf(loading), OV::TestSupport::medianOf(reference), kLoadGoal);
}
BENCHMARK(BM_LoadConfiguration)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
