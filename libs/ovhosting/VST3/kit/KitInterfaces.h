#pragma once

// The VST3 interfaces this host speaks, from the interface headers in place, and the few it needs that those
// headers do not declare: the plug-in compatibility interface (newer than this copy of the headers) and the
// integration-standard interfaces between the maker's plug-ins and their host.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/iupdatehandler.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <cstdint>

namespace Steinberg {

// A plug-in class that writes the compatibility JSON of its module's classes into a stream.
class IPluginCompatibility : public FUnknown {
public:
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;
    static const FUID iid;
};
DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)

// The factory class category of a compatibility class.
inline constexpr const char* kPluginCompatibilityClass = "Plugin Compatibility Class";

} // namespace Steinberg

namespace ods {

// The host side of the integration standard: a plug-in's request (code with "QD" in its upper 16 bits).
class IODS1Host : public Steinberg::FUnknown {
public:
    virtual std::int32_t PLUGIN_API odsHostRequest(std::int32_t code, std::int64_t value, void* pointer) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(IODS1Host, 0x4F565331, 0x486F7374, 0x8E1A2B3C, 0x4D5E6F70)

// The plug-in side: one vendor call; a nonzero answer means handled.
class IODS1Plugin : public Steinberg::FUnknown {
public:
    virtual std::intptr_t PLUGIN_API odsPluginCall(std::int32_t code, std::int64_t value, void* pointer,
                                                   float option) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(IODS1Plugin, 0x4F565331, 0x506C7567, 0x9A1B2C3D, 0x4E5F6071)

} // namespace ods
