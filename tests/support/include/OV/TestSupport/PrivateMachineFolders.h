#pragma once

// Every folder a program of the suite reads or writes outside its build, moved into one private scratch folder for
// the life of the object: home, the XDG folders, the settings store, program data, public documents, the installed
// common and program files, the pipe folder and the temporary folder. The benchmarks run inside one, so that a run
// (as root too) leaves the machine's settings, program data and the invoking user's home as it found them, and
// measures no file an earlier run or an installed suite left there. The folder and everything in it is removed at
// the end, and the variables get their old values back.

#include "OV/TestSupport/FolderTestSupport.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace OV::TestSupport {

struct PrivateFolderVariable {
    std::string_view name;
    std::string_view folder; // below the private root
};

// Each environment variable that names a folder the suite uses; tests check that the code reads no other.
inline constexpr std::array kPrivateFolderVariables{
    PrivateFolderVariable{"HOME", "home"},
    PrivateFolderVariable{"XDG_CONFIG_HOME", "home/.config"},
    PrivateFolderVariable{"XDG_DATA_HOME", "home/.local/share"},
    PrivateFolderVariable{"XDG_STATE_HOME", "home/.local/state"},
    PrivateFolderVariable{"XDG_CACHE_HOME", "home/.cache"},
    PrivateFolderVariable{"XDG_RUNTIME_DIR", "run"},
    PrivateFolderVariable{"TMPDIR", "tmp"},
    PrivateFolderVariable{"OV_SETTINGS_DIR", "settings"},
    PrivateFolderVariable{"OV_MACHINE_SETTINGS_DIR", "machinesettings"},
    PrivateFolderVariable{"OV_PROGRAMDATA_DIR", "programdata"},
    PrivateFolderVariable{"OV_PUBLIC_DOCUMENTS_DIR", "programdata/public"},
    PrivateFolderVariable{"OV_COMMONFILES_DIR", "common"},
    PrivateFolderVariable{"OV_PROGRAMFILES_DIR", "programfiles"},
    PrivateFolderVariable{"OV_PIPE_DIR", "pipes"},
};

class PrivateMachineFolders {
public:
    PrivateMachineFolders() : m_root(temporaryFolder(), "ov-private") {
        for (const auto& variable : kPrivateFolderVariables) {
            const std::filesystem::path folder = m_root / std::filesystem::path(variable.folder);
            std::filesystem::create_directories(folder);
            // The runtime and pipe folders must be the user's alone.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            m_environment.set(std::string(variable.name), folder.string());
        }
    }
    const std::filesystem::path& root() const { return m_root.path(); }

private:
    ScratchFolder m_root;            // removed last
    ScopedEnvironment m_environment; // restored first
};

} // namespace OV::TestSupport
