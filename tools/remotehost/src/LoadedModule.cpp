/*
 * Opens a plug-in library, fetches its three entry points, runs InitDll and copies the factory's
 * class list, so that the lookups by category and class id read the copy alone. load starts by
 * undoing an earlier load, and unload lets go of the factory before ExitDll runs and the library
 * closes.
 */
#include "remotehost/LoadedModule.h"

#include "cubasekit/KitText.h"

namespace OV::RemoteHost {

using namespace Steinberg;

LoadedModule::~LoadedModule() {
    unload();
}

bool LoadedModule::load(const std::string& path) {
    unload();
    m_error.clear();
    if (!m_library.open(path)) {
        m_error = m_library.error();
        return false;
    }
    DllFunction initDll = nullptr;
    if ((m_getFactory = m_library.function<GetFactoryFunction>("GetPluginFactory")) == nullptr ||
        (initDll = m_library.function<DllFunction>("InitDll")) == nullptr ||
        (m_exitDll = m_library.function<DllFunction>("ExitDll")) == nullptr) {
        m_error = path + " is no remote plug-in module: " + m_library.error();
        // The search stops at the first missing symbol, so pointers found before it are still set
        // and would point into a closed library.
        m_getFactory = nullptr;
        m_exitDll = nullptr;
        m_library.close();
        return false;
    }
    if (!initDll()) {
        m_error = path + ": InitDll answered false";
        m_library.close();
        return false;
    }
    m_factory = pluginFactory();
    if (!m_factory) {
        // InitDll has succeeded by now, so this failure goes through unload, which runs ExitDll;
        // the failures above close the library without it.
        m_error = path + ": GetPluginFactory answered no factory";
        unload();
        return false;
    }
    for (int32 index = 0; index < m_factory->countClasses(); ++index) {
        PClassInfo info;
        // A class whose info cannot be read is skipped, so positions in m_classes may differ from
        // factory indexes.
        if (m_factory->getClassInfo(index, &info) == kResultOk) {
            m_classes.push_back(info);
        }
    }
    return true;
}

void LoadedModule::unload() {
    m_factory.reset();
    m_classes.clear();
    if (m_library.isOpen() && m_exitDll != nullptr) {
        m_exitDll();
    }
    m_getFactory = nullptr;
    m_exitDll = nullptr;
    m_library.close();
}

KitPtr<IPluginFactory> LoadedModule::pluginFactory() {
    return m_getFactory != nullptr ? KitPtr<IPluginFactory>::adopt(m_getFactory()) : KitPtr<IPluginFactory>();
}

std::vector<PClassInfo> LoadedModule::classes() const {
    return m_classes;
}

// The first match wins. The pointer leads into m_classes and ends with the next load or unload.
const PClassInfo* LoadedModule::classOfCategory(const std::string& category) const {
    for (const PClassInfo& info : m_classes) {
        if (textFromBuffer(info.category, sizeof(info.category)) == category) {
            return &info;
        }
    }
    return nullptr;
}

std::string LoadedModule::className(const TUID& cid) const {
    for (const PClassInfo& info : m_classes) {
        if (info.cid == cid) {
            return textFromBuffer(info.name, sizeof(info.name));
        }
    }
    return {};
}

} // namespace OV::RemoteHost
