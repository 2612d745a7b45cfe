#pragma once

// The elements a surface declares to its host, kept by element number in ascending order, with the value callback
// of those whose host values the surface turns into messages. Numbers from 512 on are given out in the order the
// elements are added; MIDI elements take their controller number.

#include "cubasekit/IHWRemote.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace OV::DawRemote {

inline constexpr uint8_t kControlChangeStatus = 0xB0;
inline constexpr uint8_t kTextElementStatus = 0x04;
inline constexpr uint8_t kDawChannel = 15; // MIDI channel 16
inline constexpr int kChannelCount = 8;

using ValueCallback = std::function<void(Steinberg::int32 handle, Steinberg::int32 value)>;
using ChannelNames = std::array<std::string, kChannelCount>;

// The eight per-channel element names of a base name: "Track Volume 0" to "Track Volume 7".
ChannelNames channelNames(const std::string& baseName);

struct ElementDefinition {
    std::string name;
    uint8_t status = kControlChangeStatus;
    uint8_t channel = kDawChannel;
    uint16_t number = 0;
    int32_t maximum = 0;
    int32_t flags = 0;
    ValueCallback callback; // kept by the registry only

    Steinberg::ElementDeclaration declaration() const;
};

class ElementRegistry {
public:
    static constexpr uint16_t kFirstAutomaticNumber = 512;
    static constexpr uint16_t kFirstTrackNameNumber = 263;

    void addElement(const std::string& name, uint16_t number, int32_t maximum, int32_t flags);
    // number first + k for channel k.
    void addChannelRange(const ChannelNames& names, uint16_t first, int32_t maximum, int32_t flags);
    // Text elements 263 + k.
    void addTrackNames(const ChannelNames& names);
    void addTextElement(const std::string& name);
    void addLedElement(const std::string& name, ValueCallback callback);
    // A control-change element under the next number, maximum 127, flags 1.
    void addFunctionElement(const std::string& name);
    // Eight elements under the next numbers, each with a copy of the callback; first is the first number.
    void addChannelElements(const ChannelNames& names, const ValueCallback& callback, uint16_t& first);

    // Every definition in ascending number order.
    void declareAll(const std::function<void(const ElementDefinition&)>& sink) const;
    // Calls the callback of the element with that number, if it has one; whether the number is registered.
    bool dispatch(uint16_t number, Steinberg::int32 handle, Steinberg::int32 value) const;

    const ElementDefinition* find(uint16_t number) const;
    size_t size() const { return m_elements.size(); }
    uint16_t nextNumber() const { return m_nextNumber; }
    uint8_t channelCount() const { return m_channelCount; }

private:
    void put(ElementDefinition definition); // replaces a definition of the same number
    uint16_t takeNumber() { return m_nextNumber++; }

    uint16_t m_nextNumber = kFirstAutomaticNumber;
    uint8_t m_channelCount = kChannelCount;
    std::map<uint16_t, ElementDefinition> m_elements;
};

} // namespace OV::DawRemote
