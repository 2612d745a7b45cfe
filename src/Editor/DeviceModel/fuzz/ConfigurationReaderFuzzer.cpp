// Configuration reader fuzz target: any bytes as the editor's configuration file, read into the 38 editor
// controllers. Nothing crashes and no input costs more than its limits allow (libFuzzer's memory limit sees it); a
// file that was read saves again, and what it saves is read back: a save never writes what its own reader refuses.
// The world (settings, program data, pipe folder) is a private folder of the process, made once.

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/Registry.h"

#include "platform/process/ProcessIds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace OV;

class NoService final : public IHardwareServiceProbe {
public:
    bool isHardwareServiceRunning() override { return false; }
};

class NoEvents final : public IAsynchronousEventListener {
public:
    void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent>) override {}
};

std::filesystem::path makeWorld() {
    const char* temporary = std::getenv("TMPDIR");
    const std::filesystem::path root =
        std::filesystem::path(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") /
        ("ov-configuration-fuzz-" + std::to_string(OV::Platform::currentProcessId()));
    for (const char* sub : {"common", "home", "documents", "config", "state", "settings", "programdata", "pipes"})
        std::filesystem::create_directories(root / sub);
    const auto set = [&](const char* name, const char* sub) { ::setenv(name, (root / sub).c_str(), 1); };
    set("OV_COMMONFILES_DIR", "common");
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_STATE_HOME", "state");
    set("XDG_DATA_HOME", "state");
    set("OV_SETTINGS_DIR", "settings");
    set("OV_PROGRAMDATA_DIR", "programdata");
    set("OV_PIPE_DIR", "pipes");
    ::setenv("OV_MESSAGEBOX", "stderr", 1);
    GP::setRegistryRoot("Assignery");
    // A silent main port must not start a service.
    GP::registrySetString("HardwareServiceProgram", "/bin/true", GP::kRegistryScopeUser);
    GP::initFileTypes();
    GP::FileTypeRegistrationToken fileTypes = GP::beginFileTypeRegistration();
    registerEditorFileTypes();
    GP::commitFileTypeRegistration(fileTypes);
    return root;
}

// The manager lives for the whole run (a fuzzing process ends without tearing it down).
struct World {
    std::filesystem::path root = makeWorld();
    NoEvents events;
    ControllerManager* manager = [this] {
        auto* created = new ControllerManager(std::make_unique<NoService>());
        created->createFamilyControllers();
        created->attachModels(&events);
        return created;
    }();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    const std::filesystem::path input = world->root / "input.qcc";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (world->manager->loadConfiguration(input) != ConfigurationReadResult::Read)
        return 0;
    const std::filesystem::path saved = world->root / "saved.qcc";
    std::string refusal;
    if (world->manager->writeConfiguration(saved, &refusal) != ConfigurationWriteResult::Written)
        __builtin_trap(); // what was read can be saved
    if (world->manager->loadConfiguration(saved) != ConfigurationReadResult::Read)
        __builtin_trap(); // and what was saved is read back
    return 0;
}
