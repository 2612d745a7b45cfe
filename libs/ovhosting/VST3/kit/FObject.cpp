/*
 * Counts references for the kit's objects and answers interface queries; the release that takes
 * the count to 0 deletes the object.
 */
#include "FObject.h"

#include <cstring>

namespace Steinberg {

DECLARE_CLASS_IID(FObject, 0xDE5CA18E, 0x9E4A4B9C, 0x8F3E2D1A, 0x6B7C8D90)
DEF_CLASS_IID(FObject)

uint32 PLUGIN_API FObject::addRef() {
    return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API FObject::release() {
    // Acquire-release order lets the deleting thread see what other threads wrote before their own
    // release. The result stays in a local because the member is gone after the delete.
    const uint32 left = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API FObject::queryInterface(const TUID queried, void** object) {
    if (FUnknownPrivate::iidEqual(queried, FUnknown::iid) || FUnknownPrivate::iidEqual(queried, IDependent::iid) ||
        FUnknownPrivate::iidEqual(queried, FObject::iid)) {
        // The caller receives a reference of its own and has to release it.
        addRef();
        *object = static_cast<IDependent*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

bool FObject::classIdsEqual(FClassID a, FClassID b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

bool FObject::isTypeOf(FClassID name, bool) const {
    return classIdsEqual(name, "FObject");
}

} // namespace Steinberg
