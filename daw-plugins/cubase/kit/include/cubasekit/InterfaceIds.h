/*
 * Gives each kit interface a compile-time 16-byte id, which queryInterface implementations compare
 * with the requested id to decide whether they offer that interface.
 */
#pragma once

// Every interface identifier of the remote-device kit, in one place.

#include "cubasekit/KitTypes.h"

namespace Steinberg::InterfaceIds {

inline constexpr TUID kRoot = makeTUID("kit.IRootIface..");
inline constexpr TUID kPluginBase = makeTUID("kit.IPluginBase.");
inline constexpr TUID kPluginFactory = makeTUID("kit.IPlugFactory");
// Spelled without the "o" so that the digit fits: makeTUID accepts exactly sixteen characters, and
// a longer or shorter text does not compile.
inline constexpr TUID kPluginFactory2 = makeTUID("kit.IPlugFactry2");
inline constexpr TUID kPluginFactory3 = makeTUID("kit.IPlugFactry3");
inline constexpr TUID kHWRemote = makeTUID("kit.IHWRemote...");
inline constexpr TUID kDetector = makeTUID("kit.IDetector...");
inline constexpr TUID kDetectorContext = makeTUID("kit.IDetectorCtx");
inline constexpr TUID kStringWidthQuery = makeTUID("kit.IStringWidth");
inline constexpr TUID kPortList = makeTUID("kit.IPortList...");
inline constexpr TUID kDeviceRegistry = makeTUID("kit.IDeviceRegst");
inline constexpr TUID kDevicePorts = makeTUID("kit.IDevicePorts");

} // namespace Steinberg::InterfaceIds
