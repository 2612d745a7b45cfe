/*
 * Builds the module's plug-in factory on first request and finds the folder the module was loaded
 * from. The factory is shared through the caller's slot, which is filled once both classes are
 * registered and gives later callers the same object.
 */
#include "dawremote/RemoteModule.h"

#include "cubasekit/KitText.h"

#include "platform/library/SharedLibrary.h"

namespace OV::DawRemote {

using namespace Steinberg;

PFactoryInfo makerFactoryInfo() {
    PFactoryInfo info;
    copyToField(info.vendor, "Orvanta");
    copyToField(info.url, "https://www.orvanta.example");
    copyToField(info.email, "mailto:support@orvanta.example");
    info.flags = 16;
    return info;
}

IPluginFactory* providePluginFactory(const ModuleValues& values, CPluginFactory*& slot) {
    // The slot itself holds no counted reference: the first caller receives the new object as it
    // is, and each later caller gets one more reference here.
    if (slot != nullptr) {
        slot->addRef();
        return slot;
    }
    CPluginFactory* factory = newKitObject<CPluginFactory>(makerFactoryInfo(), &slot);

    PClassInfo surface;
    surface.cid = values.surfaceClass;
    surface.cardinality = PClassInfo::kManyInstances;
    copyToField(surface.category, "Remote Devices");
    copyToField(surface.name, values.displayName);
    factory->registerClass(surface, values.createSurface);

    PClassInfo detector;
    detector.cid = values.detectorClass;
    detector.cardinality = 1;
    copyToField(detector.category, "Device Detection");
    copyToField(detector.name, values.displayName);
    factory->registerClass(detector, values.createDetector);

    slot = factory;
    return factory;
}

std::string moduleFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash is kept, so a file name can be appended directly: "/a/b.so" gives "/a/", and
    // "b.so" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ModuleLocation locateModule(const void* address) {
    ModuleLocation location;
    location.base = Platform::loadedObjectBase(address);
    location.folder = moduleFolderOf(Platform::loadedObjectPath(address));
    return location;
}

} // namespace OV::DawRemote
