// The PLENARA DIRIX AM-Series remote plug-in module: its factory's two classes behind the module's exports.

#include "HWRemotePlenaraDirixAM.h"
#include "HWRemotePlenaraDirixAMDetect.h"

#include "dawremote/RemoteModule.h"

namespace {

using namespace OV::DawRemote;

Steinberg::IRootInterface* createSurface() {
    return static_cast<Steinberg::IHWRemote*>(Steinberg::newKitObject<HWRemotePlenaraDirixAM>());
}

Steinberg::IRootInterface* createDetector() {
    return static_cast<Steinberg::IPluginBase*>(Steinberg::newKitObject<HWRemotePlenaraDirixAMDetect>());
}

const ModuleValues kModule{kAMSeriesDisplayName, HWRemotePlenaraDirixAM::kClassId,
                           HWRemotePlenaraDirixAMDetect::kClassId, &createSurface, &createDetector};

} // namespace

OV_REMOTE_MODULE_EXPORTS(kModule);
