/*
 * Sits between a remote device and its host: most methods forward to the stored host pointer and
 * turn into a harmless default (false, null, -1, empty text or no action) while there is none.
 * setHost, normally reached through createSurface, has to succeed before any forwarding takes
 * effect. Texts read from the host pass through a temporary buffer and come back as std::string.
 * Lifetime follows the kit's reference counting, with the object deleting itself on the last
 * release.
 */
#include "cubasekit/HWRemoteBase.h"

#include "cubasekit/KitText.h"

#include <vector>

namespace Steinberg {

tresult HWRemoteBase::queryInterface(const TUID& iid, void** object) {
    if (object == nullptr) {
        return kNoInterface;
    }
    if (iid == InterfaceIds::kRoot || iid == IHWRemote::iid) {
        addRef();
        *object = static_cast<IHWRemote*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32 HWRemoteBase::addRef() {
    return m_refCount.fetch_add(1) + 1;
}

uint32 HWRemoteBase::release() {
    // Kept in a local because the object may be gone by the time the count is returned.
    const uint32 count = m_refCount.fetch_sub(1) - 1;
    if (count == 0) {
        delete this;
    }
    return count;
}

// Only stores the host; the two integers are ignored here, and no surface is requested until
// createHostSurface is called.
bool HWRemoteBase::createSurface(IRemoteHost* host, int32, int32) {
    return setHost(host);
}

bool HWRemoteBase::activate() {
    return m_host != nullptr && m_host->activate();
}

bool HWRemoteBase::deactivate() {
    return m_host != nullptr && m_host->deactivate();
}

// Hands the input straight back to the host through applyElementInput, with handle and value
// unchanged.
void HWRemoteBase::onElementInput(int32 handle, int32 value) {
    applyElementInput(handle, value);
}

void HWRemoteBase::onValueChange(const ElementBinding& binding, int32 handle, int32 value) {
    if (m_host != nullptr) {
        m_host->handleValueChange(binding, handle, value);
    }
}

void HWRemoteBase::onTextChange(const char*, int32, int32) {}

void HWRemoteBase::onLayerChange(const char*) {}

void HWRemoteBase::onIdle() {}

// A null host is refused and leaves the earlier one in place, so this cannot be used to detach.
// The pointer is stored without taking a reference, so the host must outlive its use here.
bool HWRemoteBase::setHost(IRemoteHost* host) {
    if (host == nullptr) {
        return false;
    }
    m_host = host;
    return true;
}

void HWRemoteBase::setHostOption(uint32 code, int32 value) {
    if (m_host != nullptr) {
        m_host->setOption(code, value);
    }
}

ISurfaceBuilder* HWRemoteBase::createHostSurface(const char* name, int32 a, int32 b) {
    return m_host != nullptr ? m_host->createSurface(name, a, b) : nullptr;
}

void HWRemoteBase::declareUserFunctions(const UserFunction* functions, int32 count) {
    if (m_host != nullptr) {
        m_host->declareUserFunctions(functions, count);
    }
}

void HWRemoteBase::declareElement(const ElementDeclaration& element) {
    if (m_host != nullptr) {
        m_host->declareElement(element);
    }
}

// Without a host the answer is -1, so check the handle before using it in other calls.
int32 HWRemoteBase::findElement(const char* name) {
    return m_host != nullptr ? m_host->findElement(name) : -1;
}

// Without a host the binding is left untouched; read it only after a true result.
bool HWRemoteBase::getElementBinding(int32 handle, ElementBinding& binding) {
    return m_host != nullptr && m_host->getElementBinding(handle, binding);
}

bool HWRemoteBase::getValueDisplayText(int32 handle, std::string& text, int32 size) {
    // Cleared before any check, so a false result always leaves the text empty rather than stale.
    text.clear();
    if (m_host == nullptr || size <= 0) {
        return false;
    }
    // Zero-filled, so bytes the host does not write end the text. With size 8, a host writing
    // "Pan" gives a 3-character string; one filling all 8 bytes without a terminator gives 8
    // characters.
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    if (!m_host->getValueDisplayText(handle, buffer.data(), size)) {
        return false;
    }
    text = textFromBuffer(buffer.data(), size);
    return true;
}

int32 HWRemoteBase::createBank(int32 kind, int32 count, int32 textSize, int32 first, int32 step, int32 section) {
    return m_host != nullptr ? m_host->createBank(kind, count, textSize, first, step, section) : -1;
}

// An empty result can mean no host, a size of 0 or less, a failed host call or a text that really
// is empty; unlike getValueDisplayText, the caller cannot tell these apart.
std::string HWRemoteBase::getBankText(int32 bank, int32 index, int32 size) {
    if (m_host == nullptr || size <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    if (!m_host->getBankText(bank, index, buffer.data(), size)) {
        return {};
    }
    return textFromBuffer(buffer.data(), size);
}

void HWRemoteBase::sendSysex(const uint8* start, int32 count) {
    // An empty or null message is dropped silently, and the caller gets no sign of it.
    if (m_host != nullptr && start != nullptr && count > 0) {
        m_host->sendSysex(start, count);
    }
}

void HWRemoteBase::sendShortMessage(uint8 status, uint8 data1, uint8 data2) {
    if (m_host != nullptr) {
        m_host->sendShortMessage(status, data1, data2);
    }
}

void HWRemoteBase::applyElementInput(int32 handle, int32 value) {
    if (m_host != nullptr) {
        m_host->applyElementInput(handle, value);
    }
}

} // namespace Steinberg
