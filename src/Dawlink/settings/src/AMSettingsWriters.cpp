// The writers of the settings records. Each starts a new node and appends its keys in document order, "kind" first
// in every alternative; every scalar is a text, so the JSON writer quotes it. A list is a node of unnamed children,
// which the JSON writer writes as an array.

#include "AMSettingsRecords.h"
#include "Overloaded.h"
#include "ScalarText.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

namespace {

// The int parameter takes uint8_t and int8_t fields alike without loss: 200 is written as "200"
// and a step of -1 as "-1". A 64-bit value does not fit through here, which is why the active
// template index is converted on its own.
void putNumber(Tree& node, const char* key, int value) {
    putText(node, key, std::to_string(value));
}

// An alternative's node: "kind", then the numbers in the order given.
Tree kindNode(const char* kind, std::initializer_list<std::pair<const char*, int>> numbers = {}) {
    // Starting from an empty node and putting "kind" first fixes the key order for each
    // alternative. Without numbers the node holds "kind" alone, ready for further keys. For
    // example, "relative" with a step of 3 gives kind "relative", then step "3".
    Tree node;
    putText(node, "kind", kind);
    for (const auto& [key, value] : numbers)
        putNumber(node, key, value);
    return node;
}

// The visitor must handle each alternative of the variant, so adding a mode without a lambda here
// stops the build. The reader's table gives no such help: a kind text missing there is found only
// when a document is read.
Tree writeKnobMode(const Knob::Mode& mode) {
    return boost::apply_visitor(Overloaded{
                                    [](const Knob::Absolute& absolute) {
                                        return kindNode("absolute", {{"min", absolute.min}, {"max", absolute.max}});
                                    },
                                    [](const Knob::Relative& relative) {
                                        return kindNode("relative", {{"step", relative.step}});
                                    },
                                    [](const Knob::RelativeOffset& relative) {
                                        return kindNode("relative_offset", {{"step", relative.step}});
                                    },
                                },
                                mode);
}

Tree writeKnob(const Knob& knob) {
    // The visitor returns the node of the kind, and the name is then added to that same node,
    // last. A knob that is off therefore becomes an object with kind "off" followed by its name,
    // with no nested object for the kind.
    Tree node = boost::apply_visitor(
        Overloaded{
            [](const Knob::ControlChange& change) {
                // Made without numbers because "mode" has to stand between "kind" and the numbers;
                // passing them to kindNode would put them ahead of it.
                Tree kind = kindNode("control_change");
                putChild(kind, "mode", writeKnobMode(change.mode));
                putNumber(kind, "channel", change.channel);
                putNumber(kind, "number", change.number);
                return kind;
            },
            [](const Knob::ProgramChange& change) {
                return kindNode("program_change",
                                {{"channel", change.channel}, {"min", change.min}, {"max", change.max}});
            },
            [](const Knob::Off&) { return kindNode("off"); },
        },
        knob.kind);
    putText(node, "name", knob.name);
    return node;
}

// Writes each slot of the knob array, including knobs that are off, because readPage assigns knobs
// by position. Leaving one out would move the later knobs down a slot.
Tree writePage(const Page& page) {
    Tree knobs;
    for (const Knob& knob : page.knobs)
        putChild(knobs, "", writeKnob(knob));
    Tree node;
    // The list is moved since it is not used again, which avoids a copy of the whole subtree.
    putChild(node, "knobs", std::move(knobs));
    return node;
}

// Both alternatives hold plain numbers only, so one kindNode call makes the complete node, with
// the bounds last.
Tree writeContinuousControl(const ContinuousPedal::ControlType& control) {
    return boost::apply_visitor(
        Overloaded{
            [](const ContinuousPedal::ControlChange& change) {
                return kindNode(
                    "control_change",
                    {{"channel", change.channel}, {"number", change.number}, {"min", change.min}, {"max", change.max}});
            },
            [](const ContinuousPedal::ProgramChange& change) {
                return kindNode("program_change",
                                {{"channel", change.channel}, {"min", change.min}, {"max", change.max}});
            },
        },
        control);
}

// The kind texts and key names must match the table in readSwitchMode exactly, case included. A
// gate with off 0 and on 127 becomes kind "gate", off "0", on "127".
Tree writeSwitchMode(const SwitchPedal::Mode& mode) {
    return boost::apply_visitor(Overloaded{
                                    [](const SwitchPedal::Toggle& toggle) {
                                        return kindNode("toggle", {{"off", toggle.off}, {"on", toggle.on}});
                                    },
                                    [](const SwitchPedal::Trigger& trigger) {
                                        return kindNode("trigger", {{"value", trigger.value}});
                                    },
                                    [](const SwitchPedal::Gate& gate) {
                                        return kindNode("gate", {{"off", gate.off}, {"on", gate.on}});
                                    },
                                    [](const SwitchPedal::Inc& inc) {
                                        return kindNode("inc", {{"min", inc.min}, {"max", inc.max}});
                                    },
                                },
                                mode);
}

// A contact: "kind", its switch mode, then its numbers.
Tree contactNode(const char* kind, const SwitchPedal::Mode& mode,
                 std::initializer_list<std::pair<const char*, int>> numbers) {
    // As with a knob's control change, the mode goes in after "kind" and before the numbers, so
    // these cannot be passed to kindNode.
    Tree node = kindNode(kind);
    putChild(node, "mode", writeSwitchMode(mode));
    for (const auto& [key, value] : numbers)
        putNumber(node, key, value);
    return node;
}

// Called once for the tip and once for the ring. The program change passes the channel alone, as
// its record has no number.
Tree writeContact(const SwitchPedal::Contact& contact) {
    return boost::apply_visitor(
        Overloaded{
            [](const SwitchPedal::ControlChange& change) {
                return contactNode("control_change", change.mode,
                                   {{"channel", change.channel}, {"number", change.number}});
            },
            [](const SwitchPedal::ProgramChange& change) {
                return contactNode("program_change", change.mode, {{"channel", change.channel}});
            },
        },
        contact);
}

// The pedal's own keys come directly after "kind"; the control type or the two contacts follow as
// nested objects, each with a "kind" of its own.
Tree writePedal(const Globals::Pedal& pedal) {
    return boost::apply_visitor(Overloaded{
                                    [](const ContinuousPedal& continuous) {
                                        Tree node = kindNode("continuous");
                                        // The two flags are written as texts too, in the form
                                        // boolText gives.
                                        putText(node, "isRangeInverted", boolText(continuous.isRangeInverted));
                                        putText(node, "isTip", boolText(continuous.isTip));
                                        putChild(node, "controlType", writeContinuousControl(continuous.controlType));
                                        return node;
                                    },
                                    [](const SwitchPedal& switchPedal) {
                                        Tree node = kindNode("switch");
                                        putChild(node, "tip", writeContact(switchPedal.tip));
                                        putChild(node, "ring", writeContact(switchPedal.ring));
                                        return node;
                                    },
                                },
                                pedal);
}

} // namespace

// Puts together the root object in the order templates, active index, globals. The templates and
// globals come from the same writers that make the partial documents, so a part looks the same in
// both.
Tree writeSettings(const Settings& settings) {
    Tree node;
    Tree templates; // an empty list stays an empty text: the JSON writer writes ""
    for (const Template& templateRecord : settings.templates)
        putChild(templates, "", writeTemplate(templateRecord));
    putChild(node, "templates", std::move(templates));
    // The key is left out when no index is set, and also when the template list is empty, where an
    // index would point at nothing. The reader takes a missing key as no active template. The text
    // starts with a space: index 2 is written as " 2".
    if (!settings.templates.empty() && settings.activeTemplateIndex)
        putText(node, "activeTemplateIndex", " " + std::to_string(*settings.activeTemplateIndex));
    putChild(node, "globals", writeGlobals(settings.globals));
    return node;
}

// Velocity curve first, then the pedal as a nested object, whichever pedal type is held.
Tree writeGlobals(const Globals& globals) {
    Tree node;
    putNumber(node, "velocityCurve", globals.velocityCurve);
    putChild(node, "pedal", writePedal(globals.pedal));
    return node;
}

Tree writeTemplate(const Template& templateRecord) {
    Tree node;
    // The template's name ends at its first zero byte; knob names are written whole.
    const std::string& name = templateRecord.name;
    // Without a zero byte, find gives npos and substr keeps the whole name. With one, the bytes
    // from it onward are dropped: "Lead", a zero byte and "old" is written as "Lead".
    putText(node, "name", name.substr(0, name.find('\0')));
    Tree pages;
    // All pages are written in array order, as readTemplate places them by position.
    for (const Page& page : templateRecord.pages)
        putChild(pages, "", writePage(page));
    putChild(node, "pages", std::move(pages));
    // The channel gets a "keyboard" object of its own, because readTemplate looks for it there and
    // not beside the name.
    Tree keyboard;
    putNumber(keyboard, "midiChannel", templateRecord.midiChannel);
    putChild(node, "keyboard", std::move(keyboard));
    return node;
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail
