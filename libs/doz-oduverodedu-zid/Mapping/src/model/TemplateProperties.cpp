/*
 * Gives template properties typed access, a sorted store and the constant tables that describe
 * them. The typed setters and getters wrap a value in a TemplateProperty and go through
 * setProperty and getProperty. Resetting joins three of the tables by property key: the value
 * types say what to visit, the storage kinds what to spare, the defaults what to write. The tables
 * are built on first use and stay unchanged, so references to them remain valid.
 */
#include "OV/QHL2/TemplateProperties.h"

#include <algorithm>
#include <string_view>

namespace OV::QHL2 {

namespace {

// Reads exactly four characters, so shorter names must be padded with spaces, as "MIC " and "FS  "
// are. Case counts: "McA1" and "MCA1" would be different keys.
constexpr uint32_t key(std::string_view text) {
    return makeFourCC(text[0], text[1], text[2], text[3]);
}

} // namespace

void IMapTemplatePropertiesSupport::setIntProperty(uint32_t propertyKey, uint32_t value, uint32_t flags) {
    setProperty(TemplateProperty::ofUnsigned(propertyKey, value, flags));
}

void IMapTemplatePropertiesSupport::setFloatProperty(uint32_t propertyKey, float value, uint32_t flags) {
    setProperty(TemplateProperty::ofFloat(propertyKey, value, flags));
}

// Sends out a property with value 0 that names the key, type and flags wanted, and reads the value
// back from the same object. A failed look-up gives 0, which the caller can't tell from a stored
// 0.
uint32_t IMapTemplatePropertiesSupport::getIntProperty(uint32_t propertyKey, uint32_t flags) const {
    TemplateProperty property{0, propertyKey, PropertyUnsigned, flags};
    return getProperty(property) ? property.value : 0;
}

// As getIntProperty, but asks for the float type and reads the value through floatValue(); a
// failed look-up gives 0.0f.
float IMapTemplatePropertiesSupport::getFloatProperty(uint32_t propertyKey, uint32_t flags) const {
    TemplateProperty property{0, propertyKey, PropertyFloat, flags};
    return getProperty(property) ? property.floatValue() : 0.0f;
}

// Writes defaults only over properties that are already there, so a reset adds none.
// VelocityCurve, for example, goes back to 3 if present. The writes go through the typed setters
// with flags 0, and so through setProperty like any other change.
void IMapTemplatePropertiesSupport::resetToDefaults() {
    for (const auto& [propertyKey, type] : templatePropertyValueTypes()) {
        if (!hasProperty(propertyKey, 0))
            continue;
        // Looked up with find because HandleTransportApplied has a value type but no storage kind;
        // it is still reset. Kind 2, which only MidiPort has, is left alone, so a reset keeps the
        // chosen port.
        const auto kind = templatePropertyStorageKinds().find(propertyKey);
        if (kind != templatePropertyStorageKinds().end() && kind->second == 2)
            continue;
        // at() throws for a missing key, so every key in templatePropertyValueTypes needs an entry
        // in templatePropertyDefaults too.
        const TemplatePropertyDefault& value = templatePropertyDefaults().at(propertyKey);
        if (type == PropertyUnsigned)
            setIntProperty(propertyKey, value.unsignedValue, 0);
        else
            setFloatProperty(propertyKey, value.floatValue, 0);
    }
}

// Keeps m_properties sorted by key with one entry per key, which both binary searches rely on. An
// existing entry is replaced whole, its type and flags included. A new one goes in at the position
// found, which moves the later entries and makes pointers from an earlier find invalid.
void TemplatePropertyStore::set(const TemplateProperty& property) {
    auto at = std::lower_bound(m_properties.begin(), m_properties.end(), property.key,
                               [](const TemplateProperty& p, uint32_t k) { return p.key < k; });
    if (at != m_properties.end() && at->key == property.key)
        *at = property;
    else
        m_properties.insert(at, property);
}

// Returns a pointer into the vector, or null when the key is absent. Use it before the next set,
// which may move the entries.
const TemplateProperty* TemplatePropertyStore::find(uint32_t propertyKey) const {
    auto at = std::lower_bound(m_properties.begin(), m_properties.end(), propertyKey,
                               [](const TemplateProperty& p, uint32_t k) { return p.key < k; });
    return (at != m_properties.end() && at->key == propertyKey) ? &*at : nullptr;
}

// Also the list that resetToDefaults walks: a property missing here is never reset. A new entry
// needs a default as well.
const std::map<uint32_t, uint32_t>& templatePropertyValueTypes() {
    static const std::map<uint32_t, uint32_t> table = {{PropertyKey::MidiPort, PropertyUnsigned},
                                                       {PropertyKey::VelocityCurve, PropertyUnsigned},
                                                       {PropertyKey::WrapMode, PropertyUnsigned},
                                                       {PropertyKey::ShiftMode, PropertyUnsigned},
                                                       {PropertyKey::DeckState, PropertyUnsigned},
                                                       {PropertyKey::HandleTransport, PropertyUnsigned},
                                                       {PropertyKey::HandleTransportApplied, PropertyUnsigned},
                                                       {PropertyKey::ResetUndoSelection, PropertyUnsigned},
                                                       {PropertyKey::FootswitchContinuous, PropertyUnsigned}};
    return table;
}

// HandleTransportApplied has no name here and no storage kind below, though it has a type and a
// default. Code that goes from one table to another must therefore allow for a missing key.
const std::map<uint32_t, std::string>& templatePropertyFileNames() {
    static const std::map<uint32_t, std::string> table = {{PropertyKey::MidiPort, "port"},
                                                          {PropertyKey::VelocityCurve, "velocitycurve"},
                                                          {PropertyKey::WrapMode, "wrapmode"},
                                                          {PropertyKey::ShiftMode, "shiftmode"},
                                                          {PropertyKey::DeckState, "deckstate"},
                                                          {PropertyKey::HandleTransport, "handleTransport"},
                                                          {PropertyKey::ResetUndoSelection, "resetUndoSelection"},
                                                          {PropertyKey::FootswitchContinuous, "footswitchContinuous"}};
    return table;
}

const std::map<uint32_t, uint32_t>& templatePropertyStorageKinds() {
    static const std::map<uint32_t, uint32_t> table = {
        {PropertyKey::MidiPort, 2},           {PropertyKey::VelocityCurve, 1},       {PropertyKey::WrapMode, 1},
        {PropertyKey::ShiftMode, 1},          {PropertyKey::DeckState, 1},           {PropertyKey::HandleTransport, 1},
        {PropertyKey::ResetUndoSelection, 1}, {PropertyKey::FootswitchContinuous, 1}};
    return table;
}

// Each default holds the unsigned value first and the float second; the property's value type
// decides which one counts. {3, 0.0f} for VelocityCurve thus means 3, and its 0.0f is not read by
// resetToDefaults.
const std::map<uint32_t, TemplatePropertyDefault>& templatePropertyDefaults() {
    static const std::map<uint32_t, TemplatePropertyDefault> table = {{PropertyKey::MidiPort, {1, 0.0f}},
                                                                      {PropertyKey::VelocityCurve, {3, 0.0f}},
                                                                      {PropertyKey::WrapMode, {0, 0.0f}},
                                                                      {PropertyKey::ShiftMode, {0, 0.0f}},
                                                                      {PropertyKey::DeckState, {0, 0.0f}},
                                                                      {PropertyKey::HandleTransport, {0, 0.0f}},
                                                                      {PropertyKey::HandleTransportApplied, {0, 0.0f}},
                                                                      {PropertyKey::ResetUndoSelection, {0, 0.0f}},
                                                                      {PropertyKey::FootswitchContinuous, {0, 0.0f}}};
    return table;
}

// Maps each four-character device value key to its value type. The keys are listed as text in two
// groups and packed once, on the first call.
const std::map<uint32_t, uint32_t>& deviceValueKeys() {
    static const std::map<uint32_t, uint32_t> table = [] {
        static constexpr std::string_view floats[] = {"DisC", "DisD", "DCR0", "DCG0", "DCB0",
                                                      "DCR1", "DCG1", "DCB1", "PadS", "KNTS"};
        static constexpr std::string_view unsigneds[] = {
            "LED0", "LED1", "DisB", "PadV", "FSMd", "FS  ", "FSM1", "FS01", "FSM2", "FS02", "XFRv", "XFAA", "XFAB",
            "XFAC", "XFAD", "XFCV", "PdlV", "FS0P", "FS0C", "Pdl1", "Pdl2", "PdlP", "PdlM", "PdlI", "ETSn", "NT0t",
            "ET0t", "PT0t", "FT0t", "TSSn", "NT0l", "NT0r", "ET0l", "ET0r", "PT0l", "PT0r", "FT0l", "FT0r", "JWLM",
            "JWRM", "StMM", "InID", "MTpt", "DCIn", "BPwr", "MIC ", "MIC1", "MIC2", "McA1", "McA2", "MICT", "FUsr",
            "PhnA", "PhnB", "PhnC", "PhnD", "CueA", "CueB", "CueC", "CueD", "SpxA", "SpXB", "SpxB", "SpxC", "SpxD",
            "DiMA", "DiMC", "RKey", "Keys", "FltA", "FltB", "FltC", "FltD", "JOGT"};
        std::map<uint32_t, uint32_t> keys;
        // The floats go in first, so a key listed in both groups would stay a float.
        for (std::string_view text : floats)
            keys.emplace(key(text), PropertyFloat);
        for (std::string_view text : unsigneds)
            keys.emplace(key(text), PropertyUnsigned); // a repeated key keeps its first entry
        return keys;
    }();
    return table;
}

// Labels are found by position, so a new one in the middle shifts all that follow. The size stands
// in both the return type and the array and must match the list: with too few texts the remaining
// pointers would be null. "MASTER " carries a trailing space that is part of the text.
const std::array<const char*, 21>& messageTypeLabels() {
    static constexpr std::array<const char*, 21> labels = {
        "NOTE ON", "CTRL CH", "POLY AT", "PROG CH", "CHAN AT", "PITCHB",  "SONGPOS", "PLAY", "CONT", "STOP",   "MCU",
        "BUTTON",  "DN",      "UP",      "VPOT",    "CHANNEL", "MASTER ", "WHEEL",   "L",    "R",    "GENERIC"};
    return labels;
}

} // namespace OV::QHL2
