/*
 * Keeps a table of class descriptions paired with create functions, and lets a host list the
 * classes by index and instantiate them by class id. registerClass fills the table; the count,
 * info and create calls only read it. The factory is itself reference counted and deletes itself
 * on the last release, giving back the host context it holds.
 */
#include "cubasekit/CPluginFactory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory::CPluginFactory(const PFactoryInfo& info, CPluginFactory** registration)
    : m_info(info), m_registration(registration) {}

CPluginFactory::~CPluginFactory() {
    if (m_hostContext != nullptr) {
        m_hostContext->release();
    }
    // The slot is cleared only while it still names this factory, so a pointer to another factory
    // stored there since survives.
    if (m_registration != nullptr && *m_registration == this) {
        *m_registration = nullptr;
    }
}

bool CPluginFactory::registerClass(const PClassInfo& info, CreateFunction create) {
    // Refusing a duplicate cid keeps each class id unique, so createInstance can stop at its first
    // match.
    if (create == nullptr || isClassRegistered(info.cid)) {
        return false;
    }
    m_classes.push_back({info, create});
    return true;
}

bool CPluginFactory::isClassRegistered(const TUID& cid) const {
    for (const ClassEntry& entry : m_classes) {
        if (entry.info.cid == cid) {
            return true;
        }
    }
    return false;
}

tresult CPluginFactory::queryInterface(const TUID& iid, void** object) {
    if (object == nullptr) {
        return kNoInterface;
    }
    if (iid == InterfaceIds::kRoot || iid == IPluginFactory::iid || iid == IPluginFactory2::iid ||
        iid == IPluginFactory3::iid) {
        addRef();
        *object = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef() {
    return m_refCount.fetch_add(1) + 1;
}

uint32 CPluginFactory::release() {
    // fetch_sub returns the value before the subtraction. The new count stays in a local because
    // no member may be read after the delete.
    const uint32 count = m_refCount.fetch_sub(1) - 1;
    if (count == 0) {
        delete this;
    }
    return count;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) {
        return kResultFalse;
    }
    *info = m_info;
    return kResultOk;
}

int32 CPluginFactory::countClasses() {
    return static_cast<int32>(m_classes.size());
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    if (info == nullptr || index < 0 || index >= countClasses()) {
        return kResultFalse;
    }
    *info = m_classes[static_cast<size_t>(index)].info;
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    // getClassInfo does the index check and fills the nested base record.
    if (info == nullptr || getClassInfo(index, &info->info) != kResultOk) {
        return kResultFalse;
    }
    std::memcpy(info->vendor, m_info.vendor, sizeof(info->vendor));
    return kResultOk;
}

tresult CPluginFactory::createInstance(const TUID& cid, const TUID& iid, void** object) {
    if (object == nullptr) {
        return kResultFalse;
    }
    *object = nullptr;
    for (const ClassEntry& entry : m_classes) {
        if (entry.info.cid == cid) {
            IRootInterface* created = entry.create();
            if (created == nullptr) {
                return kResultFalse;
            }
            // For an object starting at count 1, a successful query makes it 2 and the release
            // below leaves the caller's 1. If the query fails, that release drops the count to 0
            // and destroys the object.
            const tresult result = created->queryInterface(iid, object);
            created->release();
            return result;
        }
    }
    return kResultFalse;
}

tresult CPluginFactory::setHostContext(IRootInterface* context) {
    // The new context is referenced before the old one is released, so passing the same context
    // again cannot drop its last reference in between.
    if (context != nullptr) {
        context->addRef();
    }
    if (m_hostContext != nullptr) {
        m_hostContext->release();
    }
    m_hostContext = context;
    return kResultOk;
}

} // namespace Steinberg
