#pragma once

// The editor's automation vocabulary: the 66 keywords through which a test robot drives the application, its
// configuration, the hardware service, the window, the devices, and the selected device's templates, page sets and
// assignments. registerAutomationKeywords puts them on the automation server once, while the application starts
// with automation enabled. Every handler runs on the UI thread (inside the server's poll), reads the application,
// the controller manager and the selected model afresh, traces its description under "AX.Automation" and answers
// text, a list of texts or a struct of texts. A keyword that needs the selected device while none is selected (the
// manager forgets it while the hardware service is down) answers FAIL "No device selected".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::robot {
class RobotServer;
}

namespace OV::QHL2 {
class MapHandler;
}

namespace OV {

class IModel;

// Registers every keyword on the server, in table order; the server refuses a second registration of a name.
void registerAutomationKeywords(ov::robot::RobotServer& server);

// "name,description" per keyword, in registration order.
std::vector<std::string> listAutomationKeywords();

// The number of one group (1 major, 2 minor, 3 micro) of a version text, as decimal text: groups are runs of digits
// split by other characters, the walk ends at the fourth group, a group without digits is 0. No text (the version
// could not be read) gives the empty text.
std::string versionComponentText(std::optional<std::string_view> version, int group);
std::string appVersionMajor();
std::string appVersionMinor();
std::string appVersionMicro();

// The display names of the controllers that have a model, in the manager's order.
std::vector<std::string> supportedDeviceNames();

// "knob", "pedal", "button", "footswitch", "wheel", "pad-trigger", "pad-pressure", "led", "touchstrip"; any other
// kind "<undefined>".
std::string controlKindName(int32_t kind);

// One control event of the selected device for the control with this name, handed synchronously to its model's map
// handler as the device's event message would be (generateHardwareEvent below).
void generateHardwareEvent(const std::string& controlName, float value);
// The same for one model: nothing when it does not hold the device's focus, has no assignment of that name, or the
// assignment is an LED's or unset.
void generateHardwareEvent(IModel& model, const std::string& controlName, float value);
// The pad branch: a pad event of kind 4 (pressure) with the value, or of kind 1 (struck, above 0.00001) or 3.
void sendGeneratedPadEvent(QHL2::MapHandler& handler, uint32_t controlId, float value, bool pressure);

} // namespace OV
