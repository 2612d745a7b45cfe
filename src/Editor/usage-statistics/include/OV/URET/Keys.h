#pragma once

// The vocabulary of the usage statistics: event names, property keys and the values some properties take. Only
// part of it is sent by this program; the rest names what other programs of the family report, so that every
// sender spells a name the same way.

namespace ov::uret::keys {

// Events.
inline constexpr const char* kApplicationStart = "Application start";
inline constexpr const char* kApplicationEnd = "Application end";
inline constexpr const char* kOptOut = "Opt out";
inline constexpr const char* kEditorOpen = "Editor open";
inline constexpr const char* kEditorClose = "Editor close";
inline constexpr const char* kContentLoad = "Content load";
inline constexpr const char* kContentSave = "Content save";
inline constexpr const char* kChunkLoad = "Chunk load";
inline constexpr const char* kChunkSave = "Chunk save";

// Common properties of every event.
inline constexpr const char* kTime = "time";
inline constexpr const char* kTimeSinceAppStart = "Time since app start (seconds)";
inline constexpr const char* kHashing = "Hashing";
inline constexpr const char* kDistinctId = "distinct_id";
inline constexpr const char* kNativeId = "URET native id";
inline constexpr const char* kMachineId = "URET machine id";
inline constexpr const char* kSessionId = "Session ID";
inline constexpr const char* kUretVersion = "URET version";
inline constexpr const char* kAppName = "App name";
inline constexpr const char* kAppVersionMajor = "App version major";
inline constexpr const char* kAppVersionMinor = "App version minor";
inline constexpr const char* kAppVersionMicro = "App version micro";
inline constexpr const char* kAppVersionBuild = "App version build";
inline constexpr const char* kAppFlavour = "App flavour";
inline constexpr const char* kOsName = "OS name";
inline constexpr const char* kOsVersionMajor = "OS version major";
inline constexpr const char* kOsVersionMinor = "OS version minor";
inline constexpr const char* kOsVersionMicro = "OS version micro";
inline constexpr const char* kOsVersionBuild = "OS version build";
inline constexpr const char* kDeviceType = "Device type";
inline constexpr const char* kModelIdentifier = "Model identifier";
inline constexpr const char* kOsArchitecture = "OS architecture";
inline constexpr const char* kAppArchitecture = "App architecture";
inline constexpr const char* kCpuName = "CPU name";
inline constexpr const char* kCpuSpeed = "CPU speed (MHz)";
inline constexpr const char* kCpuPacks = "CPU packs";
inline constexpr const char* kCpuPhysicalCores = "CPU physical cores";
inline constexpr const char* kCpuLogicalCores = "CPU logical cores";
inline constexpr const char* kRamSize = "RAM size (MiB)";
inline constexpr const char* kGpuCount = "GPU count";
inline constexpr const char* kGpuNames = "GPU names";
inline constexpr const char* kGpuMemorySizes = "GPU memory sizes (MiB)";
inline constexpr const char* kDiskCount = "Disk count";
inline constexpr const char* kDiskFree = "Disk free (GiB)";
inline constexpr const char* kDiskTotal = "Disk total (GiB)";

// Properties of the application's screens and host.
inline constexpr const char* kScreenCount = "Screen count";
inline constexpr const char* kScreenResolutions = "Screen resolutions (x, y)";
inline constexpr const char* kPlugInType = "PlugIn Type";

// Properties of single events.
inline constexpr const char* kWasCached = "Was cached";
inline constexpr const char* kToken = "token";
inline constexpr const char* kAbnormalTermination = "Abnormal termination";

// Properties that plug-ins of the family report.
inline constexpr const char* kEditorsOpenCount = "Editors open count";
inline constexpr const char* kContentType = "Content type";
inline constexpr const char* kUndoCount = "Undo count";
inline constexpr const char* kRedoCount = "Redo count";
inline constexpr const char* kHostName = "Host name";
inline constexpr const char* kHostVersion = "Host version";
inline constexpr const char* kInstanceCount = "Instance count";
inline constexpr const char* kInstanceId = "Instance ID";
inline constexpr const char* kBufferSize = "Buffer size";
inline constexpr const char* kSampleRate = "Sample rate";
inline constexpr const char* kInputChannelCount = "Input channel count";
inline constexpr const char* kOutputChannelCount = "Output channel count";
inline constexpr const char* kSidechainChannelCount = "Sidechain channel count";
inline constexpr const char* kActiveDevices = "Active devices";
inline constexpr const char* kConnectedDevices = "Connected devices";
inline constexpr const char* kUsedDevices = "Used devices";
inline constexpr const char* kOpenGlVersionMajor = "OpenGL version major";
inline constexpr const char* kOpenGlVersionMinor = "OpenGL version minor";

// Values of "PlugIn Type".
inline constexpr const char* kPlugInVst = "VST";
inline constexpr const char* kPlugInVst3 = "VST3";
inline constexpr const char* kPlugInAu = "AU";
inline constexpr const char* kPlugInAax = "AAX";
inline constexpr const char* kPlugInStandalone = "Standalone";
inline constexpr const char* kPlugInUndefined = "undefined";

// Values of "OS name".
inline constexpr const char* kOsWindows = "windows";
inline constexpr const char* kOsMac = "osx";
inline constexpr const char* kOsIos = "ios";
inline constexpr const char* kOsLinux = "linux";
inline constexpr const char* kOsFreeBsd = "freebsd";
inline constexpr const char* kOsNative = "nativeos";
inline constexpr const char* kOsUnknown = "unknown";

// Values of "App architecture".
inline constexpr const char* kArchitectureX64 = "x64";
inline constexpr const char* kArchitectureIa32 = "IA32";
inline constexpr const char* kArchitectureArmV7 = "ARM v7";
inline constexpr const char* kArchitectureArmV8 = "ARM v8";
inline constexpr const char* kArchitectureUnknown = "unknown";

// Values of "Device type" in the family's vocabulary (this program sends the base library's names).
inline constexpr const char* kDeviceDesktop = "Desktop";
inline constexpr const char* kDeviceLaptop = "Laptop";
inline constexpr const char* kDeviceMobile = "Mobile";
inline constexpr const char* kDeviceUnknown = "Unknown";

} // namespace ov::uret::keys
