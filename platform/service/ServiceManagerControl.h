#pragma once

// The service manager as an installer sees it: reloading unit files, enabling, starting and stopping a unit and
// asking for its state. Every operation answers success or the error.

#include "OV/GP/Expected.h"

#include <memory>
#include <string>
#include <vector>

namespace OV::Platform {

enum class UnitActiveState { Inactive, Activating, Active, Deactivating, Failed, Unknown };

class ServiceManagerControl {
public:
    virtual ~ServiceManagerControl() = default;
    // Reads the unit files again.
    virtual GP::Status reload() = 0;
    // Makes the unit start at boot, or no longer.
    virtual GP::Status enable(const std::string& unit) = 0;
    virtual GP::Status disable(const std::string& unit) = 0;
    virtual GP::Status start(const std::string& unit) = 0;
    // Asks the unit to stop and returns without waiting for it.
    virtual GP::Status stop(const std::string& unit) = 0;
    virtual GP::Expected<UnitActiveState> activeState(const std::string& unit) = 0;
};

// systemd, asked through its systemctl program. A command that ends with a non-zero status fails with EIO.
class SystemctlControl : public ServiceManagerControl {
public:
    explicit SystemctlControl(std::string program = "/usr/bin/systemctl") : m_program(std::move(program)) {}
    GP::Status reload() override;
    GP::Status enable(const std::string& unit) override;
    GP::Status disable(const std::string& unit) override;
    GP::Status start(const std::string& unit) override;
    GP::Status stop(const std::string& unit) override;
    GP::Expected<UnitActiveState> activeState(const std::string& unit) override;

private:
    GP::Status run(const std::vector<std::string>& arguments);
    std::string m_program;
};

// A unit folder that no running service manager reads: its units take effect when a manager loads the folder, so
// reloading, enabling, starting and stopping have nothing to do and every unit is inactive.
class UnmanagedUnitFolder : public ServiceManagerControl {
public:
    GP::Status reload() override { return {}; }
    GP::Status enable(const std::string&) override { return {}; }
    GP::Status disable(const std::string&) override { return {}; }
    GP::Status start(const std::string&) override { return {}; }
    GP::Status stop(const std::string&) override { return {}; }
    GP::Expected<UnitActiveState> activeState(const std::string&) override { return UnitActiveState::Inactive; }
};

// systemd when it runs and the folder is its system unit folder; otherwise the unmanaged folder.
std::unique_ptr<ServiceManagerControl> serviceManagerFor(const std::string& unitFolder);

// The state word systemd shows for a unit ("active", "deactivating", ...).
UnitActiveState parseActiveState(const std::string& word);

struct ProgramOutput {
    int exitStatus = 0; // 128 plus the signal's number for a program ended by a signal
    std::string output;
};

// Runs the program with the arguments (without a shell), collects what it writes to standard output (at most
// 64 KiB) and waits for it. Answers its exit status and output, or the error when it could not be run.
GP::Expected<ProgramOutput> runProgramForOutput(const std::string& path, const std::vector<std::string>& arguments);

} // namespace OV::Platform
