// The editor's look on every change of sheet: the editor started headless in this process (settings, runtime and
// pipe folders of its own; no hardware service), then, per iteration, every editor sheet read and parsed again
// (DefaultStyles.txt with the popup menus' and the design tool's sheets it imports, and the family sheets of the
// pictures shown so far) and the main window's computed styles built anew by a layout pass over its whole tree,
// which is style-dirty after the reload.
//
// Goal: at most a quarter of one 40 ms tick of the editor. Counters: ms (one reload and restyle), sheets_ms (of it the
// reading and parsing), widgets (in the window's tree), family_sheets (family sheets read, of those waiting until
// their picture shows), tick_percent and goal_met.

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryAppModule.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/GP/Region.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/Widget.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/UIA/AppModule.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

constexpr double kTickMilliseconds = 40.0;
constexpr double kGoalTicks = 0.25;

// The editor in this process on the headless window system, as its tests start it.
class HeadlessEditor {
public:
    HeadlessEditor() {
        for (const char* sub : {"settings", "run", "state", "config", "home", "pipes"})
            std::filesystem::create_directories(m_root.path() / sub);
        std::filesystem::permissions(m_root.path() / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        m_environment.set("OV_SETTINGS_DIR", (m_root.path() / "settings").string())
            .set("XDG_RUNTIME_DIR", (m_root.path() / "run").string())
            .set("XDG_STATE_HOME", (m_root.path() / "state").string())
            .set("XDG_DATA_HOME", (m_root.path() / "state").string())
            .set("XDG_CONFIG_HOME", (m_root.path() / "config").string())
            .set("HOME", (m_root.path() / "home").string())
            .set("OV_PIPE_DIR", (m_root.path() / "pipes").string())
            .set("OV_WINDOW_SYSTEM", "headless")
            .set("OV_MESSAGEBOX", "stderr")
            .set("DISPLAY", "");
        // No service is started for the editor, and the start waits for no device behind a splash.
        OV::GP::setRegistryRoot("Assignery");
        OV::GP::registrySetString("HardwareServiceProgram", "/bin/true", OV::GP::kRegistryScopeUser);
        OV::GP::registrySetBool("StartupSplashScreen", false, OV::GP::kRegistryScopeUser);
        OV::GP::shutdownRegistry();
        m_started = OV::UIA::startApplicationModule();
    }
    ~HeadlessEditor() {
        if (m_started) {
            OV::getAssigneryApp()->requestQuit();
            OV::UIA::runRegisteredApplication();
        }
        OV::UIA::shutdownApplicationModule();
    }
    HeadlessEditor(const HeadlessEditor&) = delete;
    HeadlessEditor& operator=(const HeadlessEditor&) = delete;

    OV::AssigneryWindow* window() const { return m_started ? OV::getAssigneryApp()->mainWindow() : nullptr; }

private:
    OV::TestSupport::ScratchFolder m_root{OV::TestSupport::temporaryFolder(), "ov-sheets-bench"};
    OV::TestSupport::ScopedEnvironment m_environment;
    OV::AssigneryAppModule m_module;
    bool m_started = false;
};

int countWidgets(const OV::QWL::Widget& widget) {
    int count = 1;
    for (const auto& child : widget.getChildren())
        count += countWidgets(*child);
    return count;
}

void BM_EditorSheetsAndMainWindowStyles(benchmark::State& state) {
    HeadlessEditor editor;
    OV::AssigneryWindow* window = editor.window();
    if (window == nullptr) {
        state.SkipWithError("the editor did not start");
        return;
    }
    OV::GP::Region settled;
    window->update(settled);
    double reading = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window->reloadStyles();
        const auto read = std::chrono::steady_clock::now();
        OV::GP::Region dirty;
        window->update(dirty);
        reading += std::chrono::duration<double, std::milli>(read - start).count();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double ms = total / double(state.iterations());
    state.counters["ms"] = ms;
    state.counters["sheets_ms"] = reading / double(state.iterations());
    state.counters["widgets"] = countWidgets(*window->getRootWidget());
    const OV::QWL::StyleSheet& sheet = OV::QWL::ManagerContainer::instance()->styleSheets().mainSheet();
    state.counters["family_sheets"] = double(sheet.deferredImports(true).size());
    state.counters["tick_percent"] = 100.0 * ms / kTickMilliseconds;
    state.counters["goal_met"] = ms <= kGoalTicks * kTickMilliseconds ? 1 : 0;
}
BENCHMARK(BM_EditorSheetsAndMainWindowStyles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
