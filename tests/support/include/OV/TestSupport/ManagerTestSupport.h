/*
 * Building a world first lays out a scratch folder tree and points the environment into it, then
 * sets up the settings registry and file types; destruction takes these down in the opposite
 * order. Registry and file types are reached through free functions, not through the object, so
 * the world must exist before a manager is made and outlive it. The manager owns its probe, while
 * the test steers and watches that probe through a shared state.
 */
#pragma once

// What the controller-manager tests share: a private world for the editor (pipe folder, common files, documents,
// settings, message boxes on standard error, the editor's file types registered), a hardware-service probe whose
// answer the test sets, and small file helpers.

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace OV::EditorTesting {

class FakeServiceProbe : public IHardwareServiceProbe {
public:
    // Held jointly by test and probe, so the test can still change the answer after the probe has
    // moved into a manager. Atomic, so polls may come from another thread.
    struct State {
        std::atomic<bool> running{false};
        std::atomic<int> polls{0};
    };
    explicit FakeServiceProbe(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    bool isHardwareServiceRunning() override {
        // Counted before the answer is read: a test that sees the count rise may still influence
        // that same poll.
        ++m_state->polls;
        return m_state->running.load();
    }

private:
    std::shared_ptr<State> m_state;
};

class EditorWorld {
public:
    EditorWorld() {
        for (const char* sub : {"common", "home", "documents", "config", "state", "settings", "programdata"})
            std::filesystem::create_directories(m_root / sub);
        // With the root at /tmp/w this writes XDG_DOCUMENTS_DIR="/tmp/w/documents". The temporary
        // stream closes at the end of the statement, so the file is complete before any lookup.
        std::ofstream(m_root / "config" / "user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"" << (m_root / "documents").string() << "\"\n";
        m_environment.set("OV_COMMONFILES_DIR", (m_root / "common").string())
            .set("HOME", (m_root / "home").string())
            .set("XDG_CONFIG_HOME", (m_root / "config").string())
            .set("XDG_STATE_HOME", (m_root / "state").string())
            .set("XDG_DATA_HOME", (m_root / "state").string())
            .set("OV_SETTINGS_DIR", (m_root / "settings").string())
            .set("OV_PROGRAMDATA_DIR", (m_root / "programdata").string())
            .set("OV_MESSAGEBOX", "stderr");
        GP::setRegistryRoot("Assignery");
        // A silent main port must not start a service.
        GP::registrySetString("HardwareServiceProgram", "/bin/true", GP::kRegistryScopeUser);
        GP::initFileTypes();
        m_fileTypes = GP::beginFileTypeRegistration();
        registerEditorFileTypes();
        GP::commitFileTypeRegistration(m_fileTypes);
    }
    // The body runs before the members go, so folders and variables are still in place during this
    // teardown.
    ~EditorWorld() {
        unregisterEditorFileTypes();
        GP::rollbackFileTypeRegistration(m_fileTypes);
        GP::shutdownRegistry();
    }
    // A copy would run the teardown twice with one token.
    EditorWorld(const EditorWorld&) = delete;
    EditorWorld& operator=(const EditorWorld&) = delete;

    const std::filesystem::path& root() const { return m_root.path(); }
    std::string pipeFolder() const { return m_pipes.path(); }
    std::filesystem::path templatesFolder() const {
        return GP::knownFolderCommonProgramFiles() / "Assignery" / "Templates";
    }
    std::filesystem::path historyFolder() const { return GP::knownFolderDocuments() / "Assignery" / "Content History"; }

    static void writeFile(const std::filesystem::path& file, const std::string& content) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    // A missing file reads as an empty string.
    static std::string readFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string setting(const std::string& name) {
        std::string value;
        // Looks in the user scope only; a stored empty string stays distinct from a missing value.
        if (!GP::registryGetStringOr(name.c_str(), "<none>", value, GP::kRegistryScopeUser))
            return "<none>";
        return value;
    }

private:
    QHL2::IPCTesting::PipeFolderScope m_pipes;
    TestSupport::ScratchFolder m_root{TestSupport::temporaryFolder(), "ovmanager"};
    // Declared after the root, so the variables are restored before the folder is removed.
    TestSupport::ScopedEnvironment m_environment;
    GP::FileTypeRegistrationToken m_fileTypes;
};

// A manager over a probe the test answers for.
inline std::unique_ptr<ControllerManager> makeManager(std::shared_ptr<FakeServiceProbe::State> state) {
    return std::make_unique<ControllerManager>(std::make_unique<FakeServiceProbe>(std::move(state)));
}

} // namespace OV::EditorTesting
