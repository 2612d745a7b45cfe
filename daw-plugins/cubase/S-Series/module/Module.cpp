// The PLENARA DIRIX S-Series remote plug-in module: its factory's two classes behind the module's exports.

#include "HWRemotePlenaraDirixS.h"
#include "HWRemotePlenaraDirixSDetect.h"

#include "dawremote/RemoteModule.h"

namespace {

using namespace OV::DawRemote;

Steinberg::IRootInterface* createSurface() {
    return static_cast<Steinberg::IHWRemote*>(Steinberg::newKitObject<HWRemotePlenaraDirixS>(moduleMeterThinning()));
}

Steinberg::IRootInterface* createDetector() {
    return static_cast<Steinberg::IPluginBase*>(Steinberg::newKitObject<HWRemotePlenaraDirixSDetect>());
}

const ModuleValues kModule{kSSeriesDisplayName, HWRemotePlenaraDirixS::kClassId, HWRemotePlenaraDirixSDetect::kClassId,
                           &createSurface, &createDetector};

} // namespace

OV_REMOTE_MODULE_EXPORTS(kModule);
