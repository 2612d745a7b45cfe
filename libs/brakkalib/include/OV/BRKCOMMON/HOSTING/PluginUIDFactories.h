#pragma once

// The scanner's two plug-in id factories (kind 1 VST2, kind 2 VST3): id texts and descriptor category texts.

#include <functional>
#include <optional>
#include <string>

namespace OV::HOSTING {
class PluginUID;
class PluginDescriptor;
} // namespace OV::HOSTING

namespace OV::BRKCOMMON::HOSTING {

// The VST2 id as a signed decimal number ("%i"); std::bad_cast for another kind of id.
std::string vst2UidText(const OV::HOSTING::PluginUID& uid);
// The VST3 class id as 32 upper-case hexadecimal digits in COM GUID order; std::bad_cast for another kind of id.
std::string vst3UidText(const OV::HOSTING::PluginUID& uid);
// "INSTR" for an instrument, else "FX" for an effect, else nothing.
std::optional<std::reference_wrapper<const std::string>>
descriptorCategory(const OV::HOSTING::PluginDescriptor& descriptor);

// Registers both factories, VST2 first, once per process; later calls do nothing. Returns true.
bool registerPluginUIDFactories();

} // namespace OV::BRKCOMMON::HOSTING
