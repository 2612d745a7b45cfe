/*
 * Supplies the fixed texts by which the mapping code and template files name controls and setting
 * values; it has no functions and no changing state, only compile-time views. Each device family
 * has its own namespace, so one identifier can stand for different texts (Prev is "Prev." in
 * BrakkaMK1 and "Prev" in BrakkaQuillMK1), and code has to take a constant from the family it
 * builds. Most texts are complete ids, but stems and Studio pad names must be joined with a second
 * part first, and ValueWords holds setting values, not ids. The views point at string literals, so
 * they stay valid for the whole program run.
 */
#pragma once

// Control names of the groove-box families and the value words of the assignment format.
//
// A control name is the fixed ASCII text by which the mapping model knows a control: a family's map or page gives it
// to the assignment it creates as the assignment's id, and template files find each stored assignment again by it,
// byte for byte and case-sensitively. The texts are therefore part of the template file format and must never
// change. Names that the maps build from a numbered or lettered pattern are listed as arrays in the order the
// pattern counts ("Pad%d" for 1..16 is Pads[0]..Pads[15]).

#include <array>
#include <string_view>

namespace OV::QHL2 {

// BrakkaMK1
namespace BrakkaMK1 {
// Buttons of the map
inline constexpr std::string_view Control = "Control";
// Being inline, each constant may sit in a header that many sources include without causing
// duplicate definitions. Using the constant also moves spelling mistakes to build time: a wrong
// identifier does not compile, while a wrong literal would simply match no assignment.
inline constexpr std::string_view Step = "Step";
inline constexpr std::string_view Browse = "Browse";
// This family's id is "Sample"; MK2, MK3 and the first two Quill families write "Sampling". The
// two texts never compare equal, so neither constant can replace the other when code is shared
// between families.
inline constexpr std::string_view Sample = "Sample";
// F1 and F2 belong to the map here, whereas the Quill MK1 and MK2 keep F1, F2 and F3 on their
// sound page. A name alone therefore does not say which store holds the assignment; the family
// decides that.
inline constexpr std::string_view F1 = "F1";
inline constexpr std::string_view F2 = "F2";
// The word for this function changes from family to family: "Repeat" here and on the Quill MK1 and
// MK2, "NoteRep" on MK2 and MK3, "ButtonNoterepeat" on the Studio.
inline constexpr std::string_view Repeat = "Repeat";
inline constexpr std::string_view Loop = "Loop";
inline constexpr std::string_view Prev = "Prev."; // with a full stop
// There is no full stop here, although its partner Prev has one. The pair follows no common
// pattern, so one text cannot be derived from the other.
inline constexpr std::string_view Next = "Next";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
// Spelt out in full here, while MK2, MK3 and the first two Quill families use "Rec". Shortening it
// for uniformity would orphan the assignments already stored under "Record".
inline constexpr std::string_view Record = "Record";
inline constexpr std::string_view Erase = "Erase";
// the group buttons
inline constexpr std::array<std::string_view, 8> GroupButtons = {"A", "B", "C", "D", "E", "F", "G", "H"};
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
// MK1 has this id but no PadMode, and MK2 has PadMode but no Keyboard. MK3 has both as separate
// buttons, so the two must not be treated as two names for one control.
inline constexpr std::string_view Keyboard = "Keyboard";
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Mute = "Mute";
inline constexpr std::string_view Solo = "Solo";

// Knobs of the map
inline constexpr std::string_view Volume = "Volume";
// Volume, Swing and Tempo are knobs in this family but buttons in MK2 and MK3. The same text thus
// leads to a different class of assignment depending on the family, and code that finds one by
// name cannot assume its type.
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view Tempo = "Tempo";

// Sound page (SoundPage)
inline constexpr std::array<std::string_view, 8> Knobs = {"Knob1", "Knob2", "Knob3", "Knob4",
                                                          "Knob5", "Knob6", "Knob7", "Knob8"};
// Index i holds the number i + 1, so Buttons[0] is "Button1" and Buttons[7] is "Button8". The
// declared size guards in one direction only: a ninth text stops the build, but leaving one out
// still compiles and makes the last element an empty view, which is no valid id.
inline constexpr std::array<std::string_view, 8> Buttons = {"Button1", "Button2", "Button3", "Button4",
                                                            "Button5", "Button6", "Button7", "Button8"};

// Pad page (PadGroup)
// pad triggers
inline constexpr std::array<std::string_view, 16> Pads = {"Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",
                                                          "Pad7",  "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12",
                                                          "Pad13", "Pad14", "Pad15", "Pad16"};
// pad pressures
inline constexpr std::array<std::string_view, 16> Pressures = {
    "Pressure1", "Pressure2",  "Pressure3",  "Pressure4",  "Pressure5",  "Pressure6",  "Pressure7",  "Pressure8",
    "Pressure9", "Pressure10", "Pressure11", "Pressure12", "Pressure13", "Pressure14", "Pressure15", "Pressure16"};

} // namespace BrakkaMK1

// BrakkaMK2
namespace BrakkaMK2 {
// Buttons of the map
inline constexpr std::string_view Control = "Control";
inline constexpr std::string_view Step = "Step";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view Sampling = "Sampling";
inline constexpr std::string_view All = "All";
// Capitals matter in these texts: this is "AutoWrite" with a capital W, the Studio has
// "ButtonAutowrite" with a small one, and MK3 and Rove shorten the word to "Auto" and "BtnAuto".
inline constexpr std::string_view AutoWrite = "AutoWrite";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view Tempo = "Tempo";
// The trailing L or R is part of a complete id, not a suffix to be added by the caller. There is
// no plain "Master" in this family.
inline constexpr std::string_view MasterL = "MasterL";
inline constexpr std::string_view MasterR = "MasterR";
inline constexpr std::string_view Enter = "Enter";
inline constexpr std::string_view NoteRep = "NoteRep";
// Pressing and turning the dial are two controls with two ids, "Push" for the button and "Dial"
// for the wheel. Both belong to the map here; on the Quill MK1 and MK2 both belong to the sound
// page.
inline constexpr std::string_view Push = "Push"; // the push of the dial
// The letter follows the index, so Groups[2] is "GroupC". BrakkaMK1 stores the bare letter "C" at
// the same index of its GroupButtons, so an index carries over between the two families but the
// text does not.
inline constexpr std::array<std::string_view, 8> Groups = {"GroupA", "GroupB", "GroupC", "GroupD",
                                                           "GroupE", "GroupF", "GroupG", "GroupH"};
inline constexpr std::string_view Restart = "Restart";
// "Step", "StepL" and "StepR" are three separate buttons of this family. Names have to be compared
// over their whole length, since a test for the beginning "Step" would accept all three.
inline constexpr std::string_view StepL = "StepL";
inline constexpr std::string_view StepR = "StepR";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
// Written as one word here and in MK3, but the Quill families' constant of the same name holds
// "Pad Mode" with a blank. Code moved between the namespaces compiles unchanged and then looks for
// another text.
inline constexpr std::string_view PadMode = "PadMode";
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";

// Wheel of the map
inline constexpr std::string_view Dial = "Dial";

// Sound page (SoundPage)
inline constexpr std::array<std::string_view, 8> Buttons = {"Button1", "Button2", "Button3", "Button4",
                                                            "Button5", "Button6", "Button7", "Button8"};
// These eight texts equal those of BrakkaMK1, but the arrays are separate objects in separate
// namespaces. An edit to one family's list leaves the others as they are, so each family's file
// format can be kept on its own.
inline constexpr std::array<std::string_view, 8> Knobs = {"Knob1", "Knob2", "Knob3", "Knob4",
                                                          "Knob5", "Knob6", "Knob7", "Knob8"};

// Pad page (PadGroup)
// pad triggers
inline constexpr std::array<std::string_view, 16> Pads = {"Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",
                                                          "Pad7",  "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12",
                                                          "Pad13", "Pad14", "Pad15", "Pad16"};
// pad pressures
inline constexpr std::array<std::string_view, 16> Pressures = {
    "Pressure1", "Pressure2",  "Pressure3",  "Pressure4",  "Pressure5",  "Pressure6",  "Pressure7",  "Pressure8",
    "Pressure9", "Pressure10", "Pressure11", "Pressure12", "Pressure13", "Pressure14", "Pressure15", "Pressure16"};

} // namespace BrakkaMK2

// BrakkaMK3 and BrakkaPlus: one map serves both models
namespace BrakkaMK3 {
// Buttons of the map
inline constexpr std::string_view Channel = "Channel";
inline constexpr std::string_view Plugin = "Plugin";
// Arranger and Ideas are two texts for one button, and a map is either the Plus model's or not. A
// plain comparison does not equate them, so code that handles both models has to choose the
// constant by the model instead of trying just one.
inline constexpr std::string_view Arranger = "Arranger"; // this button is "Ideas" on the Plus
inline constexpr std::string_view Ideas = "Ideas";       // the Plus model's name of "Arranger"
inline constexpr std::string_view Mixer = "Mixer";
inline constexpr std::string_view Browser = "Browser";
inline constexpr std::string_view Sampling = "Sampling";
// Left and Right are buttons in their own right, apart from EncoderLeft and EncoderRight below. A
// test of how a name ends would confuse the two pairs.
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view File = "File";
inline constexpr std::string_view Setting = "Setting";
inline constexpr std::string_view Auto = "Auto";
inline constexpr std::string_view Macro = "Macro";
// One encoder accounts for seven ids: this press, the four directions, the touch sensor
// "EncoderCap" and the wheel, which is the bare "Encoder". Because the wheel's id is the beginning
// of the other six, a prefix test for it would match every one of them.
inline constexpr std::string_view EncoderPush = "EncoderPush";
inline constexpr std::string_view EncoderUp = "EncoderUp";
inline constexpr std::string_view EncoderRight = "EncoderRight";
inline constexpr std::string_view EncoderDown = "EncoderDown";
inline constexpr std::string_view EncoderLeft = "EncoderLeft";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view NoteRep = "NoteRep";
inline constexpr std::string_view Tempo = "Tempo";
inline constexpr std::string_view Lock = "Lock";
// Pitch and Mod are listed among the buttons despite names that suggest a continuous value. The
// continuous control of this map's strip is Touchstrip, which is assigned as a knob.
inline constexpr std::string_view Pitch = "Pitch";
inline constexpr std::string_view Mod = "Mod";
inline constexpr std::string_view Perform = "Perform";
inline constexpr std::string_view Notes = "Notes";
inline constexpr std::array<std::string_view, 8> Groups = {"GroupA", "GroupB", "GroupC", "GroupD",
                                                           "GroupE", "GroupF", "GroupG", "GroupH"};
inline constexpr std::string_view Restart = "Restart";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Tap = "Tap";
inline constexpr std::string_view Follow = "Follow";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Stop = "Stop";
// PadMode, Keyboard, Step and Chords are four independent buttons here. In MK1 and MK2 just one of
// PadMode and Keyboard exists, so a rule taken from those families that folds them together would
// lose a button here.
inline constexpr std::string_view PadMode = "PadMode";
inline constexpr std::string_view FixedVel = "FixedVel";
inline constexpr std::string_view Keyboard = "Keyboard";
inline constexpr std::string_view Step = "Step";
inline constexpr std::string_view Chords = "Chords";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view Events = "Events";
inline constexpr std::string_view Variation = "Variation";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";

// Touch sensors of the map (buttons)
inline constexpr std::string_view EncoderCap = "EncoderCap";
// The touch sensor and the strip are different controls of different classes: "TouchstripCap" is a
// button, "Touchstrip" a knob. Several families use "Cap" in this way for a sensor, as in KnobCaps
// below.
inline constexpr std::string_view TouchstripCap = "TouchstripCap";

// Wheel of the map
inline constexpr std::string_view Encoder = "Encoder";

// Knob of the map: the touch strip, assigned as a knob
inline constexpr std::string_view Touchstrip = "Touchstrip";

// Pedal and footswitch contacts of the map
inline constexpr std::string_view Pedal = "Pedal";
// The capital S counts. Rove writes its contacts "FswTip" and "FswRing", so the two families'
// texts differ in that one letter and do not match each other.
inline constexpr std::string_view FSwTip = "FSwTip";
inline constexpr std::string_view FSwRing = "FSwRing";

// Knob page (KnobPage)
inline constexpr std::array<std::string_view, 8> Buttons = {"Button1", "Button2", "Button3", "Button4",
                                                            "Button5", "Button6", "Button7", "Button8"};
// Knobs and KnobCaps run in the same order, so one index names a knob and its touch sensor: index
// 2 gives "Knob3" and "KnobCap3". Reordering one array alone would pair knobs with the wrong
// sensors wherever a single index is used for both.
inline constexpr std::array<std::string_view, 8> Knobs = {"Knob1", "Knob2", "Knob3", "Knob4",
                                                          "Knob5", "Knob6", "Knob7", "Knob8"};
// knob touch sensors
inline constexpr std::array<std::string_view, 8> KnobCaps = {"KnobCap1", "KnobCap2", "KnobCap3", "KnobCap4",
                                                             "KnobCap5", "KnobCap6", "KnobCap7", "KnobCap8"};

// Pad page (PadGroup)
// pad triggers
inline constexpr std::array<std::string_view, 16> Pads = {"Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",
                                                          "Pad7",  "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12",
                                                          "Pad13", "Pad14", "Pad15", "Pad16"};
// pad pressures
inline constexpr std::array<std::string_view, 16> Pressures = {
    "Pressure1", "Pressure2",  "Pressure3",  "Pressure4",  "Pressure5",  "Pressure6",  "Pressure7",  "Pressure8",
    "Pressure9", "Pressure10", "Pressure11", "Pressure12", "Pressure13", "Pressure14", "Pressure15", "Pressure16"};

} // namespace BrakkaMK3

// BrakkaQuillMK1
namespace BrakkaQuillMK1 {
// Buttons of the map
inline constexpr std::string_view Main = "Main";
// The Quill MK2 has no Enter; its map has Control in its place. The other twenty button names of
// the two maps are the same, so these two are what shared code has to treat separately.
inline constexpr std::string_view Enter = "Enter";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view Sampling = "Sampling";
// A single button, not a numbered or lettered row. MK2 and MK3 have eight group buttons in an
// array called Groups, and code that loops over that array has no counterpart here.
inline constexpr std::string_view Group = "Group";
inline constexpr std::string_view Repeat = "Repeat";
inline constexpr std::string_view Restart = "Restart";
// No full stop, unlike the text behind BrakkaMK1::Prev. The identifiers are the same, so taking
// the constant from the wrong namespace raises no build error.
inline constexpr std::string_view Prev = "Prev";
inline constexpr std::string_view Next = "Next";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view PadMode = "Pad Mode"; // with a blank
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";

// Sound page (SoundPage)
inline constexpr std::string_view Dial = "Dial";
// The dial's press lies on the sound page together with the wheel itself. That fits the Quill
// look-up rule, under which the sound page also serves the wheel class; the MK rule serves buttons
// and knobs there but does not name wheels.
inline constexpr std::string_view Push = "Push"; // the push of the dial
// F1 to F3 are three loose constants and not an array, so code that treats them alike has to list
// them. BrakkaMK1 stops at F2.
inline constexpr std::string_view F1 = "F1";
inline constexpr std::string_view F2 = "F2";
inline constexpr std::string_view F3 = "F3";

// Pad page (PadGroup)
// pad triggers
inline constexpr std::array<std::string_view, 16> Pads = {"Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",
                                                          "Pad7",  "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12",
                                                          "Pad13", "Pad14", "Pad15", "Pad16"};
// pad pressures
inline constexpr std::array<std::string_view, 16> Pressures = {
    "Pressure1", "Pressure2",  "Pressure3",  "Pressure4",  "Pressure5",  "Pressure6",  "Pressure7",  "Pressure8",
    "Pressure9", "Pressure10", "Pressure11", "Pressure12", "Pressure13", "Pressure14", "Pressure15", "Pressure16"};

} // namespace BrakkaQuillMK1

// BrakkaQuillMK2
namespace BrakkaQuillMK2 {
// Buttons of the map
inline constexpr std::string_view Control = "Control";
// Main exists in both Quill lists, but Control is found just in this one and Enter just in the MK1
// list. A map built for one model with the other's list would therefore miss one button and create
// one that does not belong.
inline constexpr std::string_view Main = "Main";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view Sampling = "Sampling";
inline constexpr std::string_view Group = "Group";
inline constexpr std::string_view Repeat = "Repeat";
inline constexpr std::string_view Restart = "Restart";
inline constexpr std::string_view Prev = "Prev";
inline constexpr std::string_view Next = "Next";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view PadMode = "Pad Mode"; // with a blank
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";

// Sound page (SoundPage)
inline constexpr std::string_view Dial = "Dial";
// As on the Quill MK1, this id belongs to a page, so each sound page that is created has its own
// assignment under the same text. The name is unique inside one page and not across the template.
inline constexpr std::string_view Push = "Push"; // the push of the dial
inline constexpr std::string_view F1 = "F1";
inline constexpr std::string_view F2 = "F2";
inline constexpr std::string_view F3 = "F3";

// Pad page (PadGroup)
// pad triggers
inline constexpr std::array<std::string_view, 16> Pads = {"Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",
                                                          "Pad7",  "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12",
                                                          "Pad13", "Pad14", "Pad15", "Pad16"};
// pad pressures
inline constexpr std::array<std::string_view, 16> Pressures = {
    "Pressure1", "Pressure2",  "Pressure3",  "Pressure4",  "Pressure5",  "Pressure6",  "Pressure7",  "Pressure8",
    "Pressure9", "Pressure10", "Pressure11", "Pressure12", "Pressure13", "Pressure14", "Pressure15", "Pressure16"};

} // namespace BrakkaQuillMK2

// BrakkaStudio
namespace BrakkaStudio {
// Buttons of the map
inline constexpr std::string_view ButtonAll = "ButtonAll";
// Studio ids begin with the kind of control: Button, Encoder, Dial or Ledchain. The footswitches
// and pads are the exceptions. "ButtonPlugin" here and "Plugin" in MK3 therefore differ as texts
// even where the rest of the word is the same.
inline constexpr std::string_view ButtonArrange = "ButtonArrange";
// After the prefix, joined words are mostly run together in small letters: "Autowrite", "Navleft",
// "Padmode", "Noterepeat". The rule is not strict, since "ButtonKnobCap1" and "ButtonJogwheelPush"
// keep an inner capital, so a text should be copied from here and not composed.
inline constexpr std::string_view ButtonAutowrite = "ButtonAutowrite";
inline constexpr std::string_view ButtonBack = "ButtonBack";
inline constexpr std::string_view ButtonBrowse = "ButtonBrowse";
inline constexpr std::string_view ButtonChannel = "ButtonChannel";
inline constexpr std::string_view ButtonClear = "ButtonClear";
inline constexpr std::string_view ButtonCopy = "ButtonCopy";
inline constexpr std::string_view ButtonDuplicate = "ButtonDuplicate";
inline constexpr std::string_view ButtonEnter = "ButtonEnter";
// A button of its own, and one letter away from the array ButtonGroups. Its text is the beginning
// of all eight texts in that array, so picking out the lettered buttons by the prefix
// "ButtonGroup" would also catch this one.
inline constexpr std::string_view ButtonGroup = "ButtonGroup";
// These are the eight names for which AdjustRGBAssignmentsOfGroupButtons is meant, the visitor
// that gives group buttons their three RGB LED children. The plain ButtonGroup above is not among
// them. Index i goes with the letter, so ButtonGroups[7] is "ButtonGroupH".
inline constexpr std::array<std::string_view, 8> ButtonGroups = {"ButtonGroupA", "ButtonGroupB", "ButtonGroupC",
                                                                 "ButtonGroupD", "ButtonGroupE", "ButtonGroupF",
                                                                 "ButtonGroupG", "ButtonGroupH"};
// Numbered from 1 while the array counts from 0: ButtonIns[0] is "ButtonIn1". Rove has one such
// button, the single constant "BtnIn1".
inline constexpr std::array<std::string_view, 4> ButtonIns = {"ButtonIn1", "ButtonIn2", "ButtonIn3", "ButtonIn4"};
inline constexpr std::string_view ButtonMacro = "ButtonMacro";
// This button belongs to the map. The control of the Master page is another one, EncoderLevel, so
// the shared word does not mean a shared store.
inline constexpr std::string_view ButtonMaster = "ButtonMaster";
inline constexpr std::string_view ButtonMix = "ButtonMix";
inline constexpr std::string_view ButtonMute = "ButtonMute";
inline constexpr std::string_view ButtonNavigate = "ButtonNavigate";
inline constexpr std::string_view ButtonNavleft = "ButtonNavleft";
inline constexpr std::string_view ButtonNavright = "ButtonNavright";
inline constexpr std::string_view ButtonNote = "ButtonNote";
// "ButtonNote" is the beginning of this text and a separate button. A shortened or truncated
// comparison would send one button's settings to the other.
inline constexpr std::string_view ButtonNoterepeat = "ButtonNoterepeat";
inline constexpr std::string_view ButtonNudge = "ButtonNudge";
inline constexpr std::string_view ButtonPadmode = "ButtonPadmode";
inline constexpr std::string_view ButtonPaste = "ButtonPaste";
inline constexpr std::string_view ButtonPattern = "ButtonPattern";
inline constexpr std::string_view ButtonPlugin = "ButtonPlugin";
inline constexpr std::string_view ButtonPrehear = "ButtonPrehear";
inline constexpr std::string_view ButtonQuantize = "ButtonQuantize";
inline constexpr std::string_view ButtonRedo = "ButtonRedo";
inline constexpr std::string_view ButtonSampling = "ButtonSampling";
inline constexpr std::string_view ButtonScene = "ButtonScene";
inline constexpr std::string_view ButtonSelect = "ButtonSelect";
inline constexpr std::string_view ButtonSnap = "ButtonSnap";
inline constexpr std::string_view ButtonSolo = "ButtonSolo";
inline constexpr std::string_view ButtonSound = "ButtonSound";
inline constexpr std::string_view ButtonTap = "ButtonTap";
// The seven transport buttons share the shortened stem "ButtonTrnsp", followed by the function in
// small letters: "ButtonTrnsp" and "erase" give this text. The missing vowels are part of the ids,
// and spelling the stem out would break the match with stored templates.
inline constexpr std::string_view ButtonTrnsperase = "ButtonTrnsperase";
inline constexpr std::string_view ButtonTrnspgrid = "ButtonTrnspgrid";
inline constexpr std::string_view ButtonTrnsploop = "ButtonTrnsploop";
inline constexpr std::string_view ButtonTrnspmetro = "ButtonTrnspmetro";
// The double p is right: the stem ends in one and "play" begins with another. Dropping a letter
// yields a text that looks plausible and matches nothing.
inline constexpr std::string_view ButtonTrnspplay = "ButtonTrnspplay";
inline constexpr std::string_view ButtonTrnsprec = "ButtonTrnsprec";
// Separate from ButtonSelect above. Both ids end in the same word, so the transport stem in the
// middle is what tells the two buttons apart.
inline constexpr std::string_view ButtonTrnspselect = "ButtonTrnspselect";
inline constexpr std::string_view ButtonUndo = "ButtonUndo";

// Buttons of the two footswitch jacks (map)
inline constexpr std::string_view FSw1 = "FSw1";
// Each jack has a plain id and one with "Ring" added, four controls in all. "FSw2" is the
// beginning of "FSw2Ring", so a prefix test would take the two contacts of a jack for one.
inline constexpr std::string_view FSw2 = "FSw2";
inline constexpr std::string_view FSw1Ring = "FSw1Ring";
inline constexpr std::string_view FSw2Ring = "FSw2Ring";

// Knob page (Knob)
inline constexpr std::array<std::string_view, 8> Buttons = {"Button1", "Button2", "Button3", "Button4",
                                                            "Button5", "Button6", "Button7", "Button8"};
// Knob numbers run from 1, and the same index in ButtonKnobCaps names the touch sensor of that
// knob: index 4 gives "EncoderKnob5" and "ButtonKnobCap5". The other families write "Knob5", so
// their arrays cannot stand in for this one.
inline constexpr std::array<std::string_view, 8> EncoderKnobs = {"EncoderKnob1", "EncoderKnob2", "EncoderKnob3",
                                                                 "EncoderKnob4", "EncoderKnob5", "EncoderKnob6",
                                                                 "EncoderKnob7", "EncoderKnob8"};
// knob touch sensors
inline constexpr std::array<std::string_view, 8> ButtonKnobCaps = {"ButtonKnobCap1", "ButtonKnobCap2", "ButtonKnobCap3",
                                                                   "ButtonKnobCap4", "ButtonKnobCap5", "ButtonKnobCap6",
                                                                   "ButtonKnobCap7", "ButtonKnobCap8"};

// Master page (Master)
inline constexpr std::string_view EncoderLevel = "EncoderLevel";

// Jog-wheel page (Jogwheel)
inline constexpr std::string_view LedchainJogwheelRing = "LedchainJogwheelRing"; // the LED ring, assigned as a knob
// The jog wheel takes part as three controls of three classes: the ring as a knob, the turn as a
// wheel and the push as a button. Each has its own assignment, and changing the MIDI of one does
// not touch the others.
inline constexpr std::string_view DialJogwheelTurn = "DialJogwheelTurn";         // wheel
inline constexpr std::string_view ButtonJogwheelPush = "ButtonJogwheelPush";

// Group page (Group): pad names. Each pad has two assignments, whose ids are the pad name with TriggerSuffix or
// PressureSuffix appended; "Pad1" alone is no assignment id.
inline constexpr std::array<std::string_view, 16> Pads = {"Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",
                                                          "Pad7",  "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12",
                                                          "Pad13", "Pad14", "Pad15", "Pad16"};
// Joining takes an owning string, because a view cannot be extended: Pads[0] and this suffix make
// "Pad1_TRIGGER". The underscore is already part of the suffix. Pads counts by pad number from the
// bottom left, which is not the device's own count from the top left; for pad 1,
// padControlOfNumber gives 4 * (3 - 0) + 0 = 12.
inline constexpr std::string_view TriggerSuffix = "_TRIGGER";
// With both suffixes the sixteen pad names yield 32 ids on a page, for example "Pad16_TRIGGER" and
// "Pad16_PRESSURE". The other families name a pressure with a word and number of its own, such as
// "Pressure16", so pad and pressure cannot be matched by one rule for all families.
inline constexpr std::string_view PressureSuffix = "_PRESSURE";

} // namespace BrakkaStudio

// BrakkaRove
namespace BrakkaRove {
// Buttons of the map
inline constexpr std::array<std::string_view, 8> BtnScenes = {"BtnScene1", "BtnScene2", "BtnScene3", "BtnScene4",
                                                              "BtnScene5", "BtnScene6", "BtnScene7", "BtnScene8"};
// The letters also occur in the matrix names, where "BtnA1" means a column and a row. "BtnGroupA"
// and "BtnA1" are therefore unrelated controls, one on the map and one on a matrix page.
inline constexpr std::array<std::string_view, 8> BtnGroups = {"BtnGroupA", "BtnGroupB", "BtnGroupC", "BtnGroupD",
                                                              "BtnGroupE", "BtnGroupF", "BtnGroupG", "BtnGroupH"};
// Rove shortens the prefix to "Btn" where the Studio writes "Button". The words behind it may
// agree, as in "BtnArrange" and "ButtonArrange", but the ids do not.
inline constexpr std::string_view BtnArrange = "BtnArrange";
inline constexpr std::string_view BtnStep = "BtnStep";
inline constexpr std::string_view BtnPadMode = "BtnPadMode";
inline constexpr std::string_view BtnClear = "BtnClear";
inline constexpr std::string_view BtnDuplicate = "BtnDuplicate";
// The four directions are numbered and not named, so the text does not tell which way an element
// points. An index is sure to mean just its number: BtnDpads[0] is "BtnDpad1".
inline constexpr std::array<std::string_view, 4> BtnDpads = {"BtnDpad1", "BtnDpad2", "BtnDpad3", "BtnDpad4"};
inline constexpr std::string_view BtnArpRepeat = "BtnArpRepeat";
inline constexpr std::string_view BtnMacro = "BtnMacro";
inline constexpr std::string_view BtnLevel = "BtnLevel";
inline constexpr std::string_view BtnAux = "BtnAux";
inline constexpr std::string_view BtnControl = "BtnControl";
inline constexpr std::string_view BtnAuto = "BtnAuto";
// This map button is not the press of the browse encoder. The encoder's turn, push and touch are
// EncBrowse, PshBrowse and CapBrowse on the level page, which makes four ids with the word
// "Browse" in this family.
inline constexpr std::string_view BtnBrowse = "BtnBrowse";
inline constexpr std::string_view BtnPerform = "BtnPerform";
inline constexpr std::string_view BtnVariation = "BtnVariation";
inline constexpr std::string_view BtnLock = "BtnLock";
inline constexpr std::string_view BtnTune = "BtnTune";
inline constexpr std::string_view BtnSwing = "BtnSwing";
inline constexpr std::string_view BtnSelect = "BtnSelect";
inline constexpr std::string_view BtnMst = "BtnMst";
// A single button whose text is "BtnGrp", not a shortened form of the lettered names in BtnGroups.
// Neither text begins with the other, so they cannot be mixed up by a prefix test, but they easily
// can by eye.
inline constexpr std::string_view BtnGrp = "BtnGrp";
// The digit belongs to the name although there is no second such button in this list. Code should
// not expect "BtnIn2" to "BtnIn4" to exist here as their counterparts do on the Studio.
inline constexpr std::string_view BtnIn1 = "BtnIn1";
inline constexpr std::string_view BtnCue = "BtnCue";
inline constexpr std::string_view BtnPlay = "BtnPlay";
// Written in full, as in BrakkaMK1, while MK2 and MK3 shorten theirs to "Rec". The prefix makes it
// a text of its own in any case.
inline constexpr std::string_view BtnRecord = "BtnRecord";
inline constexpr std::string_view BtnArrowLeft = "BtnArrowLeft";
inline constexpr std::string_view BtnArrowRight = "BtnArrowRight";
inline constexpr std::string_view BtnTempo = "BtnTempo";
inline constexpr std::string_view BtnGrid = "BtnGrid";
inline constexpr std::string_view BtnSolo = "BtnSolo";
inline constexpr std::string_view BtnMute = "BtnMute";

// Footswitch contacts of the map (lower-case "w", unlike BrakkaMK3's)
inline constexpr std::string_view FswTip = "FswTip";
// Unlike the rest of the map's controls, the two footswitch contacts carry no "Btn" prefix. A
// filter that collects the map's controls by that prefix would leave both out.
inline constexpr std::string_view FswRing = "FswRing";

// Matrix page (MatrixButton): "Btn", column letter A-H, row digit 1-8; column by column
inline constexpr std::array<std::string_view, 64> MatrixButtons = {
    "BtnA1", "BtnA2", "BtnA3", "BtnA4", "BtnA5", "BtnA6", "BtnA7", "BtnA8", "BtnB1", "BtnB2", "BtnB3", "BtnB4", "BtnB5",
    "BtnB6", "BtnB7", "BtnB8", "BtnC1", "BtnC2", "BtnC3", "BtnC4", "BtnC5", "BtnC6", "BtnC7", "BtnC8", "BtnD1", "BtnD2",
    "BtnD3", "BtnD4", "BtnD5", "BtnD6", "BtnD7", "BtnD8", "BtnE1", "BtnE2", "BtnE3", "BtnE4", "BtnE5", "BtnE6", "BtnE7",
    "BtnE8", "BtnF1", "BtnF2", "BtnF3", "BtnF4", "BtnF5", "BtnF6", "BtnF7", "BtnF8", "BtnG1", "BtnG2", "BtnG3", "BtnG4",
    "BtnG5", "BtnG6", "BtnG7", "BtnG8", "BtnH1", "BtnH2", "BtnH3", "BtnH4", "BtnH5", "BtnH6", "BtnH7", "BtnH8"};

// Level page (IOLevel)
// knobs
inline constexpr std::array<std::string_view, 2> MetLevels = {"MetLevel1", "MetLevel2"};
// The three letters in front tell the kinds apart: Enc for the turning wheel, Psh for the push and
// Cap for the touch sensor, as the next two constants show. All three belong to one encoder and
// need three assignments.
inline constexpr std::string_view EncBrowse = "EncBrowse"; // wheel
inline constexpr std::string_view PshBrowse = "PshBrowse"; // push
inline constexpr std::string_view CapBrowse = "CapBrowse"; // touch

// Touch-strip page (Touchstrip)
// strips, assigned as knobs
inline constexpr std::array<std::string_view, 8> Touchstrips = {"TstA", "TstB", "TstC", "TstD",
                                                                "TstE", "TstF", "TstG", "TstH"};
// touch sensors (buttons)
inline constexpr std::array<std::string_view, 8> TouchstripCaps = {"CapTstA", "CapTstB", "CapTstC", "CapTstD",
                                                                   "CapTstE", "CapTstF", "CapTstG", "CapTstH"};

} // namespace BrakkaRove

// The third small model (BrakkaQuillMK3) has no constants of its own: its map names its controls with literal texts.

// Control names of the DJ-controller families. A name sits where the control does in a way of the family's own: a
// trailing deck letter, "Ac"/"Bd", "AC"/"BD", "Left"/"Right"/"Mixer", a leading "Left "/"Right ", or "1"/"2". Each
// family lists the names its map creates for its own controls and those its pages create (every page of a collection
// carries the same names); the order inside a list carries no meaning. The two first-generation deck models keep
// stems that they join with a channel or deck letter through IdPattern when they create the assignment
// (GainT_A, JogTurn_BD), so a bare stem is never an id.
namespace Spindra {

namespace DirixD2 {
// effect units and deck buttons of the map
inline constexpr std::array<std::string_view, 17> MapControls = {
    "ButtonA", "ButtonB", "ButtonC", "ButtonD", "ButtonFx1", "ButtonFx2", "ButtonFx3", "ButtonFx4", "ButtonFxSelect",
    "PotiFx1", "PotiFx2", "PotiFx3", "PotiFx4", "TouchFx1",  "TouchFx2",  "TouchFx3",  "TouchFx4"};
// deck pages
inline constexpr std::array<std::string_view, 47> PageControls = {
    "ButtonBack",  "ButtonCapture",   "ButtonCue",     "ButtonEdit",  "ButtonFlux", "ButtonFreeze", "ButtonHotcue",
    "ButtonLoop",  "ButtonOn1",       "ButtonOn2",     "ButtonOn3",   "ButtonOn4",  "ButtonPad1",   "ButtonPad2",
    "ButtonPad3",  "ButtonPad4",      "ButtonPad5",    "ButtonPad6",  "ButtonPad7", "ButtonPad8",   "ButtonPlay",
    "ButtonRemix", "ButtonSync",      "EncoderBrowse", "EncoderLoop", "Erp1",       "Erp2",         "Erp3",
    "Erp4",        "Fader1",          "Fader2",        "Fader3",      "Fader4",     "PushBrowse",   "PushLoop",
    "Touchstrip",  "TouchTouchstrip", "TouchBrowse",   "TouchErp1",   "TouchErp2",  "TouchErp3",    "TouchErp4",
    "TouchFader1", "TouchFader2",     "TouchFader3",   "TouchFader4", "TouchLoop"};
} // namespace DirixD2

namespace DirixF1 {
// Everything this family names sits on its pages, so there is no MapControls list to look through.
// "7Segment" begins with a digit and could not be a C++ identifier, which a list of texts allows.
// The sixteen pads run by letter and number from "PadA1" to "PadD4", and the size of 38 has to
// change together with the list, since missing entries would become empty views.
inline constexpr std::array<std::string_view, 38> PageControls = {
    "Sync",    "Quant",   "Capture", "Reverse", "Type",    "Size",     "Browse",   "Mute1",   "Mute2",   "Mute3",
    "Mute4",   "PadA1",   "PadA2",   "PadA3",   "PadA4",   "PadB1",    "PadB2",    "PadB3",   "PadB4",   "PadC1",
    "PadC2",   "PadC3",   "PadC4",   "PadD1",   "PadD2",   "PadD3",    "PadD4",    "Filter1", "Filter2", "Filter3",
    "Filter4", "Volume1", "Volume2", "Volume3", "Volume4", "7Segment", "DialTurn", "DialPush"};
} // namespace DirixF1

namespace DirixS2MK1 {
// effect units of the map (ids as they stand)
inline constexpr std::array<std::string_view, 16> EffectUnitControls = {
    "FX1On", "FX1B1", "FX1B2", "FX1B3", "FX1D/W", "FX1K1", "FX1K2", "FX1K3",
    "FX2On", "FX2B1", "FX2B2", "FX2B3", "FX2D/W", "FX2K1", "FX2K2", "FX2K3"};
// mixer of the map (ids as they stand)
inline constexpr std::array<std::string_view, 9> MixerControls = {"Volume",  "XFader",  "CueMix", "BrowseT", "BrowseP",
                                                                  "AssignC", "AssignD", "LoadA",  "LoadB"};
// channel strips of the map: stems joined with "A" or "B"
inline constexpr std::array<std::string_view, 10> ChannelStems = {"GainT", "GainP", "FX1",   "FX2",   "MCue",
                                                                  "EqHi",  "EqMid", "EqLow", "Fader", "LED"};
// deck pages: stems joined with "A" or "B"
inline constexpr std::array<std::string_view, 17> DeckPageStems = {
    "JogTurn", "JogPush", "LoopMT", "LoopST", "LoopMP", "LoopSP", "TempoF", "TempoRst", "Sync",
    "Cue",     "Play",    "Cue1",   "Cue2",   "Cue3",   "Cue4",   "LoopIn", "LoopOut"};
// The id of a channel or deck-page control: %1% the stem, %2% the channel or deck letters.
inline constexpr std::string_view IdPattern = "%1%_%2%";
} // namespace DirixS2MK1

namespace DirixS2MK2 {
// The 45 ids match the MK1 model's parts: 16 effect-unit controls, 9 mixer controls and 10 channel
// stems for two channels, 16 + 9 + 20 = 45. They are complete here and need no IdPattern, so
// "GainT_A" of the MK1 corresponds to "DialGaintA". "ButtonFx1B" and "ButtonFx1B1" are different
// buttons: the first ends in a deck letter, the second in a button number. DirixS4MK2 writes the
// latter kind with a small b, "ButtonFx1b1".
inline constexpr std::array<std::string_view, 45> MapControls = {
    "ButtonAssignC",       "ButtonAssignD",       "ButtonBrowsep", "ButtonFx1A",   "ButtonFx1B",   "ButtonFx1B1",
    "ButtonFx1B2",         "ButtonFx1B3",         "ButtonFx1On",   "ButtonFx2A",   "ButtonFx2B",   "ButtonFx2B1",
    "ButtonFx2B2",         "ButtonFx2B3",         "ButtonFx2On",   "ButtonGainpA", "ButtonGainpB", "ButtonLoadA",
    "ButtonLoadB",         "ButtonMcueA",         "ButtonMcueB",   "DialBrowset",  "DialGaintA",   "DialGaintB",
    "LedchainLevelmeterA", "LedchainLevelmeterB", "PotiCuemixK",   "PotiEqhiA",    "PotiEqhiB",    "PotiEqlowA",
    "PotiEqlowB",          "PotiEqmidA",          "PotiEqmidB",    "PotiFaderA",   "PotiFaderB",   "PotiFx1Dw",
    "PotiFx1K1",           "PotiFx1K2",           "PotiFx1K3",     "PotiFx2Dw",    "PotiFx2K1",    "PotiFx2K2",
    "PotiFx2K3",           "PotiVolume",          "PotiXfader"};
// Both decks are on the same page: 17 controls, each once with A and once with B, give 34. Only
// the last letter is the deck, so "ButtonCue1A" is the first cue button of deck A and "ButtonCueA"
// is another button of the same deck. In DirixS4MK2 the text "ButtonCueA" is a map control, so
// this id says nothing about its store without the family.
inline constexpr std::array<std::string_view, 34> PageControls = {
    "ButtonCue1A",      "ButtonCue2A",      "ButtonCue3A",   "ButtonCue4A",   "ButtonCue1B",    "ButtonCue2B",
    "ButtonCue3B",      "ButtonCue4B",      "ButtonCueA",    "ButtonCueB",    "ButtonJogpushA", "ButtonJogpushB",
    "ButtonLoopinA",    "ButtonLoopinB",    "ButtonLoopmpA", "ButtonLoopmpB", "ButtonLoopoutA", "ButtonLoopoutB",
    "ButtonLoopspA",    "ButtonLoopspB",    "ButtonPlayA",   "ButtonPlayB",   "ButtonSyncA",    "ButtonSyncB",
    "ButtonTemporstA",  "ButtonTemporstB",  "DialLoopmtA",   "DialLoopmtB",   "DialLoopstA",    "DialLoopstB",
    "JogwheelJogturnA", "JogwheelJogturnB", "PotiTempofA",   "PotiTempofB"};
} // namespace DirixS2MK2

namespace DirixS4MK1 {
// effect units of the map (ids as they stand)
inline constexpr std::array<std::string_view, 18> EffectUnitControls = {
    "FX1On", "FX1B1", "FX1B2", "FX1B3", "FX1Mode", "FX1D/W", "FX1K1", "FX1K2", "FX1K3",
    "FX2On", "FX2B1", "FX2B2", "FX2B3", "FX2Mode", "FX2D/W", "FX2K1", "FX2K2", "FX2K3"};
// mixer and loop recorder of the map (ids as they stand)
inline constexpr std::array<std::string_view, 12> MixerControls = {
    "D/W", "XFader", "HPMix", "MicVol", "TempoT", "TempoP", "MSize", "MDelete", "MRecord", "MPlay", "MCopy", "FootSw"};
// channel strips of the map: stems joined with "A".."D"
inline constexpr std::array<std::string_view, 11> ChannelStems = {"GainT", "GainP", "FX1",    "FX2",   "Cue", "EqHi",
                                                                  "EqMid", "EqLow", "EqFilt", "Fader", "LED"};
// deck pages: stems joined with "AC" or "BD" by the side; "Cue" is also a channel stem
inline constexpr std::array<std::string_view, 25> DeckPageStems = {
    "JogTurn", "JogPush", "JogMode", "LoopMT", "LoopST", "LoopMP", "LoopSP", "PitchF", "PitchDn",
    "PitchUp", "Assign",  "Shift",   "Sync",   "Cue",    "Play",   "Cue1",   "Cue2",   "Cue3",
    "Cue4",    "Play1",   "Play2",   "Play3",  "Play4",  "LoopIn", "LoopOut"};
// The id of a channel or deck-page control: %1% the stem, %2% the channel or deck letters.
inline constexpr std::string_view IdPattern = "%1%_%2%";
} // namespace DirixS4MK1

namespace DirixS4MK2 {
// "ButtonCueA" here and "ButtonCueAc" on the pages are different controls
inline constexpr std::array<std::string_view, 89> MapControls = {"ButtonCueA",          "ButtonCueB",
                                                                 "ButtonCueC",          "ButtonCueD",
                                                                 "ButtonFx1b1",         "ButtonFx1b2",
                                                                 "ButtonFx1b3",         "ButtonFx1mode",
                                                                 "ButtonFx1on",         "ButtonFx1A",
                                                                 "ButtonFx1B",          "ButtonFx1C",
                                                                 "ButtonFx1D",          "ButtonFx2b1",
                                                                 "ButtonFx2b2",         "ButtonFx2b3",
                                                                 "ButtonFx2mode",       "ButtonFx2on",
                                                                 "ButtonFx2A",          "ButtonFx2B",
                                                                 "ButtonFx2C",          "ButtonFx2D",
                                                                 "ButtonGainpA",        "ButtonGainpB",
                                                                 "ButtonGainpC",        "ButtonGainpD",
                                                                 "ButtonMbrowse",       "ButtonMdelete",
                                                                 "ButtonMmaster",       "ButtonMplay",
                                                                 "ButtonMquant",        "ButtonMrec",
                                                                 "ButtonMsize",         "ButtonMsnap",
                                                                 "ButtonTempop",        "DialGaintA",
                                                                 "DialGaintB",          "DialGaintC",
                                                                 "DialGaintD",          "DialTempot",
                                                                 "LedchainLLedA",       "LedchainLLedB",
                                                                 "LedchainLLedC",       "LedchainLLedD",
                                                                 "LedchainRLedA",       "LedchainRLedB",
                                                                 "LedchainRLedC",       "LedchainRLedD",
                                                                 "LedchainStatusLedA",  "LedchainStatusLedB",
                                                                 "LedchainStatusLedC",  "LedchainStatusLedD",
                                                                 "LedchainLevelmeterA", "LedchainLevelmeterB",
                                                                 "LedchainLevelmeterC", "LedchainLevelmeterD",
                                                                 "PotiEqfiltA",         "PotiEqfiltB",
                                                                 "PotiEqfiltC",         "PotiEqfiltD",
                                                                 "PotiEqhiA",           "PotiEqhiB",
                                                                 "PotiEqhiC",           "PotiEqhiD",
                                                                 "PotiEqlowA",          "PotiEqlowB",
                                                                 "PotiEqlowC",          "PotiEqlowD",
                                                                 "PotiEqmidA",          "PotiEqmidB",
                                                                 "PotiEqmidC",          "PotiEqmidD",
                                                                 "PotiFaderA",          "PotiFaderB",
                                                                 "PotiFaderC",          "PotiFaderD",
                                                                 "PotiFx1dw",           "PotiFx1k1",
                                                                 "PotiFx1k2",           "PotiFx1k3",
                                                                 "PotiFx2dw",           "PotiFx2k1",
                                                                 "PotiFx2k2",           "PotiFx2k3",
                                                                 "PotiHpmix",           "PotiMdw",
                                                                 "PotiMicVol",          "PotiXfader",
                                                                 "Footswitch"};
// A page carries 27 controls for each side, 54 in all, and every "Ac" name has its "Bd" partner.
// The second letter is small here, whereas DirixZ2 writes "AC" and "BD" and DirixS4MK1 joins its
// stems with those capitals: "Sync_AC" there is "ButtonSyncAc" here. "ButtonPlayAc" and
// "ButtonPlay1Ac" are separate buttons, so the digit must not be dropped when names are grouped.
inline constexpr std::array<std::string_view, 54> PageControls = {
    "ButtonCue1Ac",         "ButtonCue2Ac",        "ButtonCue3Ac",        "ButtonCue4Ac",       "ButtonCue1Bd",
    "ButtonCue2Bd",         "ButtonCue3Bd",        "ButtonCue4Bd",        "ButtonCueAc",        "ButtonCueBd",
    "ButtonJogmodeAc",      "ButtonJogmodeBd",     "ButtonJogpushAc",     "ButtonJogpushBd",    "ButtonLoopinAc",
    "ButtonLoopinBd",       "ButtonLoopmpAc",      "ButtonLoopmpBd",      "ButtonLoopoutAc",    "ButtonLoopoutBd",
    "ButtonLoopspAc",       "ButtonLoopspBd",      "ButtonPitchdnAc",     "ButtonPitchdnBd",    "ButtonPitchupAc",
    "ButtonPitchupBd",      "ButtonPlay1Ac",       "ButtonPlay2Ac",       "ButtonPlay3Ac",      "ButtonPlay4Ac",
    "ButtonPlay1Bd",        "ButtonPlay2Bd",       "ButtonPlay3Bd",       "ButtonPlay4Bd",      "ButtonPlayAc",
    "ButtonPlayBd",         "ButtonSyncAc",        "ButtonSyncBd",        "DialLoopmtAc",       "DialLoopmtBd",
    "DialLoopstAc",         "DialLoopstBd",        "JogwheelJogturnAc",   "JogwheelJogturnBd",  "LedchainKeylockLedAc",
    "LedchainKeylockLedBd", "LedchainMasterLedAc", "LedchainMasterLedBd", "LedchainOnairLedAc", "LedchainOnairLedBd",
    "LedchainRemixLedAc",   "LedchainRemixLedBd",  "PotiPitchfAc",        "PotiPitchfBd"};
} // namespace DirixS4MK2

namespace DirixS5 {
// The place is given in two ways in one list: mixer controls end in a channel letter from A to D,
// while effect controls have a number and then a side, as in "KnbFX3Right". "Left" has two
// meanings as a result. In "BtnFX1Left" it is the side, but in "BtnArrowLeftA" it is the direction
// of the arrow and A is the place, so searching a name for "Left" does not tell where the control
// sits.
inline constexpr std::array<std::string_view, 73> MapControls = {
    "BtnArrowLeftA",  "BtnArrowLeftB",  "BtnArrowLeftC", "BtnArrowLeftD", "BtnArrowRightA", "BtnArrowRightB",
    "BtnArrowRightC", "BtnArrowRightD", "BtnCueA",       "BtnCueB",       "BtnCueC",        "BtnCueD",
    "BtnFilterA",     "BtnFilterB",     "BtnFilterC",    "BtnFilterD",    "BtnFX1Left",     "BtnFX2Left",
    "BtnFX3Left",     "BtnFX4Left",     "BtnFX1Right",   "BtnFX2Right",   "BtnFX3Right",    "BtnFX4Right",
    "BtnQ",           "BtnS",           "EncTempo",      "FadA",          "FadB",           "FadC",
    "FadD",           "FadXFader",      "MtrA",          "MtrB",          "MtrC",           "MtrD",
    "KnbFilterA",     "KnbFilterB",     "KnbFilterC",    "KnbFilterD",    "KnbFX1Left",     "KnbFX2Left",
    "KnbFX3Left",     "KnbFX4Left",     "KnbFX1Right",   "KnbFX2Right",   "KnbFX3Right",    "KnbFX4Right",
    "KnbGainA",       "KnbGainB",       "KnbGainC",      "KnbGainD",      "KnbHiA",         "KnbHiB",
    "KnbHiC",         "KnbHiD",         "KnbLowA",       "KnbLowB",       "KnbLowC",        "KnbLowD",
    "KnbMidA",        "KnbMidB",        "KnbMidC",       "KnbMidD",       "PshTempo",       "CapFX1Left",
    "CapFX2Left",     "CapFX3Left",     "CapFX4Left",    "CapFX1Right",   "CapFX2Right",    "CapFX3Right",
    "CapFX4Right"};
// The 48 ids are 24 controls with a left and a right version, and the side is the final word
// alone. "BtnBrowseLeftLeft" and "BtnBrowseLeftRight" show why: the first "Left" is part of the
// control's own name, so replacing each "Left" with "Right" would turn the first into a text that
// does not exist. "Psh" names the push of an encoder and "Cap" its touch sensor.
inline constexpr std::array<std::string_view, 48> PageControls = {
    "BtnBrowseLeftLeft", "BtnBrowseLeftRight", "BtnCueLeft",    "BtnCueRight",    "BtnFluxLeft",   "BtnFluxRight",
    "BtnFreezeLeft",     "BtnFreezeRight",     "BtnHotcueLeft", "BtnHotcueRight", "BtnPad1Left",   "BtnPad2Left",
    "BtnPad3Left",       "BtnPad4Left",        "BtnPad5Left",   "BtnPad6Left",    "BtnPad7Left",   "BtnPad8Left",
    "BtnPad1Right",      "BtnPad2Right",       "BtnPad3Right",  "BtnPad4Right",   "BtnPad5Right",  "BtnPad6Right",
    "BtnPad7Right",      "BtnPad8Right",       "BtnPlayLeft",   "BtnPlayRight",   "BtnRemixLeft",  "BtnRemixRight",
    "BtnSyncLeft",       "BtnSyncRight",       "BtnTSLeft",     "BtnTSRight",     "EncBrowseLeft", "EncBrowseRight",
    "EncLoopLeft",       "EncLoopRight",       "PshBrowseLeft", "PshBrowseRight", "PshLoopLeft",   "PshLoopRight",
    "TstTSLeft",         "TstTSRight",         "CapBrowseLeft", "CapBrowseRight", "CapLoopLeft",   "CapLoopRight"};
} // namespace DirixS5

namespace DirixS8 {
// Every name here ends in Left, Right or Mixer, so a channel letter is never at the end:
// "FadLinefaderAMixer" is the fader of channel A. The assign buttons carry two letters before that
// ending, first L or R and then the channel, as in "BtnFxassRCMixer". Code that reads the last
// letter as the deck, which works for the S5 mixer controls, would get an "r" for each mixer
// control here.
inline constexpr std::array<std::string_view, 63> MapControls = {
    "BtnFx1ButtonLeft",   "BtnFx2ButtonLeft",   "BtnFx3ButtonLeft",    "BtnFx4ButtonLeft",     "BtnFx1ButtonRight",
    "BtnFx2ButtonRight",  "BtnFx3ButtonRight",  "BtnFx4ButtonRight",   "BtnFxassLAMixer",      "BtnFxassLBMixer",
    "BtnFxassLCMixer",    "BtnFxassLDMixer",    "BtnFxassRAMixer",     "BtnFxassRBMixer",      "BtnFxassRCMixer",
    "BtnFxassRDMixer",    "BtnQuantizeMixer",   "BtnSelectButtonLeft", "BtnSelectButtonRight", "BtnSnapMixer",
    "BtnTempoMixer",      "CapFx1KnobLeft",     "CapFx2KnobLeft",      "CapFx3KnobLeft",       "CapFx4KnobLeft",
    "CapFx1KnobRight",    "CapFx2KnobRight",    "CapFx3KnobRight",     "CapFx4KnobRight",      "EncTempoMixer",
    "FadLinefaderAMixer", "FadLinefaderBMixer", "FadLinefaderCMixer",  "FadLinefaderDMixer",   "KnbFilterAMixer",
    "KnbFilterBMixer",    "KnbFilterCMixer",    "KnbFilterDMixer",     "KnbFx1KnobLeft",       "KnbFx2KnobLeft",
    "KnbFx3KnobLeft",     "KnbFx4KnobLeft",     "KnbFx1KnobRight",     "KnbFx2KnobRight",      "KnbFx3KnobRight",
    "KnbFx4KnobRight",    "KnbGainAMixer",      "KnbGainBMixer",       "KnbGainCMixer",        "KnbGainDMixer",
    "KnbHiAMixer",        "KnbHiBMixer",        "KnbHiCMixer",         "KnbHiDMixer",          "KnbLowAMixer",
    "KnbLowBMixer",       "KnbLowCMixer",       "KnbLowDMixer",        "KnbMidAMixer",         "KnbMidBMixer",
    "KnbMidCMixer",       "KnbMidDMixer",       "XfdCrossfaderMixer"};
// The word before the side tells what the control is attached to. "BtnLoopButtonLeft" and
// "BtnLoopKnobLeft" are thus two controls, and leaving out that word would make them one. A knob
// or fader can have two ids, the value and the touch sensor, such as "EndKnob1Left" and
// "CapKnob1Left" or "FadFader1Left" and "CapFader1Left". The list holds 47 controls for each side,
// 94 in total.
inline constexpr std::array<std::string_view, 94> PageControls = {
    "BtnBackButtonLeft",    "BtnBackButtonRight",    "BtnBrowseKnobLeft",  "BtnBrowseKnobRight",
    "BtnCaptureButtonLeft", "BtnCaptureButtonRight", "BtnCueButtonLeft",   "BtnCueButtonRight",
    "BtnEditButtonLeft",    "BtnEditButtonRight",    "BtnFluxButtonLeft",  "BtnFluxButtonRight",
    "BtnHotcueButtonLeft",  "BtnHotcueButtonRight",  "BtnLoopButtonLeft",  "BtnLoopButtonRight",
    "BtnLoopKnobLeft",      "BtnLoopKnobRight",      "BtnOnButton1Left",   "BtnOnButton2Left",
    "BtnOnButton3Left",     "BtnOnButton4Left",      "BtnOnButton1Right",  "BtnOnButton2Right",
    "BtnOnButton3Right",    "BtnOnButton4Right",     "BtnPad1Left",        "BtnPad2Left",
    "BtnPad3Left",          "BtnPad4Left",           "BtnPad5Left",        "BtnPad6Left",
    "BtnPad7Left",          "BtnPad8Left",           "BtnPad1Right",       "BtnPad2Right",
    "BtnPad3Right",         "BtnPad4Right",          "BtnPad5Right",       "BtnPad6Right",
    "BtnPad7Right",         "BtnPad8Right",          "BtnPlayButtonLeft",  "BtnPlayButtonRight",
    "BtnRemixButtonLeft",   "BtnRemixButtonRight",   "BtnSliceButtonLeft", "BtnSliceButtonRight",
    "BtnSyncButtonLeft",    "BtnSyncButtonRight",    "BtnTouchstripLeft",  "BtnTouchstripRight",
    "CapBrowseKnobLeft",    "CapBrowseKnobRight",    "CapFader1Left",      "CapFader2Left",
    "CapFader3Left",        "CapFader4Left",         "CapFader1Right",     "CapFader2Right",
    "CapFader3Right",       "CapFader4Right",        "CapKnob1Left",       "CapKnob2Left",
    "CapKnob3Left",         "CapKnob4Left",          "CapKnob1Right",      "CapKnob2Right",
    "CapKnob3Right",        "CapKnob4Right",         "CapLoopKnobLeft",    "CapLoopKnobRight",
    "EncBrowseKnobLeft",    "EncBrowseKnobRight",    "EncLoopKnobLeft",    "EncLoopKnobRight",
    "EndKnob1Left",         "EndKnob2Left",          "EndKnob3Left",       "EndKnob4Left",
    "EndKnob1Right",        "EndKnob2Right",         "EndKnob3Right",      "EndKnob4Right",
    "FadFader1Left",        "FadFader2Left",         "FadFader3Left",      "FadFader4Left",
    "FadFader1Right",       "FadFader2Right",        "FadFader3Right",     "FadFader4Right",
    "TstTouchstripLeft",    "TstTouchstripRight"};
} // namespace DirixS8

namespace DirixX1MK1 {
// names with blanks and symbols are ordinary names
inline constexpr std::array<std::string_view, 44> PageControls = {
    "Left On",   "Left 1",      "Left 2",       "Left 3",     "Right On",    "Right 1",      "Right 2",
    "Right 3",   "Left Browse", "Right Browse", "Left FX 1",  "Right FX 1",  "Left FX 2",    "Right FX 2",
    "Left Size", "Right Size",  "Left In",      "Left Out",   "Left < Beat", "Left Beat >",  "Left Cue",
    "Left Cup",  "Left Play",   "Left Sync",    "Right In",   "Right Out",   "Right < Beat", "Right Beat >",
    "Right Cue", "Right Cup",   "Right Play",   "Right Sync", "Left D/W",    "Left P1",      "Left P2",
    "Left P3",   "Right D/W",   "Right P1",     "Right P2",   "Right P3",    "BtnUpperA",    "BtnUpperB",
    "BtnLowerA", "BtnLowerB"};
} // namespace DirixX1MK1

namespace DirixX1MK2 {
// Six names have no side because both halves share them: three for the touch strip and three for
// the browse encoder. The other 50 are 25 controls with a Left and a Right version. A small b, k
// or "led" before the side separates controls with the same number, as in "ButtonFx1bLeft",
// "PotiFx1kLeft" and "LedchainFx1ledLeft". The LED names stop at 2 while the buttons and knobs go
// on to 3, so one loop from 1 to 3 over all three kinds would build an id that is not listed.
inline constexpr std::array<std::string_view, 56> PageControls = {
    "ButtonBrowsep",        "ButtonBrowsetc",        "ButtonCueLeft",         "ButtonCueRight",
    "ButtonFx1bLeft",       "ButtonFx2bLeft",        "ButtonFx3bLeft",        "ButtonFx1bRight",
    "ButtonFx2bRight",      "ButtonFx3bRight",       "ButtonFxassign1Left",   "ButtonFxassign1Right",
    "ButtonFxassign2Left",  "ButtonFxassign2Right",  "ButtonFxonLeft",        "ButtonFxonRight",
    "ButtonHotcue1Left",    "ButtonHotcue2Left",     "ButtonHotcue3Left",     "ButtonHotcue4Left",
    "ButtonHotcue1Right",   "ButtonHotcue2Right",    "ButtonHotcue3Right",    "ButtonHotcue4Right",
    "ButtonLoadLeft",       "ButtonLoadRight",       "ButtonLooppLeft",       "ButtonLooppRight",
    "ButtonLooptcLeft",     "ButtonLooptcRight",     "ButtonMacroLeft",       "ButtonMacroRight",
    "ButtonPlayLeft",       "ButtonPlayRight",       "ButtonSyncLeft",        "ButtonSyncRight",
    "ButtonTouchstrip",     "DialBrowset",           "DialLooptLeft",         "DialLooptRight",
    "Ledchain7SegmentLeft", "Ledchain7SegmentRight", "LedchainFx1ledLeft",    "LedchainFx2ledLeft",
    "LedchainFx1ledRight",  "LedchainFx2ledRight",   "LedchainTouchstripled", "PotiDrywetkLeft",
    "PotiDrywetkRight",     "PotiFx1kLeft",          "PotiFx2kLeft",          "PotiFx3kLeft",
    "PotiFx1kRight",        "PotiFx2kRight",         "PotiFx3kRight",         "Touchstrip"};
} // namespace DirixX1MK2

namespace DirixZ1 {
// The place is the trailing digit 1 or 2, which makes nine pairs; "PotiCueMix" and "PotiXfader"
// serve both channels and have none. The digit is the channel here, while in other families it
// often counts buttons or knobs within a deck. The capital M of "PotiCueMix" also differs from
// "PotiCuemixK" of DirixS2MK2.
inline constexpr std::array<std::string_view, 20> PageControls = {"ButtonCue1",
                                                                  "ButtonCue2",
                                                                  "ButtonFx1",
                                                                  "ButtonFx2",
                                                                  "LedchainLevelmeter1",
                                                                  "LedchainLevelmeter2",
                                                                  "PotiCueMix",
                                                                  "PotiFader1",
                                                                  "PotiFader2",
                                                                  "PotiFilter1",
                                                                  "PotiFilter2",
                                                                  "PotiGain1",
                                                                  "PotiGain2",
                                                                  "PotiHi1",
                                                                  "PotiHi2",
                                                                  "PotiLow1",
                                                                  "PotiLow2",
                                                                  "PotiMid1",
                                                                  "PotiMid2",
                                                                  "PotiXfader"};
} // namespace DirixZ1

namespace DirixZ2 {
// ending in "AC", ending in "BD", ending in a deck letter, others
inline constexpr std::array<std::string_view, 53> PageControls = {
    "LoopPushAC", "SelectAC", "Pad1AC", "Pad2AC", "Pad3AC",   "Pad4AC",     "MacroAC", "FX1AC",    "FX2AC",
    "LoopAC",     "DwAC",     "FxAC",   "GainAC", "HiAC",     "MidAC",      "LowAC",   "FilterAC", "FaderAC",
    "LoopPushBD", "SelectBD", "Pad1BD", "Pad2BD", "Pad3BD",   "Pad4BD",     "MacroBD", "FX1BD",    "FX2BD",
    "LoopBD",     "DwBD",     "FxBD",   "GainBD", "HiBD",     "MidBD",      "LowBD",   "FilterBD", "FaderBD",
    "FocusA",     "FocusB",   "FocusC", "FocusD", "DeckC",    "DeckD",      "LoadA",   "LoadB",    "RelA",
    "RelB",       "SyncA",    "SyncB",  "Snap",   "Quantize", "BrowsePush", "Browse",  "XFader"};
} // namespace DirixZ2

} // namespace Spindra

// The words in which the assignment format writes some settings; the reader compares them byte for byte.
namespace ValueWords {
// "mode" of a control-change assignment: 0 is written by leaving "mode" out; "abs" is accepted when reading.
inline constexpr std::string_view Absolute = "abs";
// The identifier is longer than the word in the file, which is just "comp". Text taken from the
// identifier would not be recognised when a template is read.
inline constexpr std::string_view TwosComplement = "comp";
// Together with "comp" this covers what has to be written for "mode": the absolute setting is
// stored by omission. A missing attribute is therefore a valid setting, and not a sign of a
// damaged file.
inline constexpr std::string_view Offset = "offset";
// "behavior" of buttons, footswitches and pads; "toogle" is an old spelling that reads as toggle and is never written.
inline constexpr std::string_view Toggle = "toggle";
// One setting has two spellings, so reading needs a comparison with both constants and writing
// needs Toggle alone. A template that holds the old spelling comes out with the new one once it is
// saved again.
inline constexpr std::string_view ToggleMisspelt = "toogle";
// A setting value in small letters, unrelated to the Studio's TriggerSuffix, which is in capitals
// and forms part of a control id.
inline constexpr std::string_view Trigger = "trigger";
inline constexpr std::string_view Gate = "gate";
inline constexpr std::string_view Increment = "increment";
// "behavior" written for a knob with an LED ring or an LED of its own.
inline constexpr std::string_view None = "none";
// "reaction"
inline constexpr std::string_view OnUp = "onup";
// Both "reaction" words begin with "on", which is itself the word for a set flag. A comparison of
// whole texts keeps "ondown" and "on" apart.
inline constexpr std::string_view OnDown = "ondown";
// "wrap", "onIfDown", "vertical" and "bipolar" read as set only for "on"; "bipolar" is written "off" when clear.
inline constexpr std::string_view On = "on";
// Since only "on" counts as set, this word needs no test of its own when reading: "off", "On" and
// an unknown word all read as clear. It matters for writing, where "bipolar" is stated even when
// clear.
inline constexpr std::string_view Off = "off";
// The template property "port": "internal" for any value other than 2; any text other than "external" reads as 1.
inline constexpr std::string_view Internal = "internal";
// The property does not keep every number through a save. A value of 2 is written as "external",
// but 0 or 3 is written as "internal" and comes back as 1. For a family whose traits set
// internalPortOnly, this word has no lasting effect, as such a template uses the internal port
// after reading whatever the file says.
inline constexpr std::string_view External = "external";
} // namespace ValueWords

// The first keyboard generation (Plenara::DirixMK1)
namespace Plenara::DirixMK1 {
// Controls of the map (Map)
// touch strips
inline constexpr std::string_view TouchstripTstLeft = "TouchstripTstLeft";
// The strip and its touch sensor differ in the first word and agree in the rest:
// "TouchstripTstRight" and "ButtonTstRight". The ending gives the side, so the left and right
// strips remain separate controls.
inline constexpr std::string_view TouchstripTstRight = "TouchstripTstRight";
// their touch sensors (buttons)
inline constexpr std::string_view ButtonTstLeft = "ButtonTstLeft";
inline constexpr std::string_view ButtonTstRight = "ButtonTstRight";
// A map button like the touch sensors just above, which share its prefix. The prefix "Button"
// therefore does not tell a key that is pressed from a surface that is touched.
inline constexpr std::string_view ButtonKeys = "ButtonKeys";
inline constexpr std::string_view ButtonArp = "ButtonArp";
// footswitch contacts (the same texts as BrakkaMK3's)
inline constexpr std::string_view FSwTip = "FSwTip";
inline constexpr std::string_view FSwRing = "FSwRing";
// pedals
inline constexpr std::string_view FSwPedal = "FSwPedal";
// "FSwPedal" and "Pedal" are two controls of the same map, and the second text is the ending of
// the first. BrakkaMK3 and Chordane use the bare "Pedal" as well, so the text is unique just
// within one family.
inline constexpr std::string_view Pedal = "Pedal";

// Knob page (KnobsPage)
inline constexpr std::array<std::string_view, 8> EndlessKnobs = {"EndlessKnob1", "EndlessKnob2", "EndlessKnob3",
                                                                 "EndlessKnob4", "EndlessKnob5", "EndlessKnob6",
                                                                 "EndlessKnob7", "EndlessKnob8"};

// The element under which the keyboard map writes and reads its key zones inside a template (named apart from the
// map's key-zone class of this namespace, which a source may read beside these names).
inline constexpr std::string_view KeyZonesElement = "KeyZones";
} // namespace Plenara::DirixMK1

// The audio-interface controller (AD1): the controls of its page
namespace AD1 {
// Left and Right are complete ids here, the same texts as two buttons of BrakkaMK3. In the
// DirixX1MK1 list the same words, followed by a blank, are merely the beginning of longer names
// such as "Left Play".
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Middle = "Middle";
inline constexpr std::string_view Right = "Right";
// The single knob has no number. Arrays in other families start at "Knob1", so code that builds
// names from a pattern and a count would not find this one.
inline constexpr std::string_view Knob = "Knob";
} // namespace AD1

// The pedal boards (Chordane): the controls of the map
namespace Chordane {
// The four pedal names all begin with this text, and it is a control of its own. Testing for the
// beginning "Pedal" would treat the two plugs and the switch as this pedal too.
inline constexpr std::string_view Pedal = "Pedal";
// The number is part of a loose constant and there is no array, so code that handles both plugs
// has to name PedalPlug1 and PedalPlug2 one after the other.
inline constexpr std::string_view PedalPlug1 = "PedalPlug1";
inline constexpr std::string_view PedalPlug2 = "PedalPlug2";
inline constexpr std::string_view PedalSwitch = "PedalSwitch";
// footswitches (lower-case "w", unlike BrakkaStudio's "FSw1")
inline constexpr std::array<std::string_view, 8> Footswitches = {"Fsw1", "Fsw2", "Fsw3", "Fsw4",
                                                                 "Fsw5", "Fsw6", "Fsw7", "Fsw8"};
} // namespace Chordane

} // namespace OV::QHL2
