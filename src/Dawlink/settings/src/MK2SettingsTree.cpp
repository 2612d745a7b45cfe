// The V-OZ2 settings file's tree, key by key. The readers fill the record's fields in place, so that fields the file
// does not hold (current values, flag bits 2-7, the page's runtime fields) keep what the record had; the writers
// append the keys in the file's order.

#include "OV/Dawlink/Settings/MK2SettingsTree.h"
#include "OV/Dawlink/Settings/MK2SettingsFile.h"

#include "TreeValues.h"

#include <algorithm>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

namespace {

using OV::hw::plenara_dirix::mk1_am::cmm::detail::putChild;
using OV::hw::plenara_dirix::mk1_am::cmm::detail::putText;
using OV::hw::plenara_dirix::mk1_am::cmm::detail::readBool;
using OV::hw::plenara_dirix::mk1_am::cmm::detail::readInteger;
using OV::hw::plenara_dirix::mk1_am::cmm::detail::textOf;
using OV::hw::plenara_dirix::mk1_am::cmm::detail::Tree;

// The versions from which keys exist.
constexpr uint32_t kVelocityCurveVersion = 1;
constexpr uint32_t kTouchStripVersion = 3;
constexpr uint32_t kTemplateNameVersion = 4;

// --- reading ---

uint8_t withModeBits(uint8_t flags, uint8_t mode) {
    return uint8_t((flags & ~kModeBits) | (mode & kModeBits));
}

// The assignment keys every knob, button, pedal and touch strip begins with.
template <class Record> void readAssignment(const Tree& node, Record& record) {
    record.messageType = readInteger<uint8_t>(node, "MIDIType");
    record.number = readInteger<uint8_t>(node, "MIDIId");
    record.channel = readInteger<uint8_t>(node, "Channel");
}

void readKnob(const Tree& node, Knob& knob, SlotName& name) {
    setName(name, textOf(node, "Name"));
    readAssignment(node, knob);
    knob.minimum = readInteger<int16_t>(node, "Min");
    knob.maximum = readInteger<int16_t>(node, "Max");
    knob.increment = readInteger<int16_t>(node, "Inc");
    knob.flags = withModeBits(knob.flags, readInteger<uint8_t>(node, "Mode"));
}

// A button, or a foot-switch contact (which has no name).
void readButtonFields(const Tree& node, Button& button) {
    readAssignment(node, button);
    button.offValue = readInteger<int16_t>(node, "Off");
    button.onValue = readInteger<int16_t>(node, "On");
    button.increment = readInteger<int16_t>(node, "Inc");
    button.flags = withModeBits(button.flags, readInteger<uint8_t>(node, "Behavior"));
}

void readButton(const Tree& node, Button& button, SlotName& name) {
    setName(name, textOf(node, "Name"));
    readButtonFields(node, button);
}

// The first eight members fill the slots in order; further members are ignored, missing ones leave their slots.
template <class Record, class Read>
void readSlots(const Tree& list, std::array<Record, Page::kSlotCount>& records,
               std::array<SlotName, Page::kSlotCount>& names, Read read) {
    std::size_t index = 0;
    for (const auto& member : list) {
        if (index == Page::kSlotCount)
            break;
        read(member.second, records[index], names[index]);
        ++index;
    }
}

void readPage(const Tree& node, Page& page) {
    readSlots(node.get_child("knobs"), page.knobs, page.knobNames, readKnob);
    readSlots(node.get_child("buttons"), page.buttons, page.buttonNames, readButton);
}

KeyZone readKeyZone(const Tree& node) {
    KeyZone zone;
    zone.upperKey = readInteger<uint8_t>(node, "UpperKey");
    zone.transpose = readInteger<int8_t>(node, "Transpose");
    zone.channel = readInteger<uint8_t>(node, "Channel");
    zone.off = readBool(node, "Off");
    zone.colour = readInteger<uint8_t>(node, "Color");
    return zone;
}

void readTemplate(const Tree& node, uint32_t version, Template& result) {
    if (version >= kTemplateNameVersion) {
        setName(result.name, textOf(node, "Name"));
        for (const auto& member : node.get_child("keyzones"))
            result.keyZones.push_back(readKeyZone(member.second));
    }
    const Tree& pages = node.get_child("pages");
    result.pages.resize(pages.size());
    auto page = result.pages.begin();
    for (const auto& member : pages)
        readPage(member.second, *page++);
}

void readPedal(const Tree& node, Pedal& pedal) {
    readAssignment(node, pedal);
    pedal.minimum = readInteger<int16_t>(node, "Min");
    pedal.maximum = readInteger<int16_t>(node, "Max");
}

void readPedalConfig(const Tree& node, PedalConfig& config) {
    config.continuousMode = readBool(node, "ContiniuousMode");
    config.invert = readBool(node, "Invert");
    config.swapTipAndRing = readBool(node, "SwapTR");
}

void readPedals(const Tree& node, Settings& settings) {
    readPedal(node.get_child("pedalA"), settings.pedalA);
    readPedalConfig(node.get_child("pedalConfigA"), settings.pedalConfigA);
    readButtonFields(node.get_child("fsTipA"), settings.fsTipA);
    readButtonFields(node.get_child("fsRingA"), settings.fsRingA);
    readPedal(node.get_child("pedalB"), settings.pedalB);
    readPedalConfig(node.get_child("pedalConfigB"), settings.pedalConfigB);
    readButtonFields(node.get_child("fsTipB"), settings.fsTipB);
    readButtonFields(node.get_child("fsRingB"), settings.fsRingB);
}

void readTouchStrip(const Tree& node, TouchStrip& strip) {
    readAssignment(node, strip);
    strip.minimum = readInteger<int16_t>(node, "Min");
    strip.maximum = readInteger<int16_t>(node, "Max");
    strip.parameter = readInteger<uint8_t>(node, "Param1");
    strip.centreValue = readInteger<uint16_t>(node, "CenterValue");
    strip.physicsModel = readInteger<uint8_t>(node, "PhysicsModel");
}

// --- writing ---

void putNumber(Tree& node, const char* key, int64_t value) {
    putText(node, key, std::to_string(value));
}

void putUnsigned(Tree& node, const char* key, uint64_t value) {
    putText(node, key, std::to_string(value));
}

void putBool(Tree& node, const char* key, bool value) {
    putText(node, key, value ? "true" : "false");
}

// A list as an object whose members are keyed "0", "1", ...; without members the node stays the empty string.
template <class Records, class Write> Tree listNode(const Records& records, Write write) {
    Tree list;
    std::size_t index = 0;
    for (const auto& record : records)
        putChild(list, std::to_string(index++).c_str(), write(record));
    return list;
}

template <class Record> void putAssignment(Tree& node, const Record& record) {
    putNumber(node, "MIDIType", record.messageType);
    putNumber(node, "MIDIId", record.number);
    putNumber(node, "Channel", record.channel);
}

Tree knobNode(const Knob& knob, const SlotName& name) {
    Tree node;
    putText(node, "Name", std::string(nameText(name)));
    putAssignment(node, knob);
    putNumber(node, "Min", knob.minimum);
    putNumber(node, "Max", knob.maximum);
    putNumber(node, "Inc", knob.increment);
    putNumber(node, "Mode", knob.flags & kModeBits);
    return node;
}

void putButtonFields(Tree& node, const Button& button) {
    putAssignment(node, button);
    putNumber(node, "Off", button.offValue);
    putNumber(node, "On", button.onValue);
    putNumber(node, "Inc", button.increment);
    putNumber(node, "Behavior", button.flags & kModeBits);
}

Tree buttonNode(const Button& button, const SlotName& name) {
    Tree node;
    putText(node, "Name", std::string(nameText(name)));
    putButtonFields(node, button);
    return node;
}

Tree footSwitchNode(const Button& button) {
    Tree node;
    putButtonFields(node, button);
    return node;
}

template <class Record, class Write>
Tree slotsNode(const std::array<Record, Page::kSlotCount>& records, const std::array<SlotName, Page::kSlotCount>& names,
               Write write) {
    Tree list;
    for (std::size_t index = 0; index < Page::kSlotCount; ++index)
        putChild(list, std::to_string(index).c_str(), write(records[index], names[index]));
    return list;
}

Tree pageNode(const Page& page) {
    Tree node;
    putChild(node, "knobs", slotsNode(page.knobs, page.knobNames, knobNode));
    putChild(node, "buttons", slotsNode(page.buttons, page.buttonNames, buttonNode));
    return node;
}

Tree keyZoneNode(const KeyZone& zone) {
    Tree node;
    putNumber(node, "UpperKey", zone.upperKey);
    putNumber(node, "Transpose", zone.transpose);
    putNumber(node, "Channel", zone.channel);
    putBool(node, "Off", zone.off);
    putNumber(node, "Color", zone.colour);
    return node;
}

Tree templateNode(const Template& record, uint32_t version) {
    Tree node;
    if (version >= kTemplateNameVersion) {
        putText(node, "Name", std::string(nameText(record.name)));
        putChild(node, "keyzones", listNode(record.keyZones, keyZoneNode));
    }
    putChild(node, "pages", listNode(record.pages, pageNode));
    return node;
}

Tree pedalNode(const Pedal& pedal) {
    Tree node;
    putAssignment(node, pedal);
    putNumber(node, "Min", pedal.minimum);
    putNumber(node, "Max", pedal.maximum);
    return node;
}

Tree pedalConfigNode(const PedalConfig& config) {
    Tree node;
    putBool(node, "ContiniuousMode", config.continuousMode);
    putBool(node, "Invert", config.invert);
    putBool(node, "SwapTR", config.swapTipAndRing);
    return node;
}

Tree pedalsNode(const Settings& settings) {
    Tree node;
    putChild(node, "pedalA", pedalNode(settings.pedalA));
    putChild(node, "pedalConfigA", pedalConfigNode(settings.pedalConfigA));
    putChild(node, "fsTipA", footSwitchNode(settings.fsTipA));
    putChild(node, "fsRingA", footSwitchNode(settings.fsRingA));
    putChild(node, "pedalB", pedalNode(settings.pedalB));
    putChild(node, "pedalConfigB", pedalConfigNode(settings.pedalConfigB));
    putChild(node, "fsTipB", footSwitchNode(settings.fsTipB));
    putChild(node, "fsRingB", footSwitchNode(settings.fsRingB));
    return node;
}

Tree touchStripNode(const TouchStrip& strip) {
    Tree node;
    putAssignment(node, strip);
    putNumber(node, "Min", strip.minimum);
    putNumber(node, "Max", strip.maximum);
    putNumber(node, "Param1", strip.parameter);
    putNumber(node, "CenterValue", strip.centreValue);
    putNumber(node, "PhysicsModel", strip.physicsModel);
    return node;
}

} // namespace

void readMK2SettingsTree(const Tree& tree, Settings& settings) {
    const uint32_t version = std::min(readInteger<uint32_t>(tree, "Version"), kCurrentSettingsVersion);
    settings.activeTemplateIndex = readInteger<uint64_t>(tree, "ActiveTemplateIndex");
    if (version >= kVelocityCurveVersion)
        settings.velocityCurve = readInteger<uint64_t>(tree, "VelocityCurve");
    const Tree& templates = tree.get_child("templates");
    auto next = settings.templates.insert(settings.templates.end(), templates.size(), Template{});
    for (const auto& member : templates)
        readTemplate(member.second, version, *next++);
    readPedals(tree.get_child("pedals"), settings);
    if (version >= kTouchStripVersion)
        readTouchStrip(tree.get_child("touchstrip"), settings.touchStrip);
}

void writeMK2SettingsTree(Tree& tree, const Settings& settings) {
    const uint32_t version = settings.version.value_or(kCurrentSettingsVersion);
    putUnsigned(tree, "Version", version);
    putUnsigned(tree, "ActiveTemplateIndex", settings.activeTemplateIndex);
    if (version >= kVelocityCurveVersion)
        putUnsigned(tree, "VelocityCurve", settings.velocityCurve);
    putChild(tree, "templates",
             listNode(settings.templates, [version](const Template& record) { return templateNode(record, version); }));
    putChild(tree, "pedals", pedalsNode(settings));
    if (version >= kTouchStripVersion)
        putChild(tree, "touchstrip", touchStripNode(settings.touchStrip));
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
