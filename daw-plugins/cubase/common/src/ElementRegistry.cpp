/*
 * Holds a surface's element definitions in one map keyed by number, which serves both for
 * declaring the elements to the host and for routing value changes back to their callbacks. The
 * add methods build definitions and store them through put, some under a number that is given or
 * fixed, others under the next automatic one. Automatic numbers therefore depend on the order of
 * the add calls. declareAll hands out what is stored at that moment, so elements have to be added
 * before it runs.
 */
#include "dawremote/ElementRegistry.h"

namespace OV::DawRemote {

ChannelNames channelNames(const std::string& baseName) {
    ChannelNames names;
    for (int k = 0; k < kChannelCount; ++k) {
        names[size_t(k)] = baseName + " " + std::to_string(k);
    }
    return names;
}

// The name is borrowed from this definition's string, so the declaration is good only while the
// definition lives unchanged.
Steinberg::ElementDeclaration ElementDefinition::declaration() const {
    Steinberg::ElementDeclaration declared;
    declared.name = name.c_str();
    declared.binding = {status, channel, number};
    declared.maximum = maximum;
    declared.flags = flags;
    return declared;
}

void ElementRegistry::put(ElementDefinition definition) {
    // The key is read first, because the definition is moved from in the same call that uses the
    // key.
    const uint16_t number = definition.number;
    m_elements.insert_or_assign(number, std::move(definition));
}

void ElementRegistry::addElement(const std::string& name, uint16_t number, int32_t maximum, int32_t flags) {
    put({name, kControlChangeStatus, kDawChannel, number, maximum, flags, {}});
}

void ElementRegistry::addChannelRange(const ChannelNames& names, uint16_t first, int32_t maximum, int32_t flags) {
    for (int k = 0; k < kChannelCount; ++k) {
        addElement(names[size_t(k)], uint16_t(first + k), maximum, flags);
    }
}

void ElementRegistry::addTrackNames(const ChannelNames& names) {
    for (int k = 0; k < kChannelCount; ++k) {
        put({names[size_t(k)], kTextElementStatus, 0, uint16_t(kFirstTrackNameNumber + k), 0xFFFF, 2, {}});
    }
}

void ElementRegistry::addTextElement(const std::string& name) {
    put({name, kTextElementStatus, 0, takeNumber(), 0xFFFF, 2, {}});
}

void ElementRegistry::addLedElement(const std::string& name, ValueCallback callback) {
    put({name, kControlChangeStatus, kDawChannel, takeNumber(), 127, 2, std::move(callback)});
}

void ElementRegistry::addFunctionElement(const std::string& name) {
    put({name, kControlChangeStatus, kDawChannel, takeNumber(), 127, 1, {}});
}

void ElementRegistry::addChannelElements(const ChannelNames& names, const ValueCallback& callback, uint16_t& first) {
    // Set before the loop takes numbers: if 513 is next, first becomes 513 and the elements get
    // 513 to 520.
    first = m_nextNumber;
    for (int k = 0; k < kChannelCount; ++k) {
        put({names[size_t(k)], kControlChangeStatus, kDawChannel, takeNumber(), 1, 2, callback});
    }
}

void ElementRegistry::declareAll(const std::function<void(const ElementDefinition&)>& sink) const {
    for (const auto& [number, definition] : m_elements) {
        sink(definition);
    }
}

bool ElementRegistry::dispatch(uint16_t number, Steinberg::int32 handle, Steinberg::int32 value) const {
    const auto found = m_elements.find(number);
    if (found == m_elements.end()) {
        return false;
    }
    // A known number without a callback still answers true.
    if (found->second.callback) {
        found->second.callback(handle, value);
    }
    return true;
}

const ElementDefinition* ElementRegistry::find(uint16_t number) const {
    const auto found = m_elements.find(number);
    return found != m_elements.end() ? &found->second : nullptr;
}

} // namespace OV::DawRemote
