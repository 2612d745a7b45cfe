// The readers of the settings records. Each required key is looked up among the members of its object; a missing
// key raises the tree's bad-path error, a value that does not convert its bad-data error, and either ends the whole
// read. Lists take the members of their node in document order whatever their keys, so an object in place of an
// array reads the same and an empty string gives an empty list.

#include "AMSettingsRecords.h"
#include "ScalarText.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

namespace {

using boost::property_tree::ptree_bad_data;

const std::string& textOf(const Tree& node, const char* key) {
    return node.get_child(key).data();
}

[[noreturn]] void badData(const char* type, const std::string& text) {
    throw ptree_bad_data(std::string("conversion of data to type \"") + type + "\" failed", text);
}

uint8_t readUnsignedByte(const Tree& node, const char* key) {
    const std::string& text = textOf(node, key);
    const auto value = parseUnsigned(text, 255);
    if (!value)
        badData("unsigned byte", text);
    return uint8_t(*value);
}

int8_t readSignedByte(const Tree& node, const char* key) {
    const std::string& text = textOf(node, key);
    const auto value = parseSigned(text, -128, 127);
    if (!value)
        badData("signed byte", text);
    return int8_t(*value);
}

bool readBool(const Tree& node, const char* key) {
    const std::string& text = textOf(node, key);
    const auto value = parseBool(text);
    if (!value)
        badData("bool", text);
    return *value;
}

// The alternatives of a variant by their "kind" texts, built on every call.
template <class Variant> using TagTable = std::map<std::string, std::function<Variant(const Tree&)>>;

// Reads the alternative that the node's "kind" names, exactly, case included, from the same node.
template <class Variant> Variant readTagged(const Tree& node, const TagTable<Variant>& table) {
    const auto found = table.find(textOf(node, "kind"));
    if (found == table.end())
        throw std::out_of_range("Invalid tag");
    return found->second(node);
}

Knob::Mode readKnobMode(const Tree& node) {
    return readTagged<Knob::Mode>(
        node, {
                  {"absolute",
                   [](const Tree& n) -> Knob::Mode {
                       return Knob::Absolute{readUnsignedByte(n, "min"), readUnsignedByte(n, "max")};
                   }},
                  {"relative", [](const Tree& n) -> Knob::Mode { return Knob::Relative{readSignedByte(n, "step")}; }},
                  {"relative_offset",
                   [](const Tree& n) -> Knob::Mode { return Knob::RelativeOffset{readSignedByte(n, "step")}; }},
              });
}

Knob::Kind readKnobKind(const Tree& node) {
    return readTagged<Knob::Kind>(node, {
                                            {"control_change",
                                             [](const Tree& n) -> Knob::Kind {
                                                 Knob::ControlChange change;
                                                 change.mode = readKnobMode(n.get_child("mode"));
                                                 change.channel = readUnsignedByte(n, "channel");
                                                 change.number = readUnsignedByte(n, "number");
                                                 return change;
                                             }},
                                            {"program_change",
                                             [](const Tree& n) -> Knob::Kind {
                                                 return Knob::ProgramChange{readUnsignedByte(n, "channel"),
                                                                            readUnsignedByte(n, "min"),
                                                                            readUnsignedByte(n, "max")};
                                             }},
                                            {"off", [](const Tree&) -> Knob::Kind { return Knob::Off{}; }},
                                        });
}

Knob readKnob(const Tree& node) {
    Knob knob;
    knob.name = textOf(node, "name");
    knob.kind = readKnobKind(node);
    return knob;
}

Page readPage(const Tree& node) {
    Page page;
    const Tree& knobs = node.get_child("knobs");
    if (knobs.size() > Page::kKnobCount)
        throw std::out_of_range("Too many knobs");
    std::size_t index = 0;
    for (const auto& member : knobs)
        page.knobs[index++] = readKnob(member.second);
    return page;
}

ContinuousPedal::ControlType readContinuousControl(const Tree& node) {
    using ControlType = ContinuousPedal::ControlType;
    return readTagged<ControlType>(node, {
                                             {"control_change",
                                              [](const Tree& n) -> ControlType {
                                                  return ContinuousPedal::ControlChange{
                                                      readUnsignedByte(n, "channel"), readUnsignedByte(n, "number"),
                                                      readUnsignedByte(n, "min"), readUnsignedByte(n, "max")};
                                              }},
                                             {"program_change",
                                              [](const Tree& n) -> ControlType {
                                                  return ContinuousPedal::ProgramChange{readUnsignedByte(n, "channel"),
                                                                                        readUnsignedByte(n, "min"),
                                                                                        readUnsignedByte(n, "max")};
                                              }},
                                         });
}

SwitchPedal::Mode readSwitchMode(const Tree& node) {
    using Mode = SwitchPedal::Mode;
    return readTagged<Mode>(
        node, {
                  {"toggle",
                   [](const Tree& n) -> Mode {
                       return SwitchPedal::Toggle{readUnsignedByte(n, "off"), readUnsignedByte(n, "on")};
                   }},
                  {"trigger", [](const Tree& n) -> Mode { return SwitchPedal::Trigger{readUnsignedByte(n, "value")}; }},
                  {"gate",
                   [](const Tree& n) -> Mode {
                       return SwitchPedal::Gate{readUnsignedByte(n, "off"), readUnsignedByte(n, "on")};
                   }},
                  {"inc",
                   [](const Tree& n) -> Mode {
                       return SwitchPedal::Inc{readUnsignedByte(n, "min"), readUnsignedByte(n, "max")};
                   }},
              });
}

SwitchPedal::Contact readContact(const Tree& node) {
    using Contact = SwitchPedal::Contact;
    return readTagged<Contact>(node, {
                                         {"control_change",
                                          [](const Tree& n) -> Contact {
                                              SwitchPedal::ControlChange change;
                                              change.mode = readSwitchMode(n.get_child("mode"));
                                              change.channel = readUnsignedByte(n, "channel");
                                              change.number = readUnsignedByte(n, "number");
                                              return change;
                                          }},
                                         {"program_change",
                                          [](const Tree& n) -> Contact {
                                              SwitchPedal::ProgramChange change;
                                              change.mode = readSwitchMode(n.get_child("mode"));
                                              change.channel = readUnsignedByte(n, "channel");
                                              return change;
                                          }},
                                     });
}

Globals::Pedal readPedal(const Tree& node) {
    return readTagged<Globals::Pedal>(node, {
                                                {"continuous",
                                                 [](const Tree& n) -> Globals::Pedal {
                                                     ContinuousPedal pedal;
                                                     pedal.isRangeInverted = readBool(n, "isRangeInverted");
                                                     pedal.isTip = readBool(n, "isTip");
                                                     pedal.controlType =
                                                         readContinuousControl(n.get_child("controlType"));
                                                     return pedal;
                                                 }},
                                                {"switch",
                                                 [](const Tree& n) -> Globals::Pedal {
                                                     SwitchPedal pedal;
                                                     pedal.tip = readContact(n.get_child("tip"));
                                                     pedal.ring = readContact(n.get_child("ring"));
                                                     return pedal;
                                                 }},
                                            });
}

// Missing, or not an unsigned decimal number: no active template, which is no error.
boost::optional<uint64_t> readActiveTemplateIndex(const Tree& node) {
    const auto child = node.get_child_optional("activeTemplateIndex");
    const auto value = child ? parseUnsigned(child->data(), UINT64_MAX) : std::nullopt;
    // Made with its value always set, which spares GCC's sanitizer builds a false uninitialised-use warning.
    return boost::make_optional(value.has_value(), value.value_or(0));
}

} // namespace

Settings readSettings(const Tree& node) {
    Settings settings;
    for (const auto& member : node.get_child("templates"))
        settings.templates.push_back(readTemplate(member.second));
    settings.activeTemplateIndex = readActiveTemplateIndex(node);
    settings.globals = readGlobals(node.get_child("globals"));
    return settings;
}

Globals readGlobals(const Tree& node) {
    Globals globals;
    globals.velocityCurve = readUnsignedByte(node, "velocityCurve");
    globals.pedal = readPedal(node.get_child("pedal"));
    return globals;
}

Template readTemplate(const Tree& node) {
    Template result;
    result.name = textOf(node, "name");
    const Tree& pages = node.get_child("pages");
    if (pages.size() > Template::kPageCount)
        throw std::out_of_range("Too many pages");
    std::size_t index = 0;
    for (const auto& member : pages)
        result.pages[index++] = readPage(member.second);
    result.midiChannel = readUnsignedByte(node.get_child("keyboard"), "midiChannel");
    return result;
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail
