// The readers of the settings records. Each required key is looked up among the members of its object; a missing
// key raises the tree's bad-path error, a value that does not convert its bad-data error, and either ends the whole
// read. Lists take the members of their node in document order whatever their keys, so an object in place of an
// array reads the same and an empty string gives an empty list.

#include "AMSettingsRecords.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

namespace {

// The alternatives of a variant by their "kind" texts, built on every call.
template <class Variant> using TagTable = std::map<std::string, std::function<Variant(const Tree&)>>;

// Reads the alternative that the node's "kind" names, exactly, case included, from the same node.
template <class Variant> Variant readTagged(const Tree& node, const TagTable<Variant>& table) {
    // A node without "kind" already fails here, in textOf, before the table is searched. A kind
    // that is present but not in the table throws below, so an unknown alternative ends the read
    // of the whole document and is not skipped.
    const auto found = table.find(textOf(node, "kind"));
    if (found == table.end())
        throw std::out_of_range("Invalid tag");
    // The alternative's own keys sit beside "kind" in the same object, so the function gets the
    // same node and not a child.
    return found->second(node);
}

// The step of the two relative modes is signed, while the bounds of the absolute mode are
// unsigned. For example, kind "relative" with step "-1" gives Knob::Relative holding -1. The same
// texts are written by writeKnobMode, and the two must change together.
Knob::Mode readKnobMode(const Tree& node) {
    return readTagged<Knob::Mode>(
        node,
        {
            {"absolute",
             [](const Tree& n) -> Knob::Mode {
                 return Knob::Absolute{readInteger<uint8_t>(n, "min"), readInteger<uint8_t>(n, "max")};
             }},
            {"relative", [](const Tree& n) -> Knob::Mode { return Knob::Relative{readInteger<int8_t>(n, "step")}; }},
            {"relative_offset",
             [](const Tree& n) -> Knob::Mode { return Knob::RelativeOffset{readInteger<int8_t>(n, "step")}; }},
        });
}

// Covers what a knob sends. The lambda for "off" ignores its node, so other keys left in such an
// object do no harm.
Knob::Kind readKnobKind(const Tree& node) {
    return readTagged<Knob::Kind>(node, {
                                            {"control_change",
                                             [](const Tree& n) -> Knob::Kind {
                                                 Knob::ControlChange change;
                                                 // The mode is an object of its own with its own
                                                 // "kind", so a control change goes through two tag
                                                 // lookups: "control_change" here, then for instance
                                                 // "absolute" in readKnobMode.
                                                 change.mode = readKnobMode(n.get_child("mode"));
                                                 change.channel = readInteger<uint8_t>(n, "channel");
                                                 change.number = readInteger<uint8_t>(n, "number");
                                                 return change;
                                             }},
                                            {"program_change",
                                             [](const Tree& n) -> Knob::Kind {
                                                 return Knob::ProgramChange{readInteger<uint8_t>(n, "channel"),
                                                                            readInteger<uint8_t>(n, "min"),
                                                                            readInteger<uint8_t>(n, "max")};
                                             }},
                                            {"off", [](const Tree&) -> Knob::Kind { return Knob::Off{}; }},
                                        });
}

// The name and the kind's keys share one object: "name" is read from the very node that
// readKnobKind searches for "kind". The name is required for a knob that is off as well.
Knob readKnob(const Tree& node) {
    Knob knob;
    knob.name = textOf(node, "name");
    knob.kind = readKnobKind(node);
    return knob;
}

Page readPage(const Tree& node) {
    Page page;
    const Tree& knobs = node.get_child("knobs");
    // Checked before the loop, since the index below runs into an array of fixed size without a
    // check of its own. One member more than kKnobCount rejects the document; nothing is cut off
    // silently.
    if (knobs.size() > Page::kKnobCount)
        throw std::out_of_range("Too many knobs");
    // Position alone decides the slot: the first member fills knob 0, the second knob 1. With
    // fewer members than slots, the remaining knobs stay as the Page constructor left them.
    std::size_t index = 0;
    for (const auto& member : knobs)
        page.knobs[index++] = readKnob(member.second);
    return page;
}

// Unlike a knob's control change, a continuous pedal has no "mode" object: its bounds "min" and
// "max" stand directly beside "channel" and "number".
ContinuousPedal::ControlType readContinuousControl(const Tree& node) {
    using ControlType = ContinuousPedal::ControlType;
    return readTagged<ControlType>(node,
                                   {
                                       {"control_change",
                                        [](const Tree& n) -> ControlType {
                                            return ContinuousPedal::ControlChange{
                                                readInteger<uint8_t>(n, "channel"), readInteger<uint8_t>(n, "number"),
                                                readInteger<uint8_t>(n, "min"), readInteger<uint8_t>(n, "max")};
                                        }},
                                       {"program_change",
                                        [](const Tree& n) -> ControlType {
                                            return ContinuousPedal::ProgramChange{readInteger<uint8_t>(n, "channel"),
                                                                                  readInteger<uint8_t>(n, "min"),
                                                                                  readInteger<uint8_t>(n, "max")};
                                        }},
                                   });
}

// The keys differ by mode: "toggle" and "gate" take an "off" and an "on" value, "trigger" a single
// "value", and "inc" a range from "min" to "max". A mode with the keys of another one, such as a
// "trigger" with only "off" and "on", fails on the missing key.
SwitchPedal::Mode readSwitchMode(const Tree& node) {
    using Mode = SwitchPedal::Mode;
    return readTagged<Mode>(
        node,
        {
            {"toggle",
             [](const Tree& n) -> Mode {
                 return SwitchPedal::Toggle{readInteger<uint8_t>(n, "off"), readInteger<uint8_t>(n, "on")};
             }},
            {"trigger", [](const Tree& n) -> Mode { return SwitchPedal::Trigger{readInteger<uint8_t>(n, "value")}; }},
            {"gate",
             [](const Tree& n) -> Mode {
                 return SwitchPedal::Gate{readInteger<uint8_t>(n, "off"), readInteger<uint8_t>(n, "on")};
             }},
            {"inc",
             [](const Tree& n) -> Mode {
                 return SwitchPedal::Inc{readInteger<uint8_t>(n, "min"), readInteger<uint8_t>(n, "max")};
             }},
        });
}

// Reads one contact of a switch pedal. Both alternatives carry a nested "mode" object, which
// readSwitchMode resolves by its own "kind".
SwitchPedal::Contact readContact(const Tree& node) {
    using Contact = SwitchPedal::Contact;
    return readTagged<Contact>(node, {
                                         {"control_change",
                                          [](const Tree& n) -> Contact {
                                              SwitchPedal::ControlChange change;
                                              change.mode = readSwitchMode(n.get_child("mode"));
                                              change.channel = readInteger<uint8_t>(n, "channel");
                                              change.number = readInteger<uint8_t>(n, "number");
                                              return change;
                                          }},
                                         {"program_change",
                                          [](const Tree& n) -> Contact {
                                              // A program change has a mode and a channel but no
                                              // "number"; the values to send come from the mode.
                                              SwitchPedal::ProgramChange change;
                                              change.mode = readSwitchMode(n.get_child("mode"));
                                              change.channel = readInteger<uint8_t>(n, "channel");
                                              return change;
                                          }},
                                     });
}

// The "kind" of the pedal picks the type held in the variant, and only the keys of that type are
// looked up. Going from one pedal type to the other therefore needs a full set of the new type's
// keys.
Globals::Pedal readPedal(const Tree& node) {
    return readTagged<Globals::Pedal>(node, {
                                                {"continuous",
                                                 [](const Tree& n) -> Globals::Pedal {
                                                     ContinuousPedal pedal;
                                                     pedal.isRangeInverted = readBool(n, "isRangeInverted");
                                                     pedal.isTip = readBool(n, "isTip");
                                                     // Three levels of "kind" may be passed on the way
                                                     // down: pedal, control type or contact, and, for a
                                                     // contact, its switch mode.
                                                     pedal.controlType =
                                                         readContinuousControl(n.get_child("controlType"));
                                                     return pedal;
                                                 }},
                                                {"switch",
                                                 [](const Tree& n) -> Globals::Pedal {
                                                     SwitchPedal pedal;
                                                     // Tip and ring are read independently, so one may
                                                     // send control changes and the other program
                                                     // changes. Both are required.
                                                     pedal.tip = readContact(n.get_child("tip"));
                                                     pedal.ring = readContact(n.get_child("ring"));
                                                     return pedal;
                                                 }},
                                            });
}

// Missing, or not an unsigned decimal number: no active template, which is no error.
boost::optional<uint64_t> readActiveTemplateIndex(const Tree& node) {
    // The optional lookup gives an empty result for a missing key, where get_child would throw and
    // end the whole read.
    const auto child = node.get_child_optional("activeTemplateIndex");
    // The limit is the full 64-bit range, so the number is not narrowed on its way into the
    // record.
    const auto value = child ? parseUnsigned(child->data(), UINT64_MAX) : std::nullopt;
    // Made with its value always set, which spares GCC's sanitizer builds a false uninitialised-use warning.
    return boost::make_optional(value.has_value(), value.value_or(0));
}

} // namespace

// Reads the root object. "templates" and "globals" must be present, though the list may be empty;
// "activeTemplateIndex" is the one key that may be missing. The settings are returned only after
// each part has been read, so a caller never gets a half-filled record.
Settings readSettings(const Tree& node) {
    Settings settings;
    // No count is checked because the templates go into a growing container; their number is
    // bounded only by the size limit on the document.
    for (const auto& member : node.get_child("templates"))
        settings.templates.push_back(readTemplate(member.second));
    settings.activeTemplateIndex = readActiveTemplateIndex(node);
    settings.globals = readGlobals(node.get_child("globals"));
    return settings;
}

// Serves both the "globals" object inside the full settings and a document whose root is the
// globals record, so a key added here changes both formats.
Globals readGlobals(const Tree& node) {
    Globals globals;
    globals.velocityCurve = readInteger<uint8_t>(node, "velocityCurve");
    globals.pedal = readPedal(node.get_child("pedal"));
    return globals;
}

Template readTemplate(const Tree& node) {
    Template result;
    result.name = textOf(node, "name");
    const Tree& pages = node.get_child("pages");
    // The same guard as for knobs: it must come before the loop that fills the fixed array of
    // pages.
    if (pages.size() > Template::kPageCount)
        throw std::out_of_range("Too many pages");
    // A document with a single page fills pages[0] and leaves the others at their defaults.
    std::size_t index = 0;
    for (const auto& member : pages)
        result.pages[index++] = readPage(member.second);
    // The channel lies one level deeper, in a "keyboard" object. A missing "keyboard" fails the
    // read just as a missing "midiChannel" does.
    result.midiChannel = readInteger<uint8_t>(node.get_child("keyboard"), "midiChannel");
    return result;
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail
