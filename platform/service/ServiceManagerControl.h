#pragma once

// The service manager as an installer sees it: reloading unit files, enabling, starting and stopping a unit and
// asking for its state. Every operation answers 0 or an error number.

#include <memory>
#include <string>
#include <vector>

namespace OV::Platform {

enum class UnitActiveState { Inactive, Activating, Active, Deactivating, Failed, Unknown };

class ServiceManagerControl {
public:
    virtual ~ServiceManagerControl() = default;
    // Reads the unit files again.
    virtual int reload() = 0;
    // Makes the unit start at boot, or no longer.
    virtual int enable(const std::string& unit) = 0;
    virtual int disable(const std::string& unit) = 0;
    virtual int start(const std::string& unit) = 0;
    // Asks the unit to stop and returns without waiting for it.
    virtual int stop(const std::string& unit) = 0;
    virtual int activeState(const std::string& unit, UnitActiveState& state) = 0;
};

// systemd, asked through its systemctl program. A command that ends with a non-zero status answers EIO.
class SystemctlControl : public ServiceManagerControl {
public:
    explicit SystemctlControl(std::string program = "/usr/bin/systemctl") : m_program(std::move(program)) {}
    int reload() override;
    int enable(const std::string& unit) override;
    int disable(const std::string& unit) override;
    int start(const std::string& unit) override;
    int stop(const std::string& unit) override;
    int activeState(const std::string& unit, UnitActiveState& state) override;

private:
    int run(const std::vector<std::string>& arguments);
    std::string m_program;
};

// A unit folder that no running service manager reads: its units take effect when a manager loads the folder, so
// reloading, enabling, starting and stopping have nothing to do and every unit is inactive.
class UnmanagedUnitFolder : public ServiceManagerControl {
public:
    int reload() override { return 0; }
    int enable(const std::string&) override { return 0; }
    int disable(const std::string&) override { return 0; }
    int start(const std::string&) override { return 0; }
    int stop(const std::string&) override { return 0; }
    int activeState(const std::string&, UnitActiveState& state) override {
        state = UnitActiveState::Inactive;
        return 0;
    }
};

// systemd when it runs and the folder is its system unit folder; otherwise the unmanaged folder.
std::unique_ptr<ServiceManagerControl> serviceManagerFor(const std::string& unitFolder);

// The state word systemd shows for a unit ("active", "deactivating", ...).
UnitActiveState parseActiveState(const std::string& word);

// Runs the program with the arguments (without a shell), collects what it writes to standard output (at most
// 64 KiB) and waits for it. Answers 0 with its exit status, or the error number when it could not be run.
int runProgramForOutput(const std::string& path, const std::vector<std::string>& arguments, std::string& output,
                        int& exitStatus);

} // namespace OV::Platform
