#pragma once

// What a host creates through a plug-in factory and starts with its own context object.

#include "cubasekit/InterfaceIds.h"

namespace Steinberg {

class IPluginBase : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kPluginBase;
    // The host hands its context object; the plug-in asks it for the interfaces it needs.
    virtual tresult initialize(IRootInterface* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

} // namespace Steinberg
