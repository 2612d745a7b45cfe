/*
 * Checks what assignments do from the outside: the defaults a new one gets, how a message type
 * change reshapes its range, number, behaviour and name, how names are shortened, and how LED
 * children and copied settings follow a parent. Most tests build an assignment on the stack, call
 * one setter and read the public fields back; the LED tests go through an AssignmentMap, which
 * creates the children and links them to their parent. Order matters throughout, because setting
 * the type overwrites fields that were set earlier. The table-driven tests add the failing case to
 * the message, since one assertion serves every row.
 */
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/LedColourPalette.h"
#include "OV/QHL2/NameAbbreviation.h"
#include "model/NoteNames.h"

#include "OV/GP/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

using namespace OV::QHL2;

namespace {

using B = IButtonAssignment;

// Starts from a fresh string on each call, so text left by an earlier call cannot make an
// expectation pass.
std::string defaultName(const Assignment& a) {
    std::string name;
    a.makeDefaultName(name);
    return name;
}

TEST(AssignmentDefaults, NewKnobHasItsKindDefaults) {
    Assignment knob(KindKnob, "Knob3");
    EXPECT_EQ(knob.knob.range, 360);
    EXPECT_EQ(knob.knob.steps, 20);
    EXPECT_EQ(knob.messageType, MsgControlChange);
    EXPECT_EQ(knob.midiNumber, 1);
    EXPECT_EQ(knob.midiChannel, 0);
    EXPECT_EQ(knob.minValue, 0);
    EXPECT_EQ(knob.maxValue, 127);
    EXPECT_EQ(knob.normalizedValue, 0.0f);
    EXPECT_EQ(knob.controlId, NoControl);
    // A new assignment starts disabled, so the naming tests have to enable it first: a disabled
    // one is named "Off" whatever its type.
    EXPECT_FALSE(knob.enabled);
    EXPECT_FALSE(knob.wrap);

    Assignment strip(KindTouchstrip, "Strip");
    EXPECT_EQ(strip.touchstrip.walls, 1);
    EXPECT_EQ(strip.touchstrip.gravity, 13);
    EXPECT_EQ(strip.touchstrip.friction, 6);
    EXPECT_EQ(strip.touchstrip.springStrength, 3);
    EXPECT_EQ(strip.touchstrip.stripSteps, 3);
    EXPECT_EQ(strip.touchstrip.display, 1);

    Assignment pad(KindPadPressure, "Pad1");
    EXPECT_FLOAT_EQ(pad.pad.noteOnPressure, 0.2f);
    EXPECT_FLOAT_EQ(pad.pad.noteOffPressure, 0.1f);
    EXPECT_EQ(pad.button.reaction, B::ReactionOnPress);

    // Unset kind gets the MIDI defaults too: no wrap, CC 1.
    Assignment unset;
    EXPECT_EQ(unset.kind, KindUnset);
    EXPECT_FALSE(unset.wrap);
    EXPECT_EQ(unset.messageType, MsgControlChange);
}

TEST(AssignmentDefaults, BuildersSetAndRestoreProcessDefaults) {
    {
        // The inner braces matter: the defaults are shared by the whole process and are put back
        // when scope is destroyed, so the checks after the block must run outside it. A leaked
        // default would change the buttons built by later tests.
        ScopedAssignmentDefaults scope(B::BehaviorGate, true);
        Assignment button(KindButton, "B");
        EXPECT_EQ(button.behavior(), B::BehaviorGate);
        EXPECT_EQ(button.button.onIfDown, 1);
    }
    EXPECT_EQ(defaultButtonBehavior(), 0);
    EXPECT_FALSE(defaultOnIfDown());
    Assignment button(KindButton, "B");
    EXPECT_EQ(button.behavior(), B::BehaviorToggle);
}

TEST(AssignmentMessageType, RangesFollowTheType) {
    Assignment knob(KindKnob, "K");
    // Pitch bend is a 14-bit value from 0 to 16383 with its rest position at 8192. A knob gets the
    // whole span and rests in the middle, while a button starts at 8192 and so covers only the
    // upper half.
    knob.setMessageType(MsgPitchBend);
    EXPECT_EQ(knob.minValue, 0);
    EXPECT_EQ(knob.defaultValue, 8192);
    EXPECT_EQ(knob.maxValue, 16383);

    Assignment button(KindButton, "B");
    button.setMessageType(MsgPitchBend);
    EXPECT_EQ(button.minValue, 8192);
    EXPECT_EQ(button.maxValue, 16383);

    // Going back to a 7-bit type must reset all three values; a leftover default of 8192 would lie
    // outside 0 to 127.
    knob.setMessageType(MsgControlChange);
    EXPECT_EQ(knob.minValue, 0);
    EXPECT_EQ(knob.defaultValue, 0);
    EXPECT_EQ(knob.maxValue, 127);

    Assignment centred(KindKnob, "C");
    // The flag is set before the type because setMessageType is what works out the range. It gives
    // a knob the same 8192 minimum that a button gets.
    centred.controlFlags = FlagCentre;
    centred.setMessageType(MsgPitchBend);
    EXPECT_EQ(centred.minValue, 8192);
}

TEST(AssignmentMessageType, McuNumbersAreClamped) {
    Assignment vpot(KindKnob, "V");
    vpot.setMessageType(MsgMcuVPot);
    EXPECT_EQ(vpot.midiNumber, 16);
    vpot.midiNumber = 30;
    // V-Pot numbers run from 16 to 23. With false, 30 stops at the upper end, 23; with true it
    // goes to the lower end, 16. That is a jump to the start and not a modulo step, which would
    // give 22.
    vpot.clampMcuNumber(false);
    EXPECT_EQ(vpot.midiNumber, 23);
    vpot.midiNumber = 30;
    vpot.clampMcuNumber(true);
    EXPECT_EQ(vpot.midiNumber, 16);

    Assignment button(KindButton, "M");
    // Changing the type also replaces the number, here the default 1 by 0, and turns the default
    // toggle behaviour into a gate.
    button.setMessageType(MsgMcuButton);
    EXPECT_EQ(button.midiNumber, 0);
    EXPECT_EQ(button.behavior(), B::BehaviorGate);
    button.setMcuNumberRecursive(120);
    EXPECT_EQ(button.midiNumber, 103);
    button.setMcuNumberRecursive(255); // 128 and above become 127 first
    EXPECT_EQ(button.midiNumber, 103);

    Assignment cc(KindKnob, "C");
    // The upper limit depends on the type: 103 for an MCU button, but 127 for a control change.
    // The setter therefore serves ordinary MIDI numbers too, despite its name.
    cc.setMcuNumberRecursive(200);
    EXPECT_EQ(cc.midiNumber, 127);
}

TEST(AssignmentMessageType, ButtonBehaviourFollowsTheType) {
    struct Case {
        int32_t behaviour;
        int32_t type;
        int32_t expected;
    };
    // Each row gives the behaviour before, the new type and the behaviour after. A note keeps
    // toggle but turns trigger and increment into gate, while pitch bend turns increment into
    // toggle.
    const Case cases[] = {
        {B::BehaviorTrigger, MsgNote, B::BehaviorGate},     {B::BehaviorIncrement, MsgNote, B::BehaviorGate},
        {B::BehaviorToggle, MsgNote, B::BehaviorToggle},    {B::BehaviorIncrement, MsgPitchBend, B::BehaviorToggle},
        {B::BehaviorGate, MsgPitchBend, B::BehaviorGate},   {B::BehaviorToggle, MsgStart, B::BehaviorTrigger},
        {B::BehaviorToggle, MsgMcuButton, B::BehaviorGate},
    };
    for (const Case& c : cases) {
        // A new button for each row keeps one conversion from feeding into the next.
        Assignment button(KindButton, "B");
        button.setBehavior(c.behaviour, true);
        button.setMessageType(c.type);
        EXPECT_EQ(button.behavior(), c.expected) << "behaviour " << c.behaviour << " type " << c.type;
    }
}

TEST(AssignmentMessageType, ClearsTheUserName) {
    Assignment knob(KindKnob, "K");
    knob.name = "Cutoff";
    // Code that sets both a type and a name must set the type first, or the name is lost.
    knob.setMessageType(MsgNote);
    EXPECT_TRUE(knob.name.empty());
}

TEST(AssignmentRange, ClampToRange) {
    Assignment knob(KindKnob, "K");
    EXPECT_EQ(knob.clampToRange(200), 0); // outside becomes low, not high
    EXPECT_EQ(knob.clampToRange(64), 64);

    Assignment increment(KindButton, "I");
    increment.setBehavior(B::BehaviorIncrement, false);
    increment.maxValue = 10;
    increment.increment = 2;
    // An increment button does not keep the 5, although it lies within 0 to 10. It is parked one
    // step before the start, 0 - 2 = -2, so that adding the increment gives 0.
    EXPECT_EQ(increment.clampToRange(5), -2);
    increment.wrap = true;
    // With wrap the parking place is 10 - 2 + 1 = 9. One more step gives 11, the first value past
    // the maximum, which corresponds to 0 in a cycle of 11 values.
    EXPECT_EQ(increment.clampToRange(5), 9);
}

TEST(AssignmentNames, DefaultNames) {
    struct Case {
        int32_t kind;
        int32_t type;
        int number;
        const char* expected;
    };
    // Numbers count from zero but names count from one: MCU button 0 is "Record 1", and V-Pot 16,
    // the first of its range, is "V-Pot 1". Button 103 shows the fallback for a number without a
    // name of its own. Note 60 is spelled "C3" for a pad trigger, but a wheel gets just "Note".
    const Case cases[] = {
        {KindKnob, MsgControlChange, 7, "CC 7"},
        {KindButton, MsgMcuButton, 93, "Stop"},
        {KindButton, MsgMcuButton, 60, "F7"},
        {KindButton, MsgMcuButton, 0, "Record 1"},
        {KindButton, MsgMcuButton, 39, "V-Pot 8"},
        {KindButton, MsgMcuButton, 101, "Scrub"},
        {KindButton, MsgMcuButton, 103, "Button 104"},
        {KindKnob, MsgMcuVPot, 16, "V-Pot 1"},
        {KindKnob, MsgMcuChannel, 2, "Channel 3"},
        {KindPadTrigger, MsgNote, 60, "C3"},
        {KindWheel, MsgNote, 60, "Note"},
        {KindKnob, MsgPitchBend, 0, "Pitchbend"},
        {KindButton, MsgContinue, 0, "Cont."},
    };
    for (const Case& c : cases) {
        Assignment a(c.kind, "Id");
        a.enabled = true;
        // The type goes first because it resets the number for MCU types and decides the limit
        // applied to the number set next.
        a.setMessageType(c.type);
        a.setMcuNumberRecursive(static_cast<uint32_t>(c.number));
        EXPECT_EQ(defaultName(a), c.expected) << "type " << c.type << " number " << c.number;
    }
}

TEST(AssignmentNames, ProgramChangeIncDecAndFallbacks) {
    Assignment pc(KindButton, "B");
    pc.enabled = true;
    pc.setMessageType(MsgProgramChange);
    pc.setBehavior(B::BehaviorIncrement, false);
    EXPECT_EQ(defaultName(pc), "PC Inc");
    // The sign of the increment alone picks between "Inc" and "Dec".
    pc.increment = -1;
    EXPECT_EQ(defaultName(pc), "PC Dec");

    pc.enabled = false;
    EXPECT_EQ(defaultName(pc), "Off");

    Assignment odd(KindPedal, "Expression");
    odd.enabled = true;
    // Written directly to the field to get a type that has no name. The default name then falls
    // back to the id, and once that is empty, to the name of the kind.
    odd.messageType = 300; // not in the table
    EXPECT_EQ(defaultName(odd), "Expression");
    odd.id.clear();
    EXPECT_EQ(defaultName(odd), "Pedal");

    std::string name;
    odd.name = "Mine";
    EXPECT_TRUE(odd.getName(name));
    EXPECT_EQ(name, "Mine");
}

TEST(AssignmentNames, DisplayNameIsAbbreviated) {
    Assignment knob(KindKnob, "K");
    knob.name = "Filter Cutoff";
    std::string shown;
    knob.getDisplayNameOrId(shown, 8);
    EXPECT_EQ(shown, "FltrCtff");
    // Here a limit of 0 means no shortening, whereas abbreviateName itself returns an empty string
    // for 0.
    knob.getDisplayNameOrId(shown, 0);
    EXPECT_EQ(shown, "Filter Cutoff");
}

TEST(NoteNames, Table) {
    // The octave is number / 12 - 2, so 60 gives 5 - 2 = 3, and 127 gives 10 - 2 = 8 with
    // remainder 7, which is G. Numbers past 127 yield an empty string.
    EXPECT_EQ(noteName(0), "C-2");
    EXPECT_EQ(noteName(1), "C#-2");
    EXPECT_EQ(noteName(60), "C3");
    EXPECT_EQ(noteName(127), "G8");
    EXPECT_EQ(noteName(128), "");
}

TEST(NameAbbreviation, Cases) {
    struct Case {
        const char* text;
        size_t maxLength;
        const char* expected;
    };
    // Spaces go first, and if the rest fits, as "Knob1" does, nothing else is dropped. Otherwise
    // words, also split at capitals, lose their vowels and share the limit: "midiChannel" at 6
    // becomes "md" plus "Chnn", the shorter word leaving its spare room to the longer. Accented
    // vowels are kept.
    const Case cases[] = {
        {"Knob 1", 8, "Knob1"},       {"Filter Cutoff", 8, "FltrCtff"},
        {"Filter Cutoff", 4, "FlCt"}, {"Master Volume", 6, "MstVlm"},
        {"PadGroup", 5, "PdGrp"},     {"MIDIChannel", 11, "MIDIChannel"},
        {"midiChannel", 6, "mdChnn"}, {"", 5, ""},
        {"Anything", 0, ""},          {"Ünïcode Wörds", 8, "ÜnïcWörd"},
    };
    for (const Case& c : cases) {
        // The limit counts UTF-16 units, not UTF-8 bytes: "ÜnïcWörd" fits in 8 although it takes
        // 11 bytes.
        std::u16string text = OV::GP::toWide(c.text);
        abbreviateName(text, c.maxLength);
        EXPECT_EQ(OV::GP::toUtf8(text), c.expected) << c.text << " / " << c.maxLength;
    }
}

TEST(NameAbbreviation, OnlyThirtyTwoWordsAreKept) {
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += std::string(1, char('a' + i % 26)) + " ";
    std::u16string text = OV::GP::toWide(forty);
    // The vowels a, e and i survive here, because a word keeps its first letter.
    abbreviateName(text, 10);
    EXPECT_EQ(OV::GP::toUtf8(text), "abcdefghij");

    // The 33rd word never enters: 32 one-letter words joined are cut to the limit.
    text = OV::GP::toWide(forty);
    // The limit of 100 is larger than the whole text, so only the cap on words can decide the
    // length.
    abbreviateName(text, 100);
    EXPECT_EQ(text.size(), 32u);
}

TEST(LedColourPalette, Lookups) {
    int32_t index = -1;
    EXPECT_TRUE(findPaletteColourIndex(5, 0xFF00007F, index));
    EXPECT_EQ(index, 10);
    EXPECT_TRUE(findPaletteColourIndex(0, 0xFF7F001E, index));
    EXPECT_EQ(index, 15);
    // The same colour sits at 15 in palette 0 and at 14 in palette 2, so an index means nothing
    // without its palette number.
    EXPECT_TRUE(findPaletteColourIndex(2, 0xFF7F001E, index));
    EXPECT_EQ(index, 14);
    for (int32_t palette = 0; palette <= 5; ++palette) {
        EXPECT_TRUE(findPaletteColourIndex(palette, 0xFF7F0000, index));
        EXPECT_EQ(index, 0);
        EXPECT_EQ(ledColourPalette(palette).size(), 16u);
    }
    // The 7 is a marker: a failed lookup must leave the caller's index untouched. An unknown
    // palette is reported as empty, not as an error.
    index = 7;
    EXPECT_FALSE(findPaletteColourIndex(6, 0xFF7F0000, index));
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(ledColourPalette(6).empty());
    EXPECT_FALSE(findPaletteColourIndex(0, 0x12345678, index));
}

TEST(AssignmentLedChildren, IndexAndRgbChildrenFollowTheParent) {
    AssignmentMap map("controls", 0);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "Play"), ControlClass::Button | 3, 0, true);
    // The map has taken over the unique_ptr, so the object is looked up again by id.
    Assignment& play = *map.findAssignmentById("Play");
    // The channel is set before the children are made, and the index child takes it over.
    play.setMidiChannel(4);
    map.addRGBLEDAssignments(play, RGBLEDMode{5, 16, false}, {0x10000020, 0, 0}, 4);
    ASSERT_EQ(play.ledChildren.size(), 1u);
    const Assignment& idx = *play.ledChildren[0];
    EXPECT_EQ(idx.id, "PlayIDX");
    // The child is stored without the 0x10000000 bit of the id that was passed in.
    EXPECT_EQ(idx.controlId, 0x00000020u);
    EXPECT_EQ(idx.midiChannel, 4);
    EXPECT_EQ(idx.led.colorType, 1);
    EXPECT_EQ(idx.led.colorOnIndex, 5);
    EXPECT_EQ(idx.led.colorOffIndex, 16);
    EXPECT_EQ(idx.palette, 4);
    EXPECT_TRUE(idx.enabled);

    map.addAssignment(std::make_unique<Assignment>(KindButton, "Rec"), ControlClass::Button | 4, 0, true);
    Assignment& rec = *map.findAssignmentById("Rec");
    // With the last mode field true, three children are made, one for each control id; with false
    // only the first id is used.
    map.addRGBLEDAssignments(rec, RGBLEDMode{2, 1, true}, {0x10000030, 0x10000031, 0x10000032}, 0);
    ASSERT_EQ(rec.ledChildren.size(), 3u);
    EXPECT_EQ(rec.ledChildren[1]->id, "RecS");
    // These children do not share one channel: the third is on 2 while the parent is still on its
    // default 0.
    EXPECT_EQ(rec.ledChildren[2]->midiChannel, 2);
    EXPECT_EQ(rec.ledChildren[2]->controlId, 0x00000032u);

    // Type and number changes reach the children.
    rec.setMessageType(MsgMcuButton);
    rec.setMcuNumberRecursive(94);
    for (const Assignment* child : rec.ledChildren) {
        EXPECT_EQ(child->messageType, MsgMcuButton);
        EXPECT_EQ(child->midiNumber, 94);
    }

    // A child whose control id is taken is neither stored nor linked.
    map.addAssignment(std::make_unique<Assignment>(KindButton, "Stop"), ControlClass::Button | 5, 0, true);
    Assignment& stop = *map.findAssignmentById("Stop");
    // This id reduces to 0x00000020, which PlayIDX already holds.
    map.addRGBLEDAssignments(stop, RGBLEDMode{}, {0x10000020, 0, 0}, 0);
    EXPECT_TRUE(stop.ledChildren.empty());
}

TEST(AssignmentSettingsCopy, KeepsOwnLedChildrenAndTakesTheirSettingsById) {
    AssignmentMap live("controls", 0);
    live.addAssignment(std::make_unique<Assignment>(KindButton, "Play"), ControlClass::Button | 3, 0, true);
    Assignment& target = *live.findAssignmentById("Play");
    live.addRGBLEDAssignments(target, RGBLEDMode{2, 1, false}, {0x10000020, 0, 0}, 0);

    // The editor's copy comes from another template: its children belong to that one.
    AssignmentMap other("controls", 0);
    other.addAssignment(std::make_unique<Assignment>(KindButton, "Play"), ControlClass::Button | 3, 0, true);
    Assignment& source = *other.findAssignmentById("Play");
    // Both maps give the child the same id, PlayIDX, which is what lets its settings be matched
    // across the two templates.
    other.addRGBLEDAssignments(source, RGBLEDMode{9, 16, false}, {0x10000020, 0, 0}, 0);
    source.setMessageType(MsgNote);
    source.setMcuNumberRecursive(60);

    // The pointer is kept from before the copy, so the check below proves that the child is the
    // same object and not a replacement. Taking over the source's pointers would tie this map to
    // children that belong to the other one.
    const Assignment* ownChild = target.ledChildren.at(0);
    target.assignSettingsFrom(source, true);
    ASSERT_EQ(target.ledChildren.size(), 1u);
    EXPECT_EQ(target.ledChildren[0], ownChild);
    EXPECT_EQ(ownChild->led.colorOnIndex, 9);
    EXPECT_EQ(ownChild->led.colorOffIndex, 16);
    EXPECT_EQ(ownChild->messageType, MsgNote);
    EXPECT_EQ(ownChild->midiNumber, 60);
}

TEST(AssignmentSettingsCopy, NameSurvivesATypeChange) {
    Assignment target(KindKnob, "K");
    Assignment source(KindKnob, "K");
    source.setMessageType(MsgPitchBend);
    source.name = "Bend";
    // Since a type change clears the name, the copy has to apply the type before the name.
    target.assignSettingsFrom(source, true);
    EXPECT_EQ(target.messageType, MsgPitchBend);
    EXPECT_EQ(target.name, "Bend");
}

TEST(AssignmentSettingsCopy, LimitsWhatItTakes) {
    Assignment source(KindKnob, "K");
    // The fields are written directly, past the setters, so the limiting seen below is done by
    // assignSettingsFrom: channel 40 becomes 15, and a knob range of 5 is raised to 30.
    source.minValue = -5;
    source.maxValue = 900;
    source.midiChannel = 40;
    source.increment = 500;
    source.knob.range = 5;
    Assignment target(KindKnob, "K");
    target.assignSettingsFrom(source, true);
    EXPECT_EQ(target.minValue, 0);
    EXPECT_EQ(target.maxValue, 127);
    EXPECT_EQ(target.midiChannel, 15);
    EXPECT_EQ(target.increment, 127);
    EXPECT_EQ(target.knob.range, 30);

    Assignment kindChange(KindButton, "K");
    kindChange.assignSettingsFrom(source, true);
    // The kind is copied as well, so the target does not stay a button.
    EXPECT_EQ(kindChange.kind, KindKnob);
}

TEST(AssignmentCopy, CopyFromSharesChildrenAndCopiesEverything) {
    Assignment child(KindLed, "XIDX");
    Assignment a(KindButton, "X");
    // The list holds plain pointers and does not own them; this child lives on the stack and is
    // declared first so that it outlives both parents.
    a.ledChildren.push_back(&child);
    a.name = "N";
    a.lastValue = 42;
    a.controlId = 0x10000007;
    Assignment copy;
    // Unlike assignSettingsFrom, this also takes the child pointers, so both objects then refer to
    // the same child.
    copy.copyFrom(a);
    EXPECT_EQ(copy.ledChildren.at(0), &child);
    EXPECT_EQ(copy.name, "N");
    EXPECT_EQ(copy.lastValue, 42);
    EXPECT_EQ(copy.controlId, 0x10000007u);
    EXPECT_EQ(copy.kind, KindButton);
}

TEST(AssignmentLedPredicates, OnIfDownPlaces) {
    Assignment toggle(KindButton, "T");
    EXPECT_TRUE(toggle.isLedOnIfDown()); // toggle and increment always follow the control
    toggle.setBehavior(B::BehaviorGate, false);
    EXPECT_FALSE(toggle.isLedOnIfDown());
    toggle.setOnIfDown(true, false);
    EXPECT_TRUE(toggle.isLedOnIfDown());
    EXPECT_TRUE(toggle.hasHostValue());

    Assignment knob(KindKnob, "K");
    // The flags decide where setOnIfDown stores its value. With FlagKnobLed it is bit 0 of
    // knobLedFlags; with FlagLed and FlagPush, tested next, it is the button's onIfDown and
    // knobLedFlags stays 0.
    knob.controlFlags = FlagKnobLed;
    EXPECT_FALSE(knob.isLedOnIfDown());
    knob.setOnIfDown(true, false);
    EXPECT_EQ(knob.knob.knobLedFlags & 1, 1);
    EXPECT_TRUE(knob.isLedOnIfDown());

    Assignment push(KindKnob, "P");
    push.controlFlags = FlagLed | FlagPush;
    push.setOnIfDown(true, false);
    EXPECT_EQ(push.button.onIfDown, 1);
    EXPECT_EQ(push.knob.knobLedFlags, 0);

    Assignment pressure(KindPadPressure, "Pad");
    // Pad pressure follows the control without onIfDown having been set.
    EXPECT_TRUE(pressure.isLedOnIfDown());
    EXPECT_TRUE(pressure.canShowLedFeedback());

    Assignment transport(KindButton, "Play");
    // A transport message such as Start rules out LED feedback and the onIfDown option alike,
    // though the kind is still a button.
    transport.setMessageType(MsgStart);
    EXPECT_FALSE(transport.canShowLedFeedback());
    EXPECT_FALSE(transport.supportsOnIfDown());

    Assignment footswitch(KindButton, "F");
    footswitch.button.noLed = 1;
    EXPECT_FALSE(footswitch.canShowLedFeedback());
}

} // namespace
