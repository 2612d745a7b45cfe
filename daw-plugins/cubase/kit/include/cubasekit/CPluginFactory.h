#pragma once

// The kit's plug-in factory: the module's vendor record and its registered classes, each with the function that
// makes a new object of it.

#include "cubasekit/IPluginFactory.h"

#include <atomic>
#include <vector>

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
    // Makes one object with one reference for the caller, viewed through the root interface.
    using CreateFunction = IRootInterface* (*)();

    // registration, when given, is the module's slot that names its factory: the factory clears it when it is
    // destroyed, so the module builds a new one on the next request.
    explicit CPluginFactory(const PFactoryInfo& info, CPluginFactory** registration = nullptr);
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    bool registerClass(const PClassInfo& info, CreateFunction create);
    bool isClassRegistered(const TUID& cid) const;

    tresult queryInterface(const TUID& iid, void** object) override;
    uint32 addRef() override;
    uint32 release() override;
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult createInstance(const TUID& cid, const TUID& iid, void** object) override;
    tresult setHostContext(IRootInterface* context) override;

    uint32 referenceCount() const { return m_refCount.load(); }

private:
    struct ClassEntry {
        PClassInfo info;
        CreateFunction create = nullptr;
    };

    std::atomic<uint32> m_refCount{1};
    PFactoryInfo m_info;
    std::vector<ClassEntry> m_classes;
    IRootInterface* m_hostContext = nullptr; // one reference, while set
    CPluginFactory** m_registration = nullptr;
};

} // namespace Steinberg
