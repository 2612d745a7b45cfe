#pragma once

// Template properties: values under four-character keys that a template carries besides its assignments (MIDI
// port, velocity curve, wrapping, shift and deck states, host transport), and the constant tables that describe the
// keys. The map handler implements the same interface as a filtered window onto its current template.

#include "OV/QHL2/MessageCodes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OV::QHL2 {

enum TemplatePropertyType : uint32_t { PropertyUnsigned = 1, PropertyFloat = 2 };

// Flag bit of a property record: a map handler applies the change under its lock.
inline constexpr uint32_t PropertyFlagLocked = 2;

namespace PropertyKey {
inline constexpr uint32_t MidiPort = makeFourCC('M', 'p', 'M', 'p');               // "port": 1 internal, 2 external
inline constexpr uint32_t VelocityCurve = makeFourCC('M', 'p', 'P', 'v');          // "velocitycurve"
inline constexpr uint32_t WrapMode = makeFourCC('M', 'p', 'W', 'm');               // "wrapmode": 0 lists wrap around
inline constexpr uint32_t ShiftMode = makeFourCC('M', 'p', 'S', 'm');              // "shiftmode"
inline constexpr uint32_t DeckState = makeFourCC('M', 'p', 'D', 's');              // "deckstate"
inline constexpr uint32_t HandleTransport = makeFourCC('M', 'p', 'T', 'm');        // "handleTransport"
inline constexpr uint32_t HandleTransportApplied = makeFourCC('M', 'p', 'T', 'M'); // never written to files
inline constexpr uint32_t ResetUndoSelection = makeFourCC('M', 'p', 'R', 'S');
inline constexpr uint32_t FootswitchContinuous = makeFourCC('M', 'p', 'F', 'C');
} // namespace PropertyKey

// One property: the value (an unsigned number, or the bits of a 32-bit float), its key, type and flags.
struct TemplateProperty {
    uint32_t value = 0;
    uint32_t key = 0;
    uint32_t type = PropertyUnsigned;
    uint32_t flags = 0;

    static TemplateProperty ofUnsigned(uint32_t key, uint32_t value, uint32_t flags = 0) {
        return {value, key, PropertyUnsigned, flags};
    }
    static TemplateProperty ofFloat(uint32_t key, float value, uint32_t flags = 0) {
        return {std::bit_cast<uint32_t>(value), key, PropertyFloat, flags};
    }
    float floatValue() const { return std::bit_cast<float>(value); }
    bool isLocked() const { return (flags & PropertyFlagLocked) != 0; }
};

class IMapTemplatePropertiesSupport {
public:
    virtual ~IMapTemplatePropertiesSupport() = default;

    virtual void setIntProperty(uint32_t key, uint32_t value, uint32_t flags);
    virtual void setFloatProperty(uint32_t key, float value, uint32_t flags);
    // 0 when the key is absent. The stored bits are returned whatever type they were stored as.
    virtual uint32_t getIntProperty(uint32_t key, uint32_t flags) const;
    virtual float getFloatProperty(uint32_t key, uint32_t flags) const;
    virtual void setProperty(const TemplateProperty& property) = 0;
    // Fills value, key and type and answers true when the key is present; else leaves the record.
    virtual bool getProperty(TemplateProperty& property) const = 0;
    virtual bool hasProperty(uint32_t key, uint32_t flags) const = 0;

    // Every property this holds whose storage kind is not 2 (attributes) takes its default; absent ones stay
    // absent.
    void resetToDefaults();
};

// An ordered table from key to property; setting a key replaces its earlier entry.
class TemplatePropertyStore {
public:
    void set(const TemplateProperty& property);
    const TemplateProperty* find(uint32_t key) const;
    const std::vector<TemplateProperty>& all() const { return m_properties; }

private:
    std::vector<TemplateProperty> m_properties; // ascending keys
};

struct TemplatePropertyDefault {
    uint32_t unsignedValue = 0;
    float floatValue = 0.0f;
};

// The constant key tables, in ascending key order.
const std::map<uint32_t, uint32_t>& templatePropertyValueTypes();
const std::map<uint32_t, std::string>& templatePropertyFileNames();
const std::map<uint32_t, uint32_t>& templatePropertyStorageKinds(); // 1 element, 2 attribute
const std::map<uint32_t, TemplatePropertyDefault>& templatePropertyDefaults();
// The device values whose changes the map handler passes on to the editor, with their value types.
const std::map<uint32_t, uint32_t>& deviceValueKeys();
// The labels of message types on the device screens.
const std::array<const char*, 21>& messageTypeLabels();

} // namespace OV::QHL2
