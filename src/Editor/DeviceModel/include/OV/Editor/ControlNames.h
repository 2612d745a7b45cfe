#pragma once

// The control names of the editor: the case-sensitive text that names one physical control of a device family. It
// is the id of the control's assignment in template files, the key under which a device picture registers the
// control's widget, and the key of a model's selection; a control whose name changes loses the assignments stored
// for it, so these texts never change.
//
// One namespace per family (the Brakka Controller MK3 and the Brakka Plus share theirs), each declaring every name
// of the family once and listing them, in kAll, in the family's fixed order. The same text may stand in several
// families. Texts are compared byte for byte: "KeyZone 1" keeps its blank, "FX1D/W" its slash, "Prev." its point and
// "Left < Beat" its angle bracket, which the identifiers leave out. The Spindra Dirix S4 names its channel's and its
// deck's cue button alike ("Cue"): its list holds the text twice, under the identifiers Cue and DeckCue.

#include <array>
#include <string_view>

namespace OV::ControlNames {

// Brakka Controller
namespace Brakka {
inline constexpr std::string_view Control = "Control";
inline constexpr std::string_view Step = "Step";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view Sample = "Sample";
inline constexpr std::string_view F1 = "F1";
inline constexpr std::string_view F2 = "F2";
inline constexpr std::string_view Knob1 = "Knob1";
inline constexpr std::string_view Knob2 = "Knob2";
inline constexpr std::string_view Knob3 = "Knob3";
inline constexpr std::string_view Knob4 = "Knob4";
inline constexpr std::string_view Knob5 = "Knob5";
inline constexpr std::string_view Knob6 = "Knob6";
inline constexpr std::string_view Knob7 = "Knob7";
inline constexpr std::string_view Knob8 = "Knob8";
inline constexpr std::string_view Button1 = "Button1";
inline constexpr std::string_view Button2 = "Button2";
inline constexpr std::string_view Button3 = "Button3";
inline constexpr std::string_view Button4 = "Button4";
inline constexpr std::string_view Button5 = "Button5";
inline constexpr std::string_view Button6 = "Button6";
inline constexpr std::string_view Button7 = "Button7";
inline constexpr std::string_view Button8 = "Button8";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view Tempo = "Tempo";
inline constexpr std::string_view Repeat = "Repeat";
inline constexpr std::string_view Loop = "Loop";
inline constexpr std::string_view Prev = "Prev.";
inline constexpr std::string_view Next = "Next";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Record = "Record";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view A = "A";
inline constexpr std::string_view B = "B";
inline constexpr std::string_view C = "C";
inline constexpr std::string_view D = "D";
inline constexpr std::string_view E = "E";
inline constexpr std::string_view F = "F";
inline constexpr std::string_view G = "G";
inline constexpr std::string_view H = "H";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view Keyboard = "Keyboard";
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Mute = "Mute";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Pad1 = "Pad1";
inline constexpr std::string_view Pad2 = "Pad2";
inline constexpr std::string_view Pad3 = "Pad3";
inline constexpr std::string_view Pad4 = "Pad4";
inline constexpr std::string_view Pad5 = "Pad5";
inline constexpr std::string_view Pad6 = "Pad6";
inline constexpr std::string_view Pad7 = "Pad7";
inline constexpr std::string_view Pad8 = "Pad8";
inline constexpr std::string_view Pad9 = "Pad9";
inline constexpr std::string_view Pad10 = "Pad10";
inline constexpr std::string_view Pad11 = "Pad11";
inline constexpr std::string_view Pad12 = "Pad12";
inline constexpr std::string_view Pad13 = "Pad13";
inline constexpr std::string_view Pad14 = "Pad14";
inline constexpr std::string_view Pad15 = "Pad15";
inline constexpr std::string_view Pad16 = "Pad16";
inline constexpr std::string_view Pressure1 = "Pressure1";
inline constexpr std::string_view Pressure2 = "Pressure2";
inline constexpr std::string_view Pressure3 = "Pressure3";
inline constexpr std::string_view Pressure4 = "Pressure4";
inline constexpr std::string_view Pressure5 = "Pressure5";
inline constexpr std::string_view Pressure6 = "Pressure6";
inline constexpr std::string_view Pressure7 = "Pressure7";
inline constexpr std::string_view Pressure8 = "Pressure8";
inline constexpr std::string_view Pressure9 = "Pressure9";
inline constexpr std::string_view Pressure10 = "Pressure10";
inline constexpr std::string_view Pressure11 = "Pressure11";
inline constexpr std::string_view Pressure12 = "Pressure12";
inline constexpr std::string_view Pressure13 = "Pressure13";
inline constexpr std::string_view Pressure14 = "Pressure14";
inline constexpr std::string_view Pressure15 = "Pressure15";
inline constexpr std::string_view Pressure16 = "Pressure16";
inline constexpr std::array<std::string_view, 81> kAll = {
    Control,   Step,      Browse,     Sample,     F1,         F2,         Knob1,      Knob2,      Knob3,
    Knob4,     Knob5,     Knob6,      Knob7,      Knob8,      Button1,    Button2,    Button3,    Button4,
    Button5,   Button6,   Button7,    Button8,    Volume,     Swing,      Tempo,      Repeat,     Loop,
    Prev,      Next,      Grid,       Play,       Record,     Erase,      A,          B,          C,
    D,         E,         F,          G,          H,          Scene,      Pattern,    Keyboard,   Navigate,
    Duplicate, Select,    Mute,       Solo,       Pad1,       Pad2,       Pad3,       Pad4,       Pad5,
    Pad6,      Pad7,      Pad8,       Pad9,       Pad10,      Pad11,      Pad12,      Pad13,      Pad14,
    Pad15,     Pad16,     Pressure1,  Pressure2,  Pressure3,  Pressure4,  Pressure5,  Pressure6,  Pressure7,
    Pressure8, Pressure9, Pressure10, Pressure11, Pressure12, Pressure13, Pressure14, Pressure15, Pressure16,
};
} // namespace Brakka

// Brakka Controller MK2
namespace BrakkaMK2 {
inline constexpr std::string_view Control = "Control";
inline constexpr std::string_view Step = "Step";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view Sampling = "Sampling";
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view All = "All";
inline constexpr std::string_view AutoWrite = "AutoWrite";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view Tempo = "Tempo";
inline constexpr std::string_view Button1 = "Button1";
inline constexpr std::string_view Button2 = "Button2";
inline constexpr std::string_view Button3 = "Button3";
inline constexpr std::string_view Button4 = "Button4";
inline constexpr std::string_view Button5 = "Button5";
inline constexpr std::string_view Button6 = "Button6";
inline constexpr std::string_view Button7 = "Button7";
inline constexpr std::string_view Button8 = "Button8";
inline constexpr std::string_view MasterL = "MasterL";
inline constexpr std::string_view MasterR = "MasterR";
inline constexpr std::string_view Enter = "Enter";
inline constexpr std::string_view NoteRep = "NoteRep";
inline constexpr std::string_view Push = "Push";
inline constexpr std::string_view GroupA = "GroupA";
inline constexpr std::string_view GroupB = "GroupB";
inline constexpr std::string_view GroupC = "GroupC";
inline constexpr std::string_view GroupD = "GroupD";
inline constexpr std::string_view GroupE = "GroupE";
inline constexpr std::string_view GroupF = "GroupF";
inline constexpr std::string_view GroupG = "GroupG";
inline constexpr std::string_view GroupH = "GroupH";
inline constexpr std::string_view Restart = "Restart";
inline constexpr std::string_view StepL = "StepL";
inline constexpr std::string_view StepR = "StepR";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Shift = "Shift";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view PadMode = "PadMode";
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";
inline constexpr std::string_view Dial = "Dial";
inline constexpr std::string_view Display1 = "Display1";
inline constexpr std::string_view Display2 = "Display2";
inline constexpr std::string_view Knob1 = "Knob1";
inline constexpr std::string_view Knob2 = "Knob2";
inline constexpr std::string_view Knob3 = "Knob3";
inline constexpr std::string_view Knob4 = "Knob4";
inline constexpr std::string_view Knob5 = "Knob5";
inline constexpr std::string_view Knob6 = "Knob6";
inline constexpr std::string_view Knob7 = "Knob7";
inline constexpr std::string_view Knob8 = "Knob8";
inline constexpr std::string_view Pad1 = "Pad1";
inline constexpr std::string_view Pad2 = "Pad2";
inline constexpr std::string_view Pad3 = "Pad3";
inline constexpr std::string_view Pad4 = "Pad4";
inline constexpr std::string_view Pad5 = "Pad5";
inline constexpr std::string_view Pad6 = "Pad6";
inline constexpr std::string_view Pad7 = "Pad7";
inline constexpr std::string_view Pad8 = "Pad8";
inline constexpr std::string_view Pad9 = "Pad9";
inline constexpr std::string_view Pad10 = "Pad10";
inline constexpr std::string_view Pad11 = "Pad11";
inline constexpr std::string_view Pad12 = "Pad12";
inline constexpr std::string_view Pad13 = "Pad13";
inline constexpr std::string_view Pad14 = "Pad14";
inline constexpr std::string_view Pad15 = "Pad15";
inline constexpr std::string_view Pad16 = "Pad16";
inline constexpr std::string_view Pressure1 = "Pressure1";
inline constexpr std::string_view Pressure2 = "Pressure2";
inline constexpr std::string_view Pressure3 = "Pressure3";
inline constexpr std::string_view Pressure4 = "Pressure4";
inline constexpr std::string_view Pressure5 = "Pressure5";
inline constexpr std::string_view Pressure6 = "Pressure6";
inline constexpr std::string_view Pressure7 = "Pressure7";
inline constexpr std::string_view Pressure8 = "Pressure8";
inline constexpr std::string_view Pressure9 = "Pressure9";
inline constexpr std::string_view Pressure10 = "Pressure10";
inline constexpr std::string_view Pressure11 = "Pressure11";
inline constexpr std::string_view Pressure12 = "Pressure12";
inline constexpr std::string_view Pressure13 = "Pressure13";
inline constexpr std::string_view Pressure14 = "Pressure14";
inline constexpr std::string_view Pressure15 = "Pressure15";
inline constexpr std::string_view Pressure16 = "Pressure16";
inline constexpr std::array<std::string_view, 91> kAll = {
    Control,    Step,      Browse,    Sampling,  Left,       Right,      All,        AutoWrite,  Volume,     Swing,
    Tempo,      Button1,   Button2,   Button3,   Button4,    Button5,    Button6,    Button7,    Button8,    MasterL,
    MasterR,    Enter,     NoteRep,   Push,      GroupA,     GroupB,     GroupC,     GroupD,     GroupE,     GroupF,
    GroupG,     GroupH,    Restart,   StepL,     StepR,      Grid,       Play,       Rec,        Erase,      Shift,
    Scene,      Pattern,   PadMode,   Navigate,  Duplicate,  Select,     Solo,       Mute,       Dial,       Display1,
    Display2,   Knob1,     Knob2,     Knob3,     Knob4,      Knob5,      Knob6,      Knob7,      Knob8,      Pad1,
    Pad2,       Pad3,      Pad4,      Pad5,      Pad6,       Pad7,       Pad8,       Pad9,       Pad10,      Pad11,
    Pad12,      Pad13,     Pad14,     Pad15,     Pad16,      Pressure1,  Pressure2,  Pressure3,  Pressure4,  Pressure5,
    Pressure6,  Pressure7, Pressure8, Pressure9, Pressure10, Pressure11, Pressure12, Pressure13, Pressure14, Pressure15,
    Pressure16,
};
} // namespace BrakkaMK2

// Brakka Controller MK3 and Brakka Plus
namespace BrakkaMK3 {
inline constexpr std::string_view Channel = "Channel";
inline constexpr std::string_view Plugin = "Plugin";
inline constexpr std::string_view Arranger = "Arranger";
inline constexpr std::string_view Ideas = "Ideas";
inline constexpr std::string_view Mixer = "Mixer";
inline constexpr std::string_view Browser = "Browser";
inline constexpr std::string_view Sampling = "Sampling";
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view File = "File";
inline constexpr std::string_view Setting = "Setting";
inline constexpr std::string_view Auto = "Auto";
inline constexpr std::string_view Macro = "Macro";
inline constexpr std::string_view Button1 = "Button1";
inline constexpr std::string_view Button2 = "Button2";
inline constexpr std::string_view Button3 = "Button3";
inline constexpr std::string_view Button4 = "Button4";
inline constexpr std::string_view Button5 = "Button5";
inline constexpr std::string_view Button6 = "Button6";
inline constexpr std::string_view Button7 = "Button7";
inline constexpr std::string_view Button8 = "Button8";
inline constexpr std::string_view EncoderPush = "EncoderPush";
inline constexpr std::string_view EncoderCap = "EncoderCap";
inline constexpr std::string_view Encoder = "Encoder";
inline constexpr std::string_view EncoderUp = "EncoderUp";
inline constexpr std::string_view EncoderRight = "EncoderRight";
inline constexpr std::string_view EncoderDown = "EncoderDown";
inline constexpr std::string_view EncoderLeft = "EncoderLeft";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view NoteRep = "NoteRep";
inline constexpr std::string_view Tempo = "Tempo";
inline constexpr std::string_view Lock = "Lock";
inline constexpr std::string_view Pitch = "Pitch";
inline constexpr std::string_view Mod = "Mod";
inline constexpr std::string_view Perform = "Perform";
inline constexpr std::string_view Notes = "Notes";
inline constexpr std::string_view GroupA = "GroupA";
inline constexpr std::string_view GroupB = "GroupB";
inline constexpr std::string_view GroupC = "GroupC";
inline constexpr std::string_view GroupD = "GroupD";
inline constexpr std::string_view GroupE = "GroupE";
inline constexpr std::string_view GroupF = "GroupF";
inline constexpr std::string_view GroupG = "GroupG";
inline constexpr std::string_view GroupH = "GroupH";
inline constexpr std::string_view Restart = "Restart";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Tap = "Tap";
inline constexpr std::string_view Follow = "Follow";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Stop = "Stop";
inline constexpr std::string_view Shift = "Shift";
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
inline constexpr std::string_view Display1 = "Display1";
inline constexpr std::string_view Display2 = "Display2";
inline constexpr std::string_view Knob1 = "Knob1";
inline constexpr std::string_view Knob2 = "Knob2";
inline constexpr std::string_view Knob3 = "Knob3";
inline constexpr std::string_view Knob4 = "Knob4";
inline constexpr std::string_view Knob5 = "Knob5";
inline constexpr std::string_view Knob6 = "Knob6";
inline constexpr std::string_view Knob7 = "Knob7";
inline constexpr std::string_view Knob8 = "Knob8";
inline constexpr std::string_view KnobCap1 = "KnobCap1";
inline constexpr std::string_view KnobCap2 = "KnobCap2";
inline constexpr std::string_view KnobCap3 = "KnobCap3";
inline constexpr std::string_view KnobCap4 = "KnobCap4";
inline constexpr std::string_view KnobCap5 = "KnobCap5";
inline constexpr std::string_view KnobCap6 = "KnobCap6";
inline constexpr std::string_view KnobCap7 = "KnobCap7";
inline constexpr std::string_view KnobCap8 = "KnobCap8";
inline constexpr std::string_view Pad1 = "Pad1";
inline constexpr std::string_view Pad2 = "Pad2";
inline constexpr std::string_view Pad3 = "Pad3";
inline constexpr std::string_view Pad4 = "Pad4";
inline constexpr std::string_view Pad5 = "Pad5";
inline constexpr std::string_view Pad6 = "Pad6";
inline constexpr std::string_view Pad7 = "Pad7";
inline constexpr std::string_view Pad8 = "Pad8";
inline constexpr std::string_view Pad9 = "Pad9";
inline constexpr std::string_view Pad10 = "Pad10";
inline constexpr std::string_view Pad11 = "Pad11";
inline constexpr std::string_view Pad12 = "Pad12";
inline constexpr std::string_view Pad13 = "Pad13";
inline constexpr std::string_view Pad14 = "Pad14";
inline constexpr std::string_view Pad15 = "Pad15";
inline constexpr std::string_view Pad16 = "Pad16";
inline constexpr std::string_view Pressure1 = "Pressure1";
inline constexpr std::string_view Pressure2 = "Pressure2";
inline constexpr std::string_view Pressure3 = "Pressure3";
inline constexpr std::string_view Pressure4 = "Pressure4";
inline constexpr std::string_view Pressure5 = "Pressure5";
inline constexpr std::string_view Pressure6 = "Pressure6";
inline constexpr std::string_view Pressure7 = "Pressure7";
inline constexpr std::string_view Pressure8 = "Pressure8";
inline constexpr std::string_view Pressure9 = "Pressure9";
inline constexpr std::string_view Pressure10 = "Pressure10";
inline constexpr std::string_view Pressure11 = "Pressure11";
inline constexpr std::string_view Pressure12 = "Pressure12";
inline constexpr std::string_view Pressure13 = "Pressure13";
inline constexpr std::string_view Pressure14 = "Pressure14";
inline constexpr std::string_view Pressure15 = "Pressure15";
inline constexpr std::string_view Pressure16 = "Pressure16";
inline constexpr std::string_view Touchstrip = "Touchstrip";
inline constexpr std::string_view TouchstripCap = "TouchstripCap";
inline constexpr std::string_view FSwTip = "FSwTip";
inline constexpr std::string_view FSwRing = "FSwRing";
inline constexpr std::string_view Pedal = "Pedal";
inline constexpr std::array<std::string_view, 121> kAll = {
    Channel,       Plugin,     Arranger,   Ideas,       Mixer,      Browser,    Sampling,   Left,         Right,
    File,          Setting,    Auto,       Macro,       Button1,    Button2,    Button3,    Button4,      Button5,
    Button6,       Button7,    Button8,    EncoderPush, EncoderCap, Encoder,    EncoderUp,  EncoderRight, EncoderDown,
    EncoderLeft,   Volume,     Swing,      NoteRep,     Tempo,      Lock,       Pitch,      Mod,          Perform,
    Notes,         GroupA,     GroupB,     GroupC,      GroupD,     GroupE,     GroupF,     GroupG,       GroupH,
    Restart,       Erase,      Tap,        Follow,      Play,       Rec,        Stop,       Shift,        PadMode,
    FixedVel,      Keyboard,   Step,       Chords,      Scene,      Pattern,    Events,     Variation,    Duplicate,
    Select,        Solo,       Mute,       Display1,    Display2,   Knob1,      Knob2,      Knob3,        Knob4,
    Knob5,         Knob6,      Knob7,      Knob8,       KnobCap1,   KnobCap2,   KnobCap3,   KnobCap4,     KnobCap5,
    KnobCap6,      KnobCap7,   KnobCap8,   Pad1,        Pad2,       Pad3,       Pad4,       Pad5,         Pad6,
    Pad7,          Pad8,       Pad9,       Pad10,       Pad11,      Pad12,      Pad13,      Pad14,        Pad15,
    Pad16,         Pressure1,  Pressure2,  Pressure3,   Pressure4,  Pressure5,  Pressure6,  Pressure7,    Pressure8,
    Pressure9,     Pressure10, Pressure11, Pressure12,  Pressure13, Pressure14, Pressure15, Pressure16,   Touchstrip,
    TouchstripCap, FSwTip,     FSwRing,    Pedal,
};
} // namespace BrakkaMK3

// Brakka Quill
namespace BrakkaQuill {
inline constexpr std::string_view F1 = "F1";
inline constexpr std::string_view F2 = "F2";
inline constexpr std::string_view F3 = "F3";
inline constexpr std::string_view Nav = "Nav";
inline constexpr std::string_view Main = "Main";
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view Enter = "Enter";
inline constexpr std::string_view Dial = "Dial";
inline constexpr std::string_view Push = "Push";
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
inline constexpr std::string_view Shift = "Shift";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view PadMode = "Pad Mode";
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";
inline constexpr std::string_view Pad1 = "Pad1";
inline constexpr std::string_view Pad2 = "Pad2";
inline constexpr std::string_view Pad3 = "Pad3";
inline constexpr std::string_view Pad4 = "Pad4";
inline constexpr std::string_view Pad5 = "Pad5";
inline constexpr std::string_view Pad6 = "Pad6";
inline constexpr std::string_view Pad7 = "Pad7";
inline constexpr std::string_view Pad8 = "Pad8";
inline constexpr std::string_view Pad9 = "Pad9";
inline constexpr std::string_view Pad10 = "Pad10";
inline constexpr std::string_view Pad11 = "Pad11";
inline constexpr std::string_view Pad12 = "Pad12";
inline constexpr std::string_view Pad13 = "Pad13";
inline constexpr std::string_view Pad14 = "Pad14";
inline constexpr std::string_view Pad15 = "Pad15";
inline constexpr std::string_view Pad16 = "Pad16";
inline constexpr std::string_view Pressure1 = "Pressure1";
inline constexpr std::string_view Pressure2 = "Pressure2";
inline constexpr std::string_view Pressure3 = "Pressure3";
inline constexpr std::string_view Pressure4 = "Pressure4";
inline constexpr std::string_view Pressure5 = "Pressure5";
inline constexpr std::string_view Pressure6 = "Pressure6";
inline constexpr std::string_view Pressure7 = "Pressure7";
inline constexpr std::string_view Pressure8 = "Pressure8";
inline constexpr std::string_view Pressure9 = "Pressure9";
inline constexpr std::string_view Pressure10 = "Pressure10";
inline constexpr std::string_view Pressure11 = "Pressure11";
inline constexpr std::string_view Pressure12 = "Pressure12";
inline constexpr std::string_view Pressure13 = "Pressure13";
inline constexpr std::string_view Pressure14 = "Pressure14";
inline constexpr std::string_view Pressure15 = "Pressure15";
inline constexpr std::string_view Pressure16 = "Pressure16";
inline constexpr std::array<std::string_view, 62> kAll = {
    F1,        F2,         F3,         Nav,        Main,       Left,       Right,      Enter,      Dial,
    Push,      Browse,     Sampling,   Group,      Repeat,     Restart,    Prev,       Next,       Grid,
    Play,      Rec,        Erase,      Shift,      Scene,      Pattern,    PadMode,    Navigate,   Duplicate,
    Select,    Solo,       Mute,       Pad1,       Pad2,       Pad3,       Pad4,       Pad5,       Pad6,
    Pad7,      Pad8,       Pad9,       Pad10,      Pad11,      Pad12,      Pad13,      Pad14,      Pad15,
    Pad16,     Pressure1,  Pressure2,  Pressure3,  Pressure4,  Pressure5,  Pressure6,  Pressure7,  Pressure8,
    Pressure9, Pressure10, Pressure11, Pressure12, Pressure13, Pressure14, Pressure15, Pressure16,
};
} // namespace BrakkaQuill

// Brakka Quill MK2
namespace BrakkaQuillMK2 {
inline constexpr std::string_view F1 = "F1";
inline constexpr std::string_view F2 = "F2";
inline constexpr std::string_view F3 = "F3";
inline constexpr std::string_view Control = "Control";
inline constexpr std::string_view Nav = "Nav";
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view Main = "Main";
inline constexpr std::string_view Dial = "Dial";
inline constexpr std::string_view Push = "Push";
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
inline constexpr std::string_view Shift = "Shift";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view PadMode = "Pad Mode";
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";
inline constexpr std::string_view Pad1 = "Pad1";
inline constexpr std::string_view Pad2 = "Pad2";
inline constexpr std::string_view Pad3 = "Pad3";
inline constexpr std::string_view Pad4 = "Pad4";
inline constexpr std::string_view Pad5 = "Pad5";
inline constexpr std::string_view Pad6 = "Pad6";
inline constexpr std::string_view Pad7 = "Pad7";
inline constexpr std::string_view Pad8 = "Pad8";
inline constexpr std::string_view Pad9 = "Pad9";
inline constexpr std::string_view Pad10 = "Pad10";
inline constexpr std::string_view Pad11 = "Pad11";
inline constexpr std::string_view Pad12 = "Pad12";
inline constexpr std::string_view Pad13 = "Pad13";
inline constexpr std::string_view Pad14 = "Pad14";
inline constexpr std::string_view Pad15 = "Pad15";
inline constexpr std::string_view Pad16 = "Pad16";
inline constexpr std::string_view Pressure1 = "Pressure1";
inline constexpr std::string_view Pressure2 = "Pressure2";
inline constexpr std::string_view Pressure3 = "Pressure3";
inline constexpr std::string_view Pressure4 = "Pressure4";
inline constexpr std::string_view Pressure5 = "Pressure5";
inline constexpr std::string_view Pressure6 = "Pressure6";
inline constexpr std::string_view Pressure7 = "Pressure7";
inline constexpr std::string_view Pressure8 = "Pressure8";
inline constexpr std::string_view Pressure9 = "Pressure9";
inline constexpr std::string_view Pressure10 = "Pressure10";
inline constexpr std::string_view Pressure11 = "Pressure11";
inline constexpr std::string_view Pressure12 = "Pressure12";
inline constexpr std::string_view Pressure13 = "Pressure13";
inline constexpr std::string_view Pressure14 = "Pressure14";
inline constexpr std::string_view Pressure15 = "Pressure15";
inline constexpr std::string_view Pressure16 = "Pressure16";
inline constexpr std::array<std::string_view, 62> kAll = {
    F1,        F2,         F3,         Control,    Nav,        Left,       Right,      Main,       Dial,
    Push,      Browse,     Sampling,   Group,      Repeat,     Restart,    Prev,       Next,       Grid,
    Play,      Rec,        Erase,      Shift,      Scene,      Pattern,    PadMode,    Navigate,   Duplicate,
    Select,    Solo,       Mute,       Pad1,       Pad2,       Pad3,       Pad4,       Pad5,       Pad6,
    Pad7,      Pad8,       Pad9,       Pad10,      Pad11,      Pad12,      Pad13,      Pad14,      Pad15,
    Pad16,     Pressure1,  Pressure2,  Pressure3,  Pressure4,  Pressure5,  Pressure6,  Pressure7,  Pressure8,
    Pressure9, Pressure10, Pressure11, Pressure12, Pressure13, Pressure14, Pressure15, Pressure16,
};
} // namespace BrakkaQuillMK2

// Brakka Quill MK3
namespace BrakkaQuillMK3 {
inline constexpr std::string_view Brakka = "Brakka";
inline constexpr std::string_view Star = "Star";
inline constexpr std::string_view Browser = "Browser";
inline constexpr std::string_view Navigation = "Navigation";
inline constexpr std::string_view NavigationPush = "Navigation Push";
inline constexpr std::string_view NavigationTouch = "Navigation Touch";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view Tempo = "Tempo";
inline constexpr std::string_view Plugin = "Plugin";
inline constexpr std::string_view Sampling = "Sampling";
inline constexpr std::string_view Pitch = "Pitch";
inline constexpr std::string_view Mod = "Mod";
inline constexpr std::string_view Perform = "Perform";
inline constexpr std::string_view Notes = "Notes";
inline constexpr std::string_view Touchstrip = "Touchstrip";
inline constexpr std::string_view TouchstripCap = "TouchstripCap";
inline constexpr std::string_view Group = "Group";
inline constexpr std::string_view Auto = "Auto";
inline constexpr std::string_view Lock = "Lock";
inline constexpr std::string_view NoteRep = "NoteRep";
inline constexpr std::string_view Restart = "Restart";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Tap = "Tap";
inline constexpr std::string_view Follow = "Follow";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Stop = "Stop";
inline constexpr std::string_view FixedVel = "FixedVel";
inline constexpr std::string_view PadMode = "PadMode";
inline constexpr std::string_view Keyboard = "Keyboard";
inline constexpr std::string_view Chords = "Chords";
inline constexpr std::string_view Step = "Step";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view Events = "Events";
inline constexpr std::string_view Variation = "Variation";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Solo = "Solo";
inline constexpr std::string_view Mute = "Mute";
inline constexpr std::string_view Pad1 = "Pad1";
inline constexpr std::string_view Pad2 = "Pad2";
inline constexpr std::string_view Pad3 = "Pad3";
inline constexpr std::string_view Pad4 = "Pad4";
inline constexpr std::string_view Pad5 = "Pad5";
inline constexpr std::string_view Pad6 = "Pad6";
inline constexpr std::string_view Pad7 = "Pad7";
inline constexpr std::string_view Pad8 = "Pad8";
inline constexpr std::string_view Pad9 = "Pad9";
inline constexpr std::string_view Pad10 = "Pad10";
inline constexpr std::string_view Pad11 = "Pad11";
inline constexpr std::string_view Pad12 = "Pad12";
inline constexpr std::string_view Pad13 = "Pad13";
inline constexpr std::string_view Pad14 = "Pad14";
inline constexpr std::string_view Pad15 = "Pad15";
inline constexpr std::string_view Pad16 = "Pad16";
inline constexpr std::string_view Pressure1 = "Pressure1";
inline constexpr std::string_view Pressure2 = "Pressure2";
inline constexpr std::string_view Pressure3 = "Pressure3";
inline constexpr std::string_view Pressure4 = "Pressure4";
inline constexpr std::string_view Pressure5 = "Pressure5";
inline constexpr std::string_view Pressure6 = "Pressure6";
inline constexpr std::string_view Pressure7 = "Pressure7";
inline constexpr std::string_view Pressure8 = "Pressure8";
inline constexpr std::string_view Pressure9 = "Pressure9";
inline constexpr std::string_view Pressure10 = "Pressure10";
inline constexpr std::string_view Pressure11 = "Pressure11";
inline constexpr std::string_view Pressure12 = "Pressure12";
inline constexpr std::string_view Pressure13 = "Pressure13";
inline constexpr std::string_view Pressure14 = "Pressure14";
inline constexpr std::string_view Pressure15 = "Pressure15";
inline constexpr std::string_view Pressure16 = "Pressure16";
inline constexpr std::array<std::string_view, 73> kAll = {
    Brakka,     Star,       Browser,    Navigation, NavigationPush, NavigationTouch,
    Volume,     Swing,      Tempo,      Plugin,     Sampling,       Pitch,
    Mod,        Perform,    Notes,      Touchstrip, TouchstripCap,  Group,
    Auto,       Lock,       NoteRep,    Restart,    Erase,          Tap,
    Follow,     Play,       Rec,        Stop,       FixedVel,       PadMode,
    Keyboard,   Chords,     Step,       Scene,      Pattern,        Events,
    Variation,  Duplicate,  Select,     Solo,       Mute,           Pad1,
    Pad2,       Pad3,       Pad4,       Pad5,       Pad6,           Pad7,
    Pad8,       Pad9,       Pad10,      Pad11,      Pad12,          Pad13,
    Pad14,      Pad15,      Pad16,      Pressure1,  Pressure2,      Pressure3,
    Pressure4,  Pressure5,  Pressure6,  Pressure7,  Pressure8,      Pressure9,
    Pressure10, Pressure11, Pressure12, Pressure13, Pressure14,     Pressure15,
    Pressure16,
};
} // namespace BrakkaQuillMK3

// Brakka Studio
namespace BrakkaStudio {
inline constexpr std::string_view ButtonAll = "ButtonAll";
inline constexpr std::string_view ButtonArrange = "ButtonArrange";
inline constexpr std::string_view ButtonAutowrite = "ButtonAutowrite";
inline constexpr std::string_view ButtonBack = "ButtonBack";
inline constexpr std::string_view ButtonBrowse = "ButtonBrowse";
inline constexpr std::string_view Button1 = "Button1";
inline constexpr std::string_view Button2 = "Button2";
inline constexpr std::string_view Button3 = "Button3";
inline constexpr std::string_view Button4 = "Button4";
inline constexpr std::string_view Button5 = "Button5";
inline constexpr std::string_view Button6 = "Button6";
inline constexpr std::string_view Button7 = "Button7";
inline constexpr std::string_view Button8 = "Button8";
inline constexpr std::string_view ButtonChannel = "ButtonChannel";
inline constexpr std::string_view ButtonClear = "ButtonClear";
inline constexpr std::string_view ButtonCopy = "ButtonCopy";
inline constexpr std::string_view ButtonDuplicate = "ButtonDuplicate";
inline constexpr std::string_view ButtonEnter = "ButtonEnter";
inline constexpr std::string_view ButtonGroup = "ButtonGroup";
inline constexpr std::string_view ButtonGroupA = "ButtonGroupA";
inline constexpr std::string_view ButtonGroupB = "ButtonGroupB";
inline constexpr std::string_view ButtonGroupC = "ButtonGroupC";
inline constexpr std::string_view ButtonGroupD = "ButtonGroupD";
inline constexpr std::string_view ButtonGroupE = "ButtonGroupE";
inline constexpr std::string_view ButtonGroupF = "ButtonGroupF";
inline constexpr std::string_view ButtonGroupG = "ButtonGroupG";
inline constexpr std::string_view ButtonGroupH = "ButtonGroupH";
inline constexpr std::string_view ButtonIn1 = "ButtonIn1";
inline constexpr std::string_view ButtonIn2 = "ButtonIn2";
inline constexpr std::string_view ButtonIn3 = "ButtonIn3";
inline constexpr std::string_view ButtonIn4 = "ButtonIn4";
inline constexpr std::string_view ButtonJogwheelPush = "ButtonJogwheelPush";
inline constexpr std::string_view ButtonKnobCap1 = "ButtonKnobCap1";
inline constexpr std::string_view ButtonKnobCap2 = "ButtonKnobCap2";
inline constexpr std::string_view ButtonKnobCap3 = "ButtonKnobCap3";
inline constexpr std::string_view ButtonKnobCap4 = "ButtonKnobCap4";
inline constexpr std::string_view ButtonKnobCap5 = "ButtonKnobCap5";
inline constexpr std::string_view ButtonKnobCap6 = "ButtonKnobCap6";
inline constexpr std::string_view ButtonKnobCap7 = "ButtonKnobCap7";
inline constexpr std::string_view ButtonKnobCap8 = "ButtonKnobCap8";
inline constexpr std::string_view ButtonMacro = "ButtonMacro";
inline constexpr std::string_view ButtonMaster = "ButtonMaster";
inline constexpr std::string_view ButtonMix = "ButtonMix";
inline constexpr std::string_view ButtonMute = "ButtonMute";
inline constexpr std::string_view ButtonNavigate = "ButtonNavigate";
inline constexpr std::string_view ButtonNavleft = "ButtonNavleft";
inline constexpr std::string_view ButtonNavright = "ButtonNavright";
inline constexpr std::string_view ButtonNote = "ButtonNote";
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
inline constexpr std::string_view ButtonTrnsperase = "ButtonTrnsperase";
inline constexpr std::string_view ButtonTrnspgrid = "ButtonTrnspgrid";
inline constexpr std::string_view ButtonTrnsploop = "ButtonTrnsploop";
inline constexpr std::string_view ButtonTrnspmetro = "ButtonTrnspmetro";
inline constexpr std::string_view ButtonTrnspplay = "ButtonTrnspplay";
inline constexpr std::string_view ButtonTrnsprec = "ButtonTrnsprec";
inline constexpr std::string_view ButtonTrnspselect = "ButtonTrnspselect";
inline constexpr std::string_view ButtonUndo = "ButtonUndo";
inline constexpr std::string_view DialJogwheelTurn = "DialJogwheelTurn";
inline constexpr std::string_view EncoderKnob1 = "EncoderKnob1";
inline constexpr std::string_view EncoderKnob2 = "EncoderKnob2";
inline constexpr std::string_view EncoderKnob3 = "EncoderKnob3";
inline constexpr std::string_view EncoderKnob4 = "EncoderKnob4";
inline constexpr std::string_view EncoderKnob5 = "EncoderKnob5";
inline constexpr std::string_view EncoderKnob6 = "EncoderKnob6";
inline constexpr std::string_view EncoderKnob7 = "EncoderKnob7";
inline constexpr std::string_view EncoderKnob8 = "EncoderKnob8";
inline constexpr std::string_view EncoderLevel = "EncoderLevel";
inline constexpr std::string_view LedchainJogwheelRing = "LedchainJogwheelRing";
inline constexpr std::string_view LedchainLevelmeterLeft = "LedchainLevelmeterLeft";
inline constexpr std::string_view LedchainLevelmeterRight = "LedchainLevelmeterRight";
inline constexpr std::string_view Pad1 = "Pad1";
inline constexpr std::string_view Pad10 = "Pad10";
inline constexpr std::string_view Pad11 = "Pad11";
inline constexpr std::string_view Pad12 = "Pad12";
inline constexpr std::string_view Pad13 = "Pad13";
inline constexpr std::string_view Pad14 = "Pad14";
inline constexpr std::string_view Pad15 = "Pad15";
inline constexpr std::string_view Pad16 = "Pad16";
inline constexpr std::string_view Pad2 = "Pad2";
inline constexpr std::string_view Pad3 = "Pad3";
inline constexpr std::string_view Pad4 = "Pad4";
inline constexpr std::string_view Pad5 = "Pad5";
inline constexpr std::string_view Pad6 = "Pad6";
inline constexpr std::string_view Pad7 = "Pad7";
inline constexpr std::string_view Pad8 = "Pad8";
inline constexpr std::string_view Pad9 = "Pad9";
inline constexpr std::string_view FSw1 = "FSw1";
inline constexpr std::string_view FSw2 = "FSw2";
inline constexpr std::string_view FSw1Ring = "FSw1Ring";
inline constexpr std::string_view FSw2Ring = "FSw2Ring";
inline constexpr std::array<std::string_view, 105> kAll = {
    ButtonAll,
    ButtonArrange,
    ButtonAutowrite,
    ButtonBack,
    ButtonBrowse,
    Button1,
    Button2,
    Button3,
    Button4,
    Button5,
    Button6,
    Button7,
    Button8,
    ButtonChannel,
    ButtonClear,
    ButtonCopy,
    ButtonDuplicate,
    ButtonEnter,
    ButtonGroup,
    ButtonGroupA,
    ButtonGroupB,
    ButtonGroupC,
    ButtonGroupD,
    ButtonGroupE,
    ButtonGroupF,
    ButtonGroupG,
    ButtonGroupH,
    ButtonIn1,
    ButtonIn2,
    ButtonIn3,
    ButtonIn4,
    ButtonJogwheelPush,
    ButtonKnobCap1,
    ButtonKnobCap2,
    ButtonKnobCap3,
    ButtonKnobCap4,
    ButtonKnobCap5,
    ButtonKnobCap6,
    ButtonKnobCap7,
    ButtonKnobCap8,
    ButtonMacro,
    ButtonMaster,
    ButtonMix,
    ButtonMute,
    ButtonNavigate,
    ButtonNavleft,
    ButtonNavright,
    ButtonNote,
    ButtonNoterepeat,
    ButtonNudge,
    ButtonPadmode,
    ButtonPaste,
    ButtonPattern,
    ButtonPlugin,
    ButtonPrehear,
    ButtonQuantize,
    ButtonRedo,
    ButtonSampling,
    ButtonScene,
    ButtonSelect,
    ButtonSnap,
    ButtonSolo,
    ButtonSound,
    ButtonTap,
    ButtonTrnsperase,
    ButtonTrnspgrid,
    ButtonTrnsploop,
    ButtonTrnspmetro,
    ButtonTrnspplay,
    ButtonTrnsprec,
    ButtonTrnspselect,
    ButtonUndo,
    DialJogwheelTurn,
    EncoderKnob1,
    EncoderKnob2,
    EncoderKnob3,
    EncoderKnob4,
    EncoderKnob5,
    EncoderKnob6,
    EncoderKnob7,
    EncoderKnob8,
    EncoderLevel,
    LedchainJogwheelRing,
    LedchainLevelmeterLeft,
    LedchainLevelmeterRight,
    Pad1,
    Pad10,
    Pad11,
    Pad12,
    Pad13,
    Pad14,
    Pad15,
    Pad16,
    Pad2,
    Pad3,
    Pad4,
    Pad5,
    Pad6,
    Pad7,
    Pad8,
    Pad9,
    FSw1,
    FSw2,
    FSw1Ring,
    FSw2Ring,
};
} // namespace BrakkaStudio

// Brakka Rove
namespace BrakkaRove {
inline constexpr std::string_view BtnA1 = "BtnA1";
inline constexpr std::string_view BtnA2 = "BtnA2";
inline constexpr std::string_view BtnA3 = "BtnA3";
inline constexpr std::string_view BtnA4 = "BtnA4";
inline constexpr std::string_view BtnA5 = "BtnA5";
inline constexpr std::string_view BtnA6 = "BtnA6";
inline constexpr std::string_view BtnA7 = "BtnA7";
inline constexpr std::string_view BtnA8 = "BtnA8";
inline constexpr std::string_view BtnArpRepeat = "BtnArpRepeat";
inline constexpr std::string_view BtnArrange = "BtnArrange";
inline constexpr std::string_view BtnArrowLeft = "BtnArrowLeft";
inline constexpr std::string_view BtnArrowRight = "BtnArrowRight";
inline constexpr std::string_view BtnAuto = "BtnAuto";
inline constexpr std::string_view BtnAux = "BtnAux";
inline constexpr std::string_view BtnB1 = "BtnB1";
inline constexpr std::string_view BtnB2 = "BtnB2";
inline constexpr std::string_view BtnB3 = "BtnB3";
inline constexpr std::string_view BtnB4 = "BtnB4";
inline constexpr std::string_view BtnB5 = "BtnB5";
inline constexpr std::string_view BtnB6 = "BtnB6";
inline constexpr std::string_view BtnB7 = "BtnB7";
inline constexpr std::string_view BtnB8 = "BtnB8";
inline constexpr std::string_view BtnBrowse = "BtnBrowse";
inline constexpr std::string_view BtnC1 = "BtnC1";
inline constexpr std::string_view BtnC2 = "BtnC2";
inline constexpr std::string_view BtnC3 = "BtnC3";
inline constexpr std::string_view BtnC4 = "BtnC4";
inline constexpr std::string_view BtnC5 = "BtnC5";
inline constexpr std::string_view BtnC6 = "BtnC6";
inline constexpr std::string_view BtnC7 = "BtnC7";
inline constexpr std::string_view BtnC8 = "BtnC8";
inline constexpr std::string_view BtnClear = "BtnClear";
inline constexpr std::string_view BtnControl = "BtnControl";
inline constexpr std::string_view BtnCue = "BtnCue";
inline constexpr std::string_view BtnD1 = "BtnD1";
inline constexpr std::string_view BtnD2 = "BtnD2";
inline constexpr std::string_view BtnD3 = "BtnD3";
inline constexpr std::string_view BtnD4 = "BtnD4";
inline constexpr std::string_view BtnD5 = "BtnD5";
inline constexpr std::string_view BtnD6 = "BtnD6";
inline constexpr std::string_view BtnD7 = "BtnD7";
inline constexpr std::string_view BtnD8 = "BtnD8";
inline constexpr std::string_view BtnDpad1 = "BtnDpad1";
inline constexpr std::string_view BtnDpad2 = "BtnDpad2";
inline constexpr std::string_view BtnDpad3 = "BtnDpad3";
inline constexpr std::string_view BtnDpad4 = "BtnDpad4";
inline constexpr std::string_view BtnDuplicate = "BtnDuplicate";
inline constexpr std::string_view BtnE1 = "BtnE1";
inline constexpr std::string_view BtnE2 = "BtnE2";
inline constexpr std::string_view BtnE3 = "BtnE3";
inline constexpr std::string_view BtnE4 = "BtnE4";
inline constexpr std::string_view BtnE5 = "BtnE5";
inline constexpr std::string_view BtnE6 = "BtnE6";
inline constexpr std::string_view BtnE7 = "BtnE7";
inline constexpr std::string_view BtnE8 = "BtnE8";
inline constexpr std::string_view BtnF1 = "BtnF1";
inline constexpr std::string_view BtnF2 = "BtnF2";
inline constexpr std::string_view BtnF3 = "BtnF3";
inline constexpr std::string_view BtnF4 = "BtnF4";
inline constexpr std::string_view BtnF5 = "BtnF5";
inline constexpr std::string_view BtnF6 = "BtnF6";
inline constexpr std::string_view BtnF7 = "BtnF7";
inline constexpr std::string_view BtnF8 = "BtnF8";
inline constexpr std::string_view BtnG1 = "BtnG1";
inline constexpr std::string_view BtnG2 = "BtnG2";
inline constexpr std::string_view BtnG3 = "BtnG3";
inline constexpr std::string_view BtnG4 = "BtnG4";
inline constexpr std::string_view BtnG5 = "BtnG5";
inline constexpr std::string_view BtnG6 = "BtnG6";
inline constexpr std::string_view BtnG7 = "BtnG7";
inline constexpr std::string_view BtnG8 = "BtnG8";
inline constexpr std::string_view BtnGrid = "BtnGrid";
inline constexpr std::string_view BtnGroupA = "BtnGroupA";
inline constexpr std::string_view BtnGroupB = "BtnGroupB";
inline constexpr std::string_view BtnGroupC = "BtnGroupC";
inline constexpr std::string_view BtnGroupD = "BtnGroupD";
inline constexpr std::string_view BtnGroupE = "BtnGroupE";
inline constexpr std::string_view BtnGroupF = "BtnGroupF";
inline constexpr std::string_view BtnGroupG = "BtnGroupG";
inline constexpr std::string_view BtnGroupH = "BtnGroupH";
inline constexpr std::string_view BtnGrp = "BtnGrp";
inline constexpr std::string_view BtnH1 = "BtnH1";
inline constexpr std::string_view BtnH2 = "BtnH2";
inline constexpr std::string_view BtnH3 = "BtnH3";
inline constexpr std::string_view BtnH4 = "BtnH4";
inline constexpr std::string_view BtnH5 = "BtnH5";
inline constexpr std::string_view BtnH6 = "BtnH6";
inline constexpr std::string_view BtnH7 = "BtnH7";
inline constexpr std::string_view BtnH8 = "BtnH8";
inline constexpr std::string_view BtnIn1 = "BtnIn1";
inline constexpr std::string_view BtnLevel = "BtnLevel";
inline constexpr std::string_view BtnLock = "BtnLock";
inline constexpr std::string_view BtnMacro = "BtnMacro";
inline constexpr std::string_view BtnMst = "BtnMst";
inline constexpr std::string_view BtnMute = "BtnMute";
inline constexpr std::string_view BtnPadMode = "BtnPadMode";
inline constexpr std::string_view BtnPerform = "BtnPerform";
inline constexpr std::string_view BtnPlay = "BtnPlay";
inline constexpr std::string_view BtnRecord = "BtnRecord";
inline constexpr std::string_view BtnScene1 = "BtnScene1";
inline constexpr std::string_view BtnScene2 = "BtnScene2";
inline constexpr std::string_view BtnScene3 = "BtnScene3";
inline constexpr std::string_view BtnScene4 = "BtnScene4";
inline constexpr std::string_view BtnScene5 = "BtnScene5";
inline constexpr std::string_view BtnScene6 = "BtnScene6";
inline constexpr std::string_view BtnScene7 = "BtnScene7";
inline constexpr std::string_view BtnScene8 = "BtnScene8";
inline constexpr std::string_view BtnSelect = "BtnSelect";
inline constexpr std::string_view BtnSolo = "BtnSolo";
inline constexpr std::string_view BtnStep = "BtnStep";
inline constexpr std::string_view BtnSwing = "BtnSwing";
inline constexpr std::string_view BtnTempo = "BtnTempo";
inline constexpr std::string_view BtnTune = "BtnTune";
inline constexpr std::string_view BtnVariation = "BtnVariation";
inline constexpr std::string_view EncBrowse = "EncBrowse";
inline constexpr std::string_view PshBrowse = "PshBrowse";
inline constexpr std::string_view CapBrowse = "CapBrowse";
inline constexpr std::string_view TstA = "TstA";
inline constexpr std::string_view TstB = "TstB";
inline constexpr std::string_view TstC = "TstC";
inline constexpr std::string_view TstD = "TstD";
inline constexpr std::string_view TstE = "TstE";
inline constexpr std::string_view TstF = "TstF";
inline constexpr std::string_view TstG = "TstG";
inline constexpr std::string_view TstH = "TstH";
inline constexpr std::string_view CapTstA = "CapTstA";
inline constexpr std::string_view CapTstB = "CapTstB";
inline constexpr std::string_view CapTstC = "CapTstC";
inline constexpr std::string_view CapTstD = "CapTstD";
inline constexpr std::string_view CapTstE = "CapTstE";
inline constexpr std::string_view CapTstF = "CapTstF";
inline constexpr std::string_view CapTstG = "CapTstG";
inline constexpr std::string_view CapTstH = "CapTstH";
inline constexpr std::string_view FswTip = "FswTip";
inline constexpr std::string_view FswRing = "FswRing";
inline constexpr std::string_view MetLevel1 = "MetLevel1";
inline constexpr std::string_view MetLevel2 = "MetLevel2";
inline constexpr std::array<std::string_view, 137> kAll = {
    BtnA1,      BtnA2,        BtnA3,         BtnA4,     BtnA5,     BtnA6,        BtnA7,      BtnA8,     BtnArpRepeat,
    BtnArrange, BtnArrowLeft, BtnArrowRight, BtnAuto,   BtnAux,    BtnB1,        BtnB2,      BtnB3,     BtnB4,
    BtnB5,      BtnB6,        BtnB7,         BtnB8,     BtnBrowse, BtnC1,        BtnC2,      BtnC3,     BtnC4,
    BtnC5,      BtnC6,        BtnC7,         BtnC8,     BtnClear,  BtnControl,   BtnCue,     BtnD1,     BtnD2,
    BtnD3,      BtnD4,        BtnD5,         BtnD6,     BtnD7,     BtnD8,        BtnDpad1,   BtnDpad2,  BtnDpad3,
    BtnDpad4,   BtnDuplicate, BtnE1,         BtnE2,     BtnE3,     BtnE4,        BtnE5,      BtnE6,     BtnE7,
    BtnE8,      BtnF1,        BtnF2,         BtnF3,     BtnF4,     BtnF5,        BtnF6,      BtnF7,     BtnF8,
    BtnG1,      BtnG2,        BtnG3,         BtnG4,     BtnG5,     BtnG6,        BtnG7,      BtnG8,     BtnGrid,
    BtnGroupA,  BtnGroupB,    BtnGroupC,     BtnGroupD, BtnGroupE, BtnGroupF,    BtnGroupG,  BtnGroupH, BtnGrp,
    BtnH1,      BtnH2,        BtnH3,         BtnH4,     BtnH5,     BtnH6,        BtnH7,      BtnH8,     BtnIn1,
    BtnLevel,   BtnLock,      BtnMacro,      BtnMst,    BtnMute,   BtnPadMode,   BtnPerform, BtnPlay,   BtnRecord,
    BtnScene1,  BtnScene2,    BtnScene3,     BtnScene4, BtnScene5, BtnScene6,    BtnScene7,  BtnScene8, BtnSelect,
    BtnSolo,    BtnStep,      BtnSwing,      BtnTempo,  BtnTune,   BtnVariation, EncBrowse,  PshBrowse, CapBrowse,
    TstA,       TstB,         TstC,          TstD,      TstE,      TstF,         TstG,       TstH,      CapTstA,
    CapTstB,    CapTstC,      CapTstD,       CapTstE,   CapTstF,   CapTstG,      CapTstH,    FswTip,    FswRing,
    MetLevel1,  MetLevel2,
};
} // namespace BrakkaRove

// Plenara Dirix
namespace PlenaraDirix {
inline constexpr std::string_view ButtonArp = "ButtonArp";
inline constexpr std::string_view ButtonKeys = "ButtonKeys";
inline constexpr std::string_view ButtonTstLeft = "ButtonTstLeft";
inline constexpr std::string_view ButtonTstRight = "ButtonTstRight";
inline constexpr std::string_view EndlessKnob1 = "EndlessKnob1";
inline constexpr std::string_view EndlessKnob2 = "EndlessKnob2";
inline constexpr std::string_view EndlessKnob3 = "EndlessKnob3";
inline constexpr std::string_view EndlessKnob4 = "EndlessKnob4";
inline constexpr std::string_view EndlessKnob5 = "EndlessKnob5";
inline constexpr std::string_view EndlessKnob6 = "EndlessKnob6";
inline constexpr std::string_view EndlessKnob7 = "EndlessKnob7";
inline constexpr std::string_view EndlessKnob8 = "EndlessKnob8";
inline constexpr std::string_view TouchstripTstLeft = "TouchstripTstLeft";
inline constexpr std::string_view TouchstripTstRight = "TouchstripTstRight";
inline constexpr std::string_view FSwTip = "FSwTip";
inline constexpr std::string_view FSwRing = "FSwRing";
inline constexpr std::string_view FSwPedal = "FSwPedal";
inline constexpr std::string_view Pedal = "Pedal";
inline constexpr std::string_view KeyZone1 = "KeyZone 1";
inline constexpr std::string_view KeyZone2 = "KeyZone 2";
inline constexpr std::string_view KeyZone3 = "KeyZone 3";
inline constexpr std::string_view KeyZone4 = "KeyZone 4";
inline constexpr std::string_view KeyZone5 = "KeyZone 5";
inline constexpr std::string_view KeyZone6 = "KeyZone 6";
inline constexpr std::string_view KeyZone7 = "KeyZone 7";
inline constexpr std::string_view KeyZone8 = "KeyZone 8";
inline constexpr std::string_view KeyZone9 = "KeyZone 9";
inline constexpr std::string_view KeyZone10 = "KeyZone 10";
inline constexpr std::string_view KeyZone11 = "KeyZone 11";
inline constexpr std::string_view KeyZone12 = "KeyZone 12";
inline constexpr std::string_view KeyZone13 = "KeyZone 13";
inline constexpr std::string_view KeyZone14 = "KeyZone 14";
inline constexpr std::string_view KeyZone15 = "KeyZone 15";
inline constexpr std::string_view KeyZone16 = "KeyZone 16";
inline constexpr std::array<std::string_view, 34> kAll = {
    ButtonArp,    ButtonKeys,   ButtonTstLeft, ButtonTstRight, EndlessKnob1, EndlessKnob2,      EndlessKnob3,
    EndlessKnob4, EndlessKnob5, EndlessKnob6,  EndlessKnob7,   EndlessKnob8, TouchstripTstLeft, TouchstripTstRight,
    FSwTip,       FSwRing,      FSwPedal,      Pedal,          KeyZone1,     KeyZone2,          KeyZone3,
    KeyZone4,     KeyZone5,     KeyZone6,      KeyZone7,       KeyZone8,     KeyZone9,          KeyZone10,
    KeyZone11,    KeyZone12,    KeyZone13,     KeyZone14,      KeyZone15,    KeyZone16,
};
} // namespace PlenaraDirix

// Spindra Dirix D2
namespace SpindraDirixD2 {
inline constexpr std::string_view ButtonA = "ButtonA";
inline constexpr std::string_view ButtonB = "ButtonB";
inline constexpr std::string_view ButtonBack = "ButtonBack";
inline constexpr std::string_view ButtonC = "ButtonC";
inline constexpr std::string_view ButtonCapture = "ButtonCapture";
inline constexpr std::string_view ButtonCue = "ButtonCue";
inline constexpr std::string_view ButtonD = "ButtonD";
inline constexpr std::string_view ButtonEdit = "ButtonEdit";
inline constexpr std::string_view ButtonFlux = "ButtonFlux";
inline constexpr std::string_view ButtonFreeze = "ButtonFreeze";
inline constexpr std::string_view ButtonFx1 = "ButtonFx1";
inline constexpr std::string_view ButtonFx2 = "ButtonFx2";
inline constexpr std::string_view ButtonFx3 = "ButtonFx3";
inline constexpr std::string_view ButtonFx4 = "ButtonFx4";
inline constexpr std::string_view ButtonHotcue = "ButtonHotcue";
inline constexpr std::string_view ButtonLoop = "ButtonLoop";
inline constexpr std::string_view ButtonOn1 = "ButtonOn1";
inline constexpr std::string_view ButtonOn2 = "ButtonOn2";
inline constexpr std::string_view ButtonOn3 = "ButtonOn3";
inline constexpr std::string_view ButtonOn4 = "ButtonOn4";
inline constexpr std::string_view ButtonPad1 = "ButtonPad1";
inline constexpr std::string_view ButtonPad2 = "ButtonPad2";
inline constexpr std::string_view ButtonPad3 = "ButtonPad3";
inline constexpr std::string_view ButtonPad4 = "ButtonPad4";
inline constexpr std::string_view ButtonPad5 = "ButtonPad5";
inline constexpr std::string_view ButtonPad6 = "ButtonPad6";
inline constexpr std::string_view ButtonPad7 = "ButtonPad7";
inline constexpr std::string_view ButtonPad8 = "ButtonPad8";
inline constexpr std::string_view ButtonPlay = "ButtonPlay";
inline constexpr std::string_view ButtonRemix = "ButtonRemix";
inline constexpr std::string_view ButtonFxSelect = "ButtonFxSelect";
inline constexpr std::string_view ButtonSync = "ButtonSync";
inline constexpr std::string_view EncoderBrowse = "EncoderBrowse";
inline constexpr std::string_view EncoderLoop = "EncoderLoop";
inline constexpr std::string_view Erp1 = "Erp1";
inline constexpr std::string_view Erp2 = "Erp2";
inline constexpr std::string_view Erp3 = "Erp3";
inline constexpr std::string_view Erp4 = "Erp4";
inline constexpr std::string_view Fader1 = "Fader1";
inline constexpr std::string_view Fader2 = "Fader2";
inline constexpr std::string_view Fader3 = "Fader3";
inline constexpr std::string_view Fader4 = "Fader4";
inline constexpr std::string_view LedLoop = "LedLoop";
inline constexpr std::string_view MeterTouchstrip = "MeterTouchstrip";
inline constexpr std::string_view PotiFx1 = "PotiFx1";
inline constexpr std::string_view PotiFx2 = "PotiFx2";
inline constexpr std::string_view PotiFx3 = "PotiFx3";
inline constexpr std::string_view PotiFx4 = "PotiFx4";
inline constexpr std::string_view PushBrowse = "PushBrowse";
inline constexpr std::string_view PushLoop = "PushLoop";
inline constexpr std::string_view Touchstrip = "Touchstrip";
inline constexpr std::string_view TouchTouchstrip = "TouchTouchstrip";
inline constexpr std::string_view TouchBrowse = "TouchBrowse";
inline constexpr std::string_view TouchErp1 = "TouchErp1";
inline constexpr std::string_view TouchErp2 = "TouchErp2";
inline constexpr std::string_view TouchErp3 = "TouchErp3";
inline constexpr std::string_view TouchErp4 = "TouchErp4";
inline constexpr std::string_view TouchFader1 = "TouchFader1";
inline constexpr std::string_view TouchFader2 = "TouchFader2";
inline constexpr std::string_view TouchFader3 = "TouchFader3";
inline constexpr std::string_view TouchFader4 = "TouchFader4";
inline constexpr std::string_view TouchFx1 = "TouchFx1";
inline constexpr std::string_view TouchFx2 = "TouchFx2";
inline constexpr std::string_view TouchFx3 = "TouchFx3";
inline constexpr std::string_view TouchFx4 = "TouchFx4";
inline constexpr std::string_view TouchLoop = "TouchLoop";
inline constexpr std::array<std::string_view, 66> kAll = {
    ButtonA,       ButtonB,      ButtonBack,     ButtonC,
    ButtonCapture, ButtonCue,    ButtonD,        ButtonEdit,
    ButtonFlux,    ButtonFreeze, ButtonFx1,      ButtonFx2,
    ButtonFx3,     ButtonFx4,    ButtonHotcue,   ButtonLoop,
    ButtonOn1,     ButtonOn2,    ButtonOn3,      ButtonOn4,
    ButtonPad1,    ButtonPad2,   ButtonPad3,     ButtonPad4,
    ButtonPad5,    ButtonPad6,   ButtonPad7,     ButtonPad8,
    ButtonPlay,    ButtonRemix,  ButtonFxSelect, ButtonSync,
    EncoderBrowse, EncoderLoop,  Erp1,           Erp2,
    Erp3,          Erp4,         Fader1,         Fader2,
    Fader3,        Fader4,       LedLoop,        MeterTouchstrip,
    PotiFx1,       PotiFx2,      PotiFx3,        PotiFx4,
    PushBrowse,    PushLoop,     Touchstrip,     TouchTouchstrip,
    TouchBrowse,   TouchErp1,    TouchErp2,      TouchErp3,
    TouchErp4,     TouchFader1,  TouchFader2,    TouchFader3,
    TouchFader4,   TouchFx1,     TouchFx2,       TouchFx3,
    TouchFx4,      TouchLoop,
};
} // namespace SpindraDirixD2

// Spindra Dirix F1
namespace SpindraDirixF1 {
inline constexpr std::string_view Sync = "Sync";
inline constexpr std::string_view Quant = "Quant";
inline constexpr std::string_view Capture = "Capture";
inline constexpr std::string_view Shift = "Shift";
inline constexpr std::string_view Reverse = "Reverse";
inline constexpr std::string_view Type = "Type";
inline constexpr std::string_view Size = "Size";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view Mute1 = "Mute1";
inline constexpr std::string_view Mute2 = "Mute2";
inline constexpr std::string_view Mute3 = "Mute3";
inline constexpr std::string_view Mute4 = "Mute4";
inline constexpr std::string_view PadA1 = "PadA1";
inline constexpr std::string_view PadA2 = "PadA2";
inline constexpr std::string_view PadA3 = "PadA3";
inline constexpr std::string_view PadA4 = "PadA4";
inline constexpr std::string_view PadB1 = "PadB1";
inline constexpr std::string_view PadB2 = "PadB2";
inline constexpr std::string_view PadB3 = "PadB3";
inline constexpr std::string_view PadB4 = "PadB4";
inline constexpr std::string_view PadC1 = "PadC1";
inline constexpr std::string_view PadC2 = "PadC2";
inline constexpr std::string_view PadC3 = "PadC3";
inline constexpr std::string_view PadC4 = "PadC4";
inline constexpr std::string_view PadD1 = "PadD1";
inline constexpr std::string_view PadD2 = "PadD2";
inline constexpr std::string_view PadD3 = "PadD3";
inline constexpr std::string_view PadD4 = "PadD4";
inline constexpr std::string_view DialTurn = "DialTurn";
inline constexpr std::string_view DialPush = "DialPush";
inline constexpr std::string_view Filter1 = "Filter1";
inline constexpr std::string_view Filter2 = "Filter2";
inline constexpr std::string_view Filter3 = "Filter3";
inline constexpr std::string_view Filter4 = "Filter4";
inline constexpr std::string_view Volume1 = "Volume1";
inline constexpr std::string_view Volume2 = "Volume2";
inline constexpr std::string_view Volume3 = "Volume3";
inline constexpr std::string_view Volume4 = "Volume4";
inline constexpr std::string_view SevenSegment = "7Segment";
inline constexpr std::array<std::string_view, 39> kAll = {
    Sync,    Quant,   Capture, Shift,   Reverse, Type,    Size,    Browse,  Mute1,        Mute2,
    Mute3,   Mute4,   PadA1,   PadA2,   PadA3,   PadA4,   PadB1,   PadB2,   PadB3,        PadB4,
    PadC1,   PadC2,   PadC3,   PadC4,   PadD1,   PadD2,   PadD3,   PadD4,   DialTurn,     DialPush,
    Filter1, Filter2, Filter3, Filter4, Volume1, Volume2, Volume3, Volume4, SevenSegment,
};
} // namespace SpindraDirixF1

// Spindra Dirix S2
namespace SpindraDirixS2 {
inline constexpr std::string_view FX1On = "FX1On";
inline constexpr std::string_view FX1B1 = "FX1B1";
inline constexpr std::string_view FX1B2 = "FX1B2";
inline constexpr std::string_view FX1B3 = "FX1B3";
inline constexpr std::string_view FX1DW = "FX1D/W";
inline constexpr std::string_view FX1K1 = "FX1K1";
inline constexpr std::string_view FX1K2 = "FX1K2";
inline constexpr std::string_view FX1K3 = "FX1K3";
inline constexpr std::string_view GainT = "GainT";
inline constexpr std::string_view GainP = "GainP";
inline constexpr std::string_view FX1 = "FX1";
inline constexpr std::string_view FX2 = "FX2";
inline constexpr std::string_view MCue = "MCue";
inline constexpr std::string_view EqHi = "EqHi";
inline constexpr std::string_view EqMid = "EqMid";
inline constexpr std::string_view EqLow = "EqLow";
inline constexpr std::string_view Fader = "Fader";
inline constexpr std::string_view LED = "LED";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view XFader = "XFader";
inline constexpr std::string_view CueMix = "CueMix";
inline constexpr std::string_view BrowseT = "BrowseT";
inline constexpr std::string_view BrowseP = "BrowseP";
inline constexpr std::string_view MicEng = "MicEng";
inline constexpr std::string_view AssignC = "AssignC";
inline constexpr std::string_view AssignD = "AssignD";
inline constexpr std::string_view LoadA = "LoadA";
inline constexpr std::string_view LoadB = "LoadB";
inline constexpr std::string_view JogTurn = "JogTurn";
inline constexpr std::string_view JogPushT = "JogPushT";
inline constexpr std::string_view LoopMT = "LoopMT";
inline constexpr std::string_view LoopST = "LoopST";
inline constexpr std::string_view TempoF = "TempoF";
inline constexpr std::string_view JogPush = "JogPush";
inline constexpr std::string_view LoopMP = "LoopMP";
inline constexpr std::string_view LoopSP = "LoopSP";
inline constexpr std::string_view TempoRst = "TempoRst";
inline constexpr std::string_view Sync = "Sync";
inline constexpr std::string_view Cue = "Cue";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Cue1 = "Cue1";
inline constexpr std::string_view Cue2 = "Cue2";
inline constexpr std::string_view Cue3 = "Cue3";
inline constexpr std::string_view Cue4 = "Cue4";
inline constexpr std::string_view LoopIn = "LoopIn";
inline constexpr std::string_view LoopOut = "LoopOut";
inline constexpr std::string_view FX2On = "FX2On";
inline constexpr std::string_view FX2B1 = "FX2B1";
inline constexpr std::string_view FX2B2 = "FX2B2";
inline constexpr std::string_view FX2B3 = "FX2B3";
inline constexpr std::string_view FX2DW = "FX2D/W";
inline constexpr std::string_view FX2K1 = "FX2K1";
inline constexpr std::string_view FX2K2 = "FX2K2";
inline constexpr std::string_view FX2K3 = "FX2K3";
inline constexpr std::array<std::string_view, 54> kAll = {
    FX1On,   FX1B1,   FX1B2,   FX1B3,    FX1DW, FX1K1, FX1K2,   FX1K3,    GainT,  GainP,  FX1,
    FX2,     MCue,    EqHi,    EqMid,    EqLow, Fader, LED,     Volume,   XFader, CueMix, BrowseT,
    BrowseP, MicEng,  AssignC, AssignD,  LoadA, LoadB, JogTurn, JogPushT, LoopMT, LoopST, TempoF,
    JogPush, LoopMP,  LoopSP,  TempoRst, Sync,  Cue,   Play,    Cue1,     Cue2,   Cue3,   Cue4,
    LoopIn,  LoopOut, FX2On,   FX2B1,    FX2B2, FX2B3, FX2DW,   FX2K1,    FX2K2,  FX2K3,
};
} // namespace SpindraDirixS2

// Spindra Dirix S2 MK2
namespace SpindraDirixS2MK2 {
inline constexpr std::string_view ButtonAssignC = "ButtonAssignC";
inline constexpr std::string_view ButtonAssignD = "ButtonAssignD";
inline constexpr std::string_view ButtonBrowsep = "ButtonBrowsep";
inline constexpr std::string_view ButtonCue1A = "ButtonCue1A";
inline constexpr std::string_view ButtonCue1B = "ButtonCue1B";
inline constexpr std::string_view ButtonCue2A = "ButtonCue2A";
inline constexpr std::string_view ButtonCue2B = "ButtonCue2B";
inline constexpr std::string_view ButtonCue3A = "ButtonCue3A";
inline constexpr std::string_view ButtonCue3B = "ButtonCue3B";
inline constexpr std::string_view ButtonCue4A = "ButtonCue4A";
inline constexpr std::string_view ButtonCue4B = "ButtonCue4B";
inline constexpr std::string_view ButtonCueA = "ButtonCueA";
inline constexpr std::string_view ButtonCueB = "ButtonCueB";
inline constexpr std::string_view ButtonFx1A = "ButtonFx1A";
inline constexpr std::string_view ButtonFx1B = "ButtonFx1B";
inline constexpr std::string_view ButtonFx1B1 = "ButtonFx1B1";
inline constexpr std::string_view ButtonFx1B2 = "ButtonFx1B2";
inline constexpr std::string_view ButtonFx1B3 = "ButtonFx1B3";
inline constexpr std::string_view ButtonFx1On = "ButtonFx1On";
inline constexpr std::string_view ButtonFx2A = "ButtonFx2A";
inline constexpr std::string_view ButtonFx2B = "ButtonFx2B";
inline constexpr std::string_view ButtonFx2B1 = "ButtonFx2B1";
inline constexpr std::string_view ButtonFx2B2 = "ButtonFx2B2";
inline constexpr std::string_view ButtonFx2B3 = "ButtonFx2B3";
inline constexpr std::string_view ButtonFx2On = "ButtonFx2On";
inline constexpr std::string_view ButtonGainpA = "ButtonGainpA";
inline constexpr std::string_view ButtonGainpB = "ButtonGainpB";
inline constexpr std::string_view ButtonJogpushA = "ButtonJogpushA";
inline constexpr std::string_view ButtonJogpushB = "ButtonJogpushB";
inline constexpr std::string_view ButtonLoadA = "ButtonLoadA";
inline constexpr std::string_view ButtonLoadB = "ButtonLoadB";
inline constexpr std::string_view ButtonLoopinA = "ButtonLoopinA";
inline constexpr std::string_view ButtonLoopinB = "ButtonLoopinB";
inline constexpr std::string_view ButtonLoopmpA = "ButtonLoopmpA";
inline constexpr std::string_view ButtonLoopmpB = "ButtonLoopmpB";
inline constexpr std::string_view ButtonLoopoutA = "ButtonLoopoutA";
inline constexpr std::string_view ButtonLoopoutB = "ButtonLoopoutB";
inline constexpr std::string_view ButtonLoopspA = "ButtonLoopspA";
inline constexpr std::string_view ButtonLoopspB = "ButtonLoopspB";
inline constexpr std::string_view ButtonMcueA = "ButtonMcueA";
inline constexpr std::string_view ButtonMcueB = "ButtonMcueB";
inline constexpr std::string_view ButtonPlayA = "ButtonPlayA";
inline constexpr std::string_view ButtonPlayB = "ButtonPlayB";
inline constexpr std::string_view ButtonSyncA = "ButtonSyncA";
inline constexpr std::string_view ButtonSyncB = "ButtonSyncB";
inline constexpr std::string_view ButtonTemporstA = "ButtonTemporstA";
inline constexpr std::string_view ButtonTemporstB = "ButtonTemporstB";
inline constexpr std::string_view DialBrowset = "DialBrowset";
inline constexpr std::string_view DialGaintA = "DialGaintA";
inline constexpr std::string_view DialGaintB = "DialGaintB";
inline constexpr std::string_view DialLoopmtA = "DialLoopmtA";
inline constexpr std::string_view DialLoopmtB = "DialLoopmtB";
inline constexpr std::string_view DialLoopstA = "DialLoopstA";
inline constexpr std::string_view DialLoopstB = "DialLoopstB";
inline constexpr std::string_view JogwheelJogturnA = "JogwheelJogturnA";
inline constexpr std::string_view JogwheelJogturnB = "JogwheelJogturnB";
inline constexpr std::string_view LedchainLevelmeterA = "LedchainLevelmeterA";
inline constexpr std::string_view LedchainLevelmeterB = "LedchainLevelmeterB";
inline constexpr std::string_view PotiCuemixK = "PotiCuemixK";
inline constexpr std::string_view PotiEqhiA = "PotiEqhiA";
inline constexpr std::string_view PotiEqhiB = "PotiEqhiB";
inline constexpr std::string_view PotiEqlowA = "PotiEqlowA";
inline constexpr std::string_view PotiEqlowB = "PotiEqlowB";
inline constexpr std::string_view PotiEqmidA = "PotiEqmidA";
inline constexpr std::string_view PotiEqmidB = "PotiEqmidB";
inline constexpr std::string_view PotiFaderA = "PotiFaderA";
inline constexpr std::string_view PotiFaderB = "PotiFaderB";
inline constexpr std::string_view PotiFx1Dw = "PotiFx1Dw";
inline constexpr std::string_view PotiFx1K1 = "PotiFx1K1";
inline constexpr std::string_view PotiFx1K2 = "PotiFx1K2";
inline constexpr std::string_view PotiFx1K3 = "PotiFx1K3";
inline constexpr std::string_view PotiFx2Dw = "PotiFx2Dw";
inline constexpr std::string_view PotiFx2K1 = "PotiFx2K1";
inline constexpr std::string_view PotiFx2K2 = "PotiFx2K2";
inline constexpr std::string_view PotiFx2K3 = "PotiFx2K3";
inline constexpr std::string_view PotiTempofA = "PotiTempofA";
inline constexpr std::string_view PotiTempofB = "PotiTempofB";
inline constexpr std::string_view PotiVolume = "PotiVolume";
inline constexpr std::string_view PotiXfader = "PotiXfader";
inline constexpr std::array<std::string_view, 79> kAll = {
    ButtonAssignC,    ButtonAssignD,    ButtonBrowsep,       ButtonCue1A,         ButtonCue1B,     ButtonCue2A,
    ButtonCue2B,      ButtonCue3A,      ButtonCue3B,         ButtonCue4A,         ButtonCue4B,     ButtonCueA,
    ButtonCueB,       ButtonFx1A,       ButtonFx1B,          ButtonFx1B1,         ButtonFx1B2,     ButtonFx1B3,
    ButtonFx1On,      ButtonFx2A,       ButtonFx2B,          ButtonFx2B1,         ButtonFx2B2,     ButtonFx2B3,
    ButtonFx2On,      ButtonGainpA,     ButtonGainpB,        ButtonJogpushA,      ButtonJogpushB,  ButtonLoadA,
    ButtonLoadB,      ButtonLoopinA,    ButtonLoopinB,       ButtonLoopmpA,       ButtonLoopmpB,   ButtonLoopoutA,
    ButtonLoopoutB,   ButtonLoopspA,    ButtonLoopspB,       ButtonMcueA,         ButtonMcueB,     ButtonPlayA,
    ButtonPlayB,      ButtonSyncA,      ButtonSyncB,         ButtonTemporstA,     ButtonTemporstB, DialBrowset,
    DialGaintA,       DialGaintB,       DialLoopmtA,         DialLoopmtB,         DialLoopstA,     DialLoopstB,
    JogwheelJogturnA, JogwheelJogturnB, LedchainLevelmeterA, LedchainLevelmeterB, PotiCuemixK,     PotiEqhiA,
    PotiEqhiB,        PotiEqlowA,       PotiEqlowB,          PotiEqmidA,          PotiEqmidB,      PotiFaderA,
    PotiFaderB,       PotiFx1Dw,        PotiFx1K1,           PotiFx1K2,           PotiFx1K3,       PotiFx2Dw,
    PotiFx2K1,        PotiFx2K2,        PotiFx2K3,           PotiTempofA,         PotiTempofB,     PotiVolume,
    PotiXfader,
};
} // namespace SpindraDirixS2MK2

// Spindra Dirix S4
namespace SpindraDirixS4 {
inline constexpr std::string_view FX1On = "FX1On";
inline constexpr std::string_view FX1B1 = "FX1B1";
inline constexpr std::string_view FX1B2 = "FX1B2";
inline constexpr std::string_view FX1B3 = "FX1B3";
inline constexpr std::string_view FX1Mode = "FX1Mode";
inline constexpr std::string_view FX1DW = "FX1D/W";
inline constexpr std::string_view FX1K1 = "FX1K1";
inline constexpr std::string_view FX1K2 = "FX1K2";
inline constexpr std::string_view FX1K3 = "FX1K3";
inline constexpr std::string_view GainT = "GainT";
inline constexpr std::string_view GainP = "GainP";
inline constexpr std::string_view FX1 = "FX1";
inline constexpr std::string_view FX2 = "FX2";
inline constexpr std::string_view Cue = "Cue";
inline constexpr std::string_view EqHi = "EqHi";
inline constexpr std::string_view EqMid = "EqMid";
inline constexpr std::string_view EqLow = "EqLow";
inline constexpr std::string_view EqFilt = "EqFilt";
inline constexpr std::string_view Fader = "Fader";
inline constexpr std::string_view LED = "LED";
inline constexpr std::string_view DW = "D/W";
inline constexpr std::string_view XFader = "XFader";
inline constexpr std::string_view HPMix = "HPMix";
inline constexpr std::string_view MicVol = "MicVol";
inline constexpr std::string_view TempoT = "TempoT";
inline constexpr std::string_view TempoP = "TempoP";
inline constexpr std::string_view MSize = "MSize";
inline constexpr std::string_view MDelete = "MDelete";
inline constexpr std::string_view MRecord = "MRecord";
inline constexpr std::string_view MPlay = "MPlay";
inline constexpr std::string_view MCopy = "MCopy";
inline constexpr std::string_view FootSw = "FootSw";
inline constexpr std::string_view Snap = "Snap";
inline constexpr std::string_view Master = "Master";
inline constexpr std::string_view Quant = "Quant";
inline constexpr std::string_view JogTurn = "JogTurn";
inline constexpr std::string_view JogPushT = "JogPushT";
inline constexpr std::string_view LoopMT = "LoopMT";
inline constexpr std::string_view LoopST = "LoopST";
inline constexpr std::string_view PitchF = "PitchF";
inline constexpr std::string_view JogPush = "JogPush";
inline constexpr std::string_view LoopMP = "LoopMP";
inline constexpr std::string_view LoopSP = "LoopSP";
inline constexpr std::string_view Assign = "Assign";
inline constexpr std::string_view JogMode = "JogMode";
inline constexpr std::string_view PitchDn = "PitchDn";
inline constexpr std::string_view PitchUp = "PitchUp";
inline constexpr std::string_view Shift = "Shift";
inline constexpr std::string_view Sync = "Sync";
inline constexpr std::string_view DeckCue = "Cue";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Cue1 = "Cue1";
inline constexpr std::string_view Cue2 = "Cue2";
inline constexpr std::string_view Cue3 = "Cue3";
inline constexpr std::string_view Cue4 = "Cue4";
inline constexpr std::string_view Play1 = "Play1";
inline constexpr std::string_view Play2 = "Play2";
inline constexpr std::string_view Play3 = "Play3";
inline constexpr std::string_view Play4 = "Play4";
inline constexpr std::string_view LoopIn = "LoopIn";
inline constexpr std::string_view LoopOut = "LoopOut";
inline constexpr std::string_view FX2On = "FX2On";
inline constexpr std::string_view FX2B1 = "FX2B1";
inline constexpr std::string_view FX2B2 = "FX2B2";
inline constexpr std::string_view FX2B3 = "FX2B3";
inline constexpr std::string_view FX2Mode = "FX2Mode";
inline constexpr std::string_view FX2DW = "FX2D/W";
inline constexpr std::string_view FX2K1 = "FX2K1";
inline constexpr std::string_view FX2K2 = "FX2K2";
inline constexpr std::string_view FX2K3 = "FX2K3";
inline constexpr std::array<std::string_view, 70> kAll = {
    FX1On,    FX1B1,   FX1B2,  FX1B3,   FX1Mode, FX1DW,   FX1K1,  FX1K2,  FX1K3,   GainT,   GainP,   FX1,
    FX2,      Cue,     EqHi,   EqMid,   EqLow,   EqFilt,  Fader,  LED,    DW,      XFader,  HPMix,   MicVol,
    TempoT,   TempoP,  MSize,  MDelete, MRecord, MPlay,   MCopy,  FootSw, Snap,    Master,  Quant,   JogTurn,
    JogPushT, LoopMT,  LoopST, PitchF,  JogPush, LoopMP,  LoopSP, Assign, JogMode, PitchDn, PitchUp, Shift,
    Sync,     DeckCue, Play,   Cue1,    Cue2,    Cue3,    Cue4,   Play1,  Play2,   Play3,   Play4,   LoopIn,
    LoopOut,  FX2On,   FX2B1,  FX2B2,   FX2B3,   FX2Mode, FX2DW,  FX2K1,  FX2K2,   FX2K3,
};
} // namespace SpindraDirixS4

// Spindra Dirix S4 MK2
namespace SpindraDirixS4MK2 {
inline constexpr std::string_view ButtonCue1Ac = "ButtonCue1Ac";
inline constexpr std::string_view ButtonCue1Bd = "ButtonCue1Bd";
inline constexpr std::string_view ButtonCue2Ac = "ButtonCue2Ac";
inline constexpr std::string_view ButtonCue2Bd = "ButtonCue2Bd";
inline constexpr std::string_view ButtonCue3Ac = "ButtonCue3Ac";
inline constexpr std::string_view ButtonCue3Bd = "ButtonCue3Bd";
inline constexpr std::string_view ButtonCue4Ac = "ButtonCue4Ac";
inline constexpr std::string_view ButtonCue4Bd = "ButtonCue4Bd";
inline constexpr std::string_view ButtonCueA = "ButtonCueA";
inline constexpr std::string_view ButtonCueAc = "ButtonCueAc";
inline constexpr std::string_view ButtonCueB = "ButtonCueB";
inline constexpr std::string_view ButtonCueBd = "ButtonCueBd";
inline constexpr std::string_view ButtonCueC = "ButtonCueC";
inline constexpr std::string_view ButtonCueD = "ButtonCueD";
inline constexpr std::string_view ButtonFx1b1 = "ButtonFx1b1";
inline constexpr std::string_view ButtonFx1b2 = "ButtonFx1b2";
inline constexpr std::string_view ButtonFx1b3 = "ButtonFx1b3";
inline constexpr std::string_view ButtonFx1mode = "ButtonFx1mode";
inline constexpr std::string_view ButtonFx1on = "ButtonFx1on";
inline constexpr std::string_view ButtonFx1A = "ButtonFx1A";
inline constexpr std::string_view ButtonFx1B = "ButtonFx1B";
inline constexpr std::string_view ButtonFx1C = "ButtonFx1C";
inline constexpr std::string_view ButtonFx1D = "ButtonFx1D";
inline constexpr std::string_view ButtonFx2b1 = "ButtonFx2b1";
inline constexpr std::string_view ButtonFx2b2 = "ButtonFx2b2";
inline constexpr std::string_view ButtonFx2b3 = "ButtonFx2b3";
inline constexpr std::string_view ButtonFx2mode = "ButtonFx2mode";
inline constexpr std::string_view ButtonFx2on = "ButtonFx2on";
inline constexpr std::string_view ButtonFx2A = "ButtonFx2A";
inline constexpr std::string_view ButtonFx2B = "ButtonFx2B";
inline constexpr std::string_view ButtonFx2C = "ButtonFx2C";
inline constexpr std::string_view ButtonFx2D = "ButtonFx2D";
inline constexpr std::string_view ButtonGainpA = "ButtonGainpA";
inline constexpr std::string_view ButtonGainpB = "ButtonGainpB";
inline constexpr std::string_view ButtonGainpC = "ButtonGainpC";
inline constexpr std::string_view ButtonGainpD = "ButtonGainpD";
inline constexpr std::string_view ButtonJogmodeAc = "ButtonJogmodeAc";
inline constexpr std::string_view ButtonJogmodeBd = "ButtonJogmodeBd";
inline constexpr std::string_view ButtonJogpushAc = "ButtonJogpushAc";
inline constexpr std::string_view ButtonJogpushBd = "ButtonJogpushBd";
inline constexpr std::string_view ButtonLoopinAc = "ButtonLoopinAc";
inline constexpr std::string_view ButtonLoopinBd = "ButtonLoopinBd";
inline constexpr std::string_view ButtonLoopmpAc = "ButtonLoopmpAc";
inline constexpr std::string_view ButtonLoopmpBd = "ButtonLoopmpBd";
inline constexpr std::string_view ButtonLoopoutAc = "ButtonLoopoutAc";
inline constexpr std::string_view ButtonLoopoutBd = "ButtonLoopoutBd";
inline constexpr std::string_view ButtonLoopspAc = "ButtonLoopspAc";
inline constexpr std::string_view ButtonLoopspBd = "ButtonLoopspBd";
inline constexpr std::string_view ButtonMbrowse = "ButtonMbrowse";
inline constexpr std::string_view ButtonMdelete = "ButtonMdelete";
inline constexpr std::string_view ButtonMmaster = "ButtonMmaster";
inline constexpr std::string_view ButtonMplay = "ButtonMplay";
inline constexpr std::string_view ButtonMquant = "ButtonMquant";
inline constexpr std::string_view ButtonMrec = "ButtonMrec";
inline constexpr std::string_view ButtonMsize = "ButtonMsize";
inline constexpr std::string_view ButtonMsnap = "ButtonMsnap";
inline constexpr std::string_view ButtonPitchdnAc = "ButtonPitchdnAc";
inline constexpr std::string_view ButtonPitchdnBd = "ButtonPitchdnBd";
inline constexpr std::string_view ButtonPitchupAc = "ButtonPitchupAc";
inline constexpr std::string_view ButtonPitchupBd = "ButtonPitchupBd";
inline constexpr std::string_view ButtonPlay1Ac = "ButtonPlay1Ac";
inline constexpr std::string_view ButtonPlay1Bd = "ButtonPlay1Bd";
inline constexpr std::string_view ButtonPlay2Ac = "ButtonPlay2Ac";
inline constexpr std::string_view ButtonPlay2Bd = "ButtonPlay2Bd";
inline constexpr std::string_view ButtonPlay3Ac = "ButtonPlay3Ac";
inline constexpr std::string_view ButtonPlay3Bd = "ButtonPlay3Bd";
inline constexpr std::string_view ButtonPlay4Ac = "ButtonPlay4Ac";
inline constexpr std::string_view ButtonPlay4Bd = "ButtonPlay4Bd";
inline constexpr std::string_view ButtonPlayAc = "ButtonPlayAc";
inline constexpr std::string_view ButtonPlayBd = "ButtonPlayBd";
inline constexpr std::string_view ButtonSyncAc = "ButtonSyncAc";
inline constexpr std::string_view ButtonSyncBd = "ButtonSyncBd";
inline constexpr std::string_view ButtonTempop = "ButtonTempop";
inline constexpr std::string_view DialGaintA = "DialGaintA";
inline constexpr std::string_view DialGaintB = "DialGaintB";
inline constexpr std::string_view DialGaintC = "DialGaintC";
inline constexpr std::string_view DialGaintD = "DialGaintD";
inline constexpr std::string_view DialLoopmtAc = "DialLoopmtAc";
inline constexpr std::string_view DialLoopmtBd = "DialLoopmtBd";
inline constexpr std::string_view DialLoopstAc = "DialLoopstAc";
inline constexpr std::string_view DialLoopstBd = "DialLoopstBd";
inline constexpr std::string_view DialTempot = "DialTempot";
inline constexpr std::string_view JogwheelJogturnAc = "JogwheelJogturnAc";
inline constexpr std::string_view JogwheelJogturnBd = "JogwheelJogturnBd";
inline constexpr std::string_view LedchainKeylockLedAc = "LedchainKeylockLedAc";
inline constexpr std::string_view LedchainKeylockLedBd = "LedchainKeylockLedBd";
inline constexpr std::string_view LedchainLLedA = "LedchainLLedA";
inline constexpr std::string_view LedchainLLedB = "LedchainLLedB";
inline constexpr std::string_view LedchainLLedC = "LedchainLLedC";
inline constexpr std::string_view LedchainLLedD = "LedchainLLedD";
inline constexpr std::string_view LedchainMasterLedAc = "LedchainMasterLedAc";
inline constexpr std::string_view LedchainMasterLedBd = "LedchainMasterLedBd";
inline constexpr std::string_view LedchainOnairLedAc = "LedchainOnairLedAc";
inline constexpr std::string_view LedchainOnairLedBd = "LedchainOnairLedBd";
inline constexpr std::string_view LedchainRemixLedAc = "LedchainRemixLedAc";
inline constexpr std::string_view LedchainRemixLedBd = "LedchainRemixLedBd";
inline constexpr std::string_view LedchainRLedA = "LedchainRLedA";
inline constexpr std::string_view LedchainRLedB = "LedchainRLedB";
inline constexpr std::string_view LedchainRLedC = "LedchainRLedC";
inline constexpr std::string_view LedchainRLedD = "LedchainRLedD";
inline constexpr std::string_view LedchainStatusLedA = "LedchainStatusLedA";
inline constexpr std::string_view LedchainStatusLedB = "LedchainStatusLedB";
inline constexpr std::string_view LedchainStatusLedC = "LedchainStatusLedC";
inline constexpr std::string_view LedchainStatusLedD = "LedchainStatusLedD";
inline constexpr std::string_view LedchainLevelmeterA = "LedchainLevelmeterA";
inline constexpr std::string_view LedchainLevelmeterB = "LedchainLevelmeterB";
inline constexpr std::string_view LedchainLevelmeterC = "LedchainLevelmeterC";
inline constexpr std::string_view LedchainLevelmeterD = "LedchainLevelmeterD";
inline constexpr std::string_view PotiEqfiltA = "PotiEqfiltA";
inline constexpr std::string_view PotiEqfiltB = "PotiEqfiltB";
inline constexpr std::string_view PotiEqfiltC = "PotiEqfiltC";
inline constexpr std::string_view PotiEqfiltD = "PotiEqfiltD";
inline constexpr std::string_view PotiEqhiA = "PotiEqhiA";
inline constexpr std::string_view PotiEqhiB = "PotiEqhiB";
inline constexpr std::string_view PotiEqhiC = "PotiEqhiC";
inline constexpr std::string_view PotiEqhiD = "PotiEqhiD";
inline constexpr std::string_view PotiEqlowA = "PotiEqlowA";
inline constexpr std::string_view PotiEqlowB = "PotiEqlowB";
inline constexpr std::string_view PotiEqlowC = "PotiEqlowC";
inline constexpr std::string_view PotiEqlowD = "PotiEqlowD";
inline constexpr std::string_view PotiEqmidA = "PotiEqmidA";
inline constexpr std::string_view PotiEqmidB = "PotiEqmidB";
inline constexpr std::string_view PotiEqmidC = "PotiEqmidC";
inline constexpr std::string_view PotiEqmidD = "PotiEqmidD";
inline constexpr std::string_view PotiFaderA = "PotiFaderA";
inline constexpr std::string_view PotiFaderB = "PotiFaderB";
inline constexpr std::string_view PotiFaderC = "PotiFaderC";
inline constexpr std::string_view PotiFaderD = "PotiFaderD";
inline constexpr std::string_view PotiFx1dw = "PotiFx1dw";
inline constexpr std::string_view PotiFx1k1 = "PotiFx1k1";
inline constexpr std::string_view PotiFx1k2 = "PotiFx1k2";
inline constexpr std::string_view PotiFx1k3 = "PotiFx1k3";
inline constexpr std::string_view PotiFx2dw = "PotiFx2dw";
inline constexpr std::string_view PotiFx2k1 = "PotiFx2k1";
inline constexpr std::string_view PotiFx2k2 = "PotiFx2k2";
inline constexpr std::string_view PotiFx2k3 = "PotiFx2k3";
inline constexpr std::string_view PotiHpmix = "PotiHpmix";
inline constexpr std::string_view PotiMdw = "PotiMdw";
inline constexpr std::string_view PotiMicVol = "PotiMicVol";
inline constexpr std::string_view PotiPitchfAc = "PotiPitchfAc";
inline constexpr std::string_view PotiPitchfBd = "PotiPitchfBd";
inline constexpr std::string_view PotiXfader = "PotiXfader";
inline constexpr std::string_view Footswitch = "Footswitch";
inline constexpr std::array<std::string_view, 143> kAll = {
    ButtonCue1Ac,
    ButtonCue1Bd,
    ButtonCue2Ac,
    ButtonCue2Bd,
    ButtonCue3Ac,
    ButtonCue3Bd,
    ButtonCue4Ac,
    ButtonCue4Bd,
    ButtonCueA,
    ButtonCueAc,
    ButtonCueB,
    ButtonCueBd,
    ButtonCueC,
    ButtonCueD,
    ButtonFx1b1,
    ButtonFx1b2,
    ButtonFx1b3,
    ButtonFx1mode,
    ButtonFx1on,
    ButtonFx1A,
    ButtonFx1B,
    ButtonFx1C,
    ButtonFx1D,
    ButtonFx2b1,
    ButtonFx2b2,
    ButtonFx2b3,
    ButtonFx2mode,
    ButtonFx2on,
    ButtonFx2A,
    ButtonFx2B,
    ButtonFx2C,
    ButtonFx2D,
    ButtonGainpA,
    ButtonGainpB,
    ButtonGainpC,
    ButtonGainpD,
    ButtonJogmodeAc,
    ButtonJogmodeBd,
    ButtonJogpushAc,
    ButtonJogpushBd,
    ButtonLoopinAc,
    ButtonLoopinBd,
    ButtonLoopmpAc,
    ButtonLoopmpBd,
    ButtonLoopoutAc,
    ButtonLoopoutBd,
    ButtonLoopspAc,
    ButtonLoopspBd,
    ButtonMbrowse,
    ButtonMdelete,
    ButtonMmaster,
    ButtonMplay,
    ButtonMquant,
    ButtonMrec,
    ButtonMsize,
    ButtonMsnap,
    ButtonPitchdnAc,
    ButtonPitchdnBd,
    ButtonPitchupAc,
    ButtonPitchupBd,
    ButtonPlay1Ac,
    ButtonPlay1Bd,
    ButtonPlay2Ac,
    ButtonPlay2Bd,
    ButtonPlay3Ac,
    ButtonPlay3Bd,
    ButtonPlay4Ac,
    ButtonPlay4Bd,
    ButtonPlayAc,
    ButtonPlayBd,
    ButtonSyncAc,
    ButtonSyncBd,
    ButtonTempop,
    DialGaintA,
    DialGaintB,
    DialGaintC,
    DialGaintD,
    DialLoopmtAc,
    DialLoopmtBd,
    DialLoopstAc,
    DialLoopstBd,
    DialTempot,
    JogwheelJogturnAc,
    JogwheelJogturnBd,
    LedchainKeylockLedAc,
    LedchainKeylockLedBd,
    LedchainLLedA,
    LedchainLLedB,
    LedchainLLedC,
    LedchainLLedD,
    LedchainMasterLedAc,
    LedchainMasterLedBd,
    LedchainOnairLedAc,
    LedchainOnairLedBd,
    LedchainRemixLedAc,
    LedchainRemixLedBd,
    LedchainRLedA,
    LedchainRLedB,
    LedchainRLedC,
    LedchainRLedD,
    LedchainStatusLedA,
    LedchainStatusLedB,
    LedchainStatusLedC,
    LedchainStatusLedD,
    LedchainLevelmeterA,
    LedchainLevelmeterB,
    LedchainLevelmeterC,
    LedchainLevelmeterD,
    PotiEqfiltA,
    PotiEqfiltB,
    PotiEqfiltC,
    PotiEqfiltD,
    PotiEqhiA,
    PotiEqhiB,
    PotiEqhiC,
    PotiEqhiD,
    PotiEqlowA,
    PotiEqlowB,
    PotiEqlowC,
    PotiEqlowD,
    PotiEqmidA,
    PotiEqmidB,
    PotiEqmidC,
    PotiEqmidD,
    PotiFaderA,
    PotiFaderB,
    PotiFaderC,
    PotiFaderD,
    PotiFx1dw,
    PotiFx1k1,
    PotiFx1k2,
    PotiFx1k3,
    PotiFx2dw,
    PotiFx2k1,
    PotiFx2k2,
    PotiFx2k3,
    PotiHpmix,
    PotiMdw,
    PotiMicVol,
    PotiPitchfAc,
    PotiPitchfBd,
    PotiXfader,
    Footswitch,
};
} // namespace SpindraDirixS4MK2

// Spindra Dirix S5
namespace SpindraDirixS5 {
inline constexpr std::string_view BtnArrowLeftA = "BtnArrowLeftA";
inline constexpr std::string_view BtnArrowLeftB = "BtnArrowLeftB";
inline constexpr std::string_view BtnArrowLeftC = "BtnArrowLeftC";
inline constexpr std::string_view BtnArrowLeftD = "BtnArrowLeftD";
inline constexpr std::string_view BtnArrowRightA = "BtnArrowRightA";
inline constexpr std::string_view BtnArrowRightB = "BtnArrowRightB";
inline constexpr std::string_view BtnArrowRightC = "BtnArrowRightC";
inline constexpr std::string_view BtnArrowRightD = "BtnArrowRightD";
inline constexpr std::string_view BtnBrowseLeftLeft = "BtnBrowseLeftLeft";
inline constexpr std::string_view BtnBrowseLeftRight = "BtnBrowseLeftRight";
inline constexpr std::string_view BtnCueA = "BtnCueA";
inline constexpr std::string_view BtnCueB = "BtnCueB";
inline constexpr std::string_view BtnCueC = "BtnCueC";
inline constexpr std::string_view BtnCueD = "BtnCueD";
inline constexpr std::string_view BtnCueLeft = "BtnCueLeft";
inline constexpr std::string_view BtnCueRight = "BtnCueRight";
inline constexpr std::string_view BtnFilterA = "BtnFilterA";
inline constexpr std::string_view BtnFilterB = "BtnFilterB";
inline constexpr std::string_view BtnFilterC = "BtnFilterC";
inline constexpr std::string_view BtnFilterD = "BtnFilterD";
inline constexpr std::string_view BtnFluxLeft = "BtnFluxLeft";
inline constexpr std::string_view BtnFluxRight = "BtnFluxRight";
inline constexpr std::string_view BtnFreezeLeft = "BtnFreezeLeft";
inline constexpr std::string_view BtnFreezeRight = "BtnFreezeRight";
inline constexpr std::string_view BtnFX1Left = "BtnFX1Left";
inline constexpr std::string_view BtnFX1Right = "BtnFX1Right";
inline constexpr std::string_view BtnFX2Left = "BtnFX2Left";
inline constexpr std::string_view BtnFX2Right = "BtnFX2Right";
inline constexpr std::string_view BtnFX3Left = "BtnFX3Left";
inline constexpr std::string_view BtnFX3Right = "BtnFX3Right";
inline constexpr std::string_view BtnFX4Left = "BtnFX4Left";
inline constexpr std::string_view BtnFX4Right = "BtnFX4Right";
inline constexpr std::string_view BtnHotcueLeft = "BtnHotcueLeft";
inline constexpr std::string_view BtnHotcueRight = "BtnHotcueRight";
inline constexpr std::string_view BtnPad1Left = "BtnPad1Left";
inline constexpr std::string_view BtnPad1Right = "BtnPad1Right";
inline constexpr std::string_view BtnPad2Left = "BtnPad2Left";
inline constexpr std::string_view BtnPad2Right = "BtnPad2Right";
inline constexpr std::string_view BtnPad3Left = "BtnPad3Left";
inline constexpr std::string_view BtnPad3Right = "BtnPad3Right";
inline constexpr std::string_view BtnPad4Left = "BtnPad4Left";
inline constexpr std::string_view BtnPad4Right = "BtnPad4Right";
inline constexpr std::string_view BtnPad5Left = "BtnPad5Left";
inline constexpr std::string_view BtnPad5Right = "BtnPad5Right";
inline constexpr std::string_view BtnPad6Left = "BtnPad6Left";
inline constexpr std::string_view BtnPad6Right = "BtnPad6Right";
inline constexpr std::string_view BtnPad7Left = "BtnPad7Left";
inline constexpr std::string_view BtnPad7Right = "BtnPad7Right";
inline constexpr std::string_view BtnPad8Left = "BtnPad8Left";
inline constexpr std::string_view BtnPad8Right = "BtnPad8Right";
inline constexpr std::string_view BtnPlayLeft = "BtnPlayLeft";
inline constexpr std::string_view BtnPlayRight = "BtnPlayRight";
inline constexpr std::string_view BtnQ = "BtnQ";
inline constexpr std::string_view BtnRemixLeft = "BtnRemixLeft";
inline constexpr std::string_view BtnRemixRight = "BtnRemixRight";
inline constexpr std::string_view BtnS = "BtnS";
inline constexpr std::string_view BtnSyncLeft = "BtnSyncLeft";
inline constexpr std::string_view BtnSyncRight = "BtnSyncRight";
inline constexpr std::string_view BtnTSLeft = "BtnTSLeft";
inline constexpr std::string_view BtnTSRight = "BtnTSRight";
inline constexpr std::string_view EncBrowseLeft = "EncBrowseLeft";
inline constexpr std::string_view EncBrowseRight = "EncBrowseRight";
inline constexpr std::string_view EncLoopLeft = "EncLoopLeft";
inline constexpr std::string_view EncLoopRight = "EncLoopRight";
inline constexpr std::string_view EncTempo = "EncTempo";
inline constexpr std::string_view FadA = "FadA";
inline constexpr std::string_view FadB = "FadB";
inline constexpr std::string_view FadC = "FadC";
inline constexpr std::string_view FadD = "FadD";
inline constexpr std::string_view FadXFader = "FadXFader";
inline constexpr std::string_view MtrA = "MtrA";
inline constexpr std::string_view MtrB = "MtrB";
inline constexpr std::string_view MtrC = "MtrC";
inline constexpr std::string_view MtrD = "MtrD";
inline constexpr std::string_view KnbFilterA = "KnbFilterA";
inline constexpr std::string_view KnbFilterB = "KnbFilterB";
inline constexpr std::string_view KnbFilterC = "KnbFilterC";
inline constexpr std::string_view KnbFilterD = "KnbFilterD";
inline constexpr std::string_view KnbFX1Left = "KnbFX1Left";
inline constexpr std::string_view KnbFX1Right = "KnbFX1Right";
inline constexpr std::string_view KnbFX2Left = "KnbFX2Left";
inline constexpr std::string_view KnbFX2Right = "KnbFX2Right";
inline constexpr std::string_view KnbFX3Left = "KnbFX3Left";
inline constexpr std::string_view KnbFX3Right = "KnbFX3Right";
inline constexpr std::string_view KnbFX4Left = "KnbFX4Left";
inline constexpr std::string_view KnbFX4Right = "KnbFX4Right";
inline constexpr std::string_view KnbGainA = "KnbGainA";
inline constexpr std::string_view KnbGainB = "KnbGainB";
inline constexpr std::string_view KnbGainC = "KnbGainC";
inline constexpr std::string_view KnbGainD = "KnbGainD";
inline constexpr std::string_view KnbHiA = "KnbHiA";
inline constexpr std::string_view KnbHiB = "KnbHiB";
inline constexpr std::string_view KnbHiC = "KnbHiC";
inline constexpr std::string_view KnbHiD = "KnbHiD";
inline constexpr std::string_view KnbLowA = "KnbLowA";
inline constexpr std::string_view KnbLowB = "KnbLowB";
inline constexpr std::string_view KnbLowC = "KnbLowC";
inline constexpr std::string_view KnbLowD = "KnbLowD";
inline constexpr std::string_view KnbMidA = "KnbMidA";
inline constexpr std::string_view KnbMidB = "KnbMidB";
inline constexpr std::string_view KnbMidC = "KnbMidC";
inline constexpr std::string_view KnbMidD = "KnbMidD";
inline constexpr std::string_view PshBrowseLeft = "PshBrowseLeft";
inline constexpr std::string_view PshBrowseRight = "PshBrowseRight";
inline constexpr std::string_view PshLoopLeft = "PshLoopLeft";
inline constexpr std::string_view PshLoopRight = "PshLoopRight";
inline constexpr std::string_view PshTempo = "PshTempo";
inline constexpr std::string_view TstTSLeft = "TstTSLeft";
inline constexpr std::string_view TstTSRight = "TstTSRight";
inline constexpr std::string_view CapBrowseLeft = "CapBrowseLeft";
inline constexpr std::string_view CapBrowseRight = "CapBrowseRight";
inline constexpr std::string_view CapFX1Left = "CapFX1Left";
inline constexpr std::string_view CapFX1Right = "CapFX1Right";
inline constexpr std::string_view CapFX2Left = "CapFX2Left";
inline constexpr std::string_view CapFX2Right = "CapFX2Right";
inline constexpr std::string_view CapFX3Left = "CapFX3Left";
inline constexpr std::string_view CapFX3Right = "CapFX3Right";
inline constexpr std::string_view CapFX4Left = "CapFX4Left";
inline constexpr std::string_view CapFX4Right = "CapFX4Right";
inline constexpr std::string_view CapLoopLeft = "CapLoopLeft";
inline constexpr std::string_view CapLoopRight = "CapLoopRight";
inline constexpr std::array<std::string_view, 121> kAll = {
    BtnArrowLeftA,
    BtnArrowLeftB,
    BtnArrowLeftC,
    BtnArrowLeftD,
    BtnArrowRightA,
    BtnArrowRightB,
    BtnArrowRightC,
    BtnArrowRightD,
    BtnBrowseLeftLeft,
    BtnBrowseLeftRight,
    BtnCueA,
    BtnCueB,
    BtnCueC,
    BtnCueD,
    BtnCueLeft,
    BtnCueRight,
    BtnFilterA,
    BtnFilterB,
    BtnFilterC,
    BtnFilterD,
    BtnFluxLeft,
    BtnFluxRight,
    BtnFreezeLeft,
    BtnFreezeRight,
    BtnFX1Left,
    BtnFX1Right,
    BtnFX2Left,
    BtnFX2Right,
    BtnFX3Left,
    BtnFX3Right,
    BtnFX4Left,
    BtnFX4Right,
    BtnHotcueLeft,
    BtnHotcueRight,
    BtnPad1Left,
    BtnPad1Right,
    BtnPad2Left,
    BtnPad2Right,
    BtnPad3Left,
    BtnPad3Right,
    BtnPad4Left,
    BtnPad4Right,
    BtnPad5Left,
    BtnPad5Right,
    BtnPad6Left,
    BtnPad6Right,
    BtnPad7Left,
    BtnPad7Right,
    BtnPad8Left,
    BtnPad8Right,
    BtnPlayLeft,
    BtnPlayRight,
    BtnQ,
    BtnRemixLeft,
    BtnRemixRight,
    BtnS,
    BtnSyncLeft,
    BtnSyncRight,
    BtnTSLeft,
    BtnTSRight,
    EncBrowseLeft,
    EncBrowseRight,
    EncLoopLeft,
    EncLoopRight,
    EncTempo,
    FadA,
    FadB,
    FadC,
    FadD,
    FadXFader,
    MtrA,
    MtrB,
    MtrC,
    MtrD,
    KnbFilterA,
    KnbFilterB,
    KnbFilterC,
    KnbFilterD,
    KnbFX1Left,
    KnbFX1Right,
    KnbFX2Left,
    KnbFX2Right,
    KnbFX3Left,
    KnbFX3Right,
    KnbFX4Left,
    KnbFX4Right,
    KnbGainA,
    KnbGainB,
    KnbGainC,
    KnbGainD,
    KnbHiA,
    KnbHiB,
    KnbHiC,
    KnbHiD,
    KnbLowA,
    KnbLowB,
    KnbLowC,
    KnbLowD,
    KnbMidA,
    KnbMidB,
    KnbMidC,
    KnbMidD,
    PshBrowseLeft,
    PshBrowseRight,
    PshLoopLeft,
    PshLoopRight,
    PshTempo,
    TstTSLeft,
    TstTSRight,
    CapBrowseLeft,
    CapBrowseRight,
    CapFX1Left,
    CapFX1Right,
    CapFX2Left,
    CapFX2Right,
    CapFX3Left,
    CapFX3Right,
    CapFX4Left,
    CapFX4Right,
    CapLoopLeft,
    CapLoopRight,
};
} // namespace SpindraDirixS5

// Spindra Dirix S8
namespace SpindraDirixS8 {
inline constexpr std::string_view BtnBackButtonLeft = "BtnBackButtonLeft";
inline constexpr std::string_view BtnBackButtonRight = "BtnBackButtonRight";
inline constexpr std::string_view BtnBrowseKnobLeft = "BtnBrowseKnobLeft";
inline constexpr std::string_view BtnBrowseKnobRight = "BtnBrowseKnobRight";
inline constexpr std::string_view BtnCaptureButtonLeft = "BtnCaptureButtonLeft";
inline constexpr std::string_view BtnCaptureButtonRight = "BtnCaptureButtonRight";
inline constexpr std::string_view BtnCueButtonLeft = "BtnCueButtonLeft";
inline constexpr std::string_view BtnCueButtonRight = "BtnCueButtonRight";
inline constexpr std::string_view BtnEditButtonLeft = "BtnEditButtonLeft";
inline constexpr std::string_view BtnEditButtonRight = "BtnEditButtonRight";
inline constexpr std::string_view BtnFluxButtonLeft = "BtnFluxButtonLeft";
inline constexpr std::string_view BtnFluxButtonRight = "BtnFluxButtonRight";
inline constexpr std::string_view BtnFx1ButtonLeft = "BtnFx1ButtonLeft";
inline constexpr std::string_view BtnFx1ButtonRight = "BtnFx1ButtonRight";
inline constexpr std::string_view BtnFx2ButtonLeft = "BtnFx2ButtonLeft";
inline constexpr std::string_view BtnFx2ButtonRight = "BtnFx2ButtonRight";
inline constexpr std::string_view BtnFx3ButtonLeft = "BtnFx3ButtonLeft";
inline constexpr std::string_view BtnFx3ButtonRight = "BtnFx3ButtonRight";
inline constexpr std::string_view BtnFx4ButtonLeft = "BtnFx4ButtonLeft";
inline constexpr std::string_view BtnFx4ButtonRight = "BtnFx4ButtonRight";
inline constexpr std::string_view BtnFxassLAMixer = "BtnFxassLAMixer";
inline constexpr std::string_view BtnFxassLBMixer = "BtnFxassLBMixer";
inline constexpr std::string_view BtnFxassLCMixer = "BtnFxassLCMixer";
inline constexpr std::string_view BtnFxassLDMixer = "BtnFxassLDMixer";
inline constexpr std::string_view BtnFxassRAMixer = "BtnFxassRAMixer";
inline constexpr std::string_view BtnFxassRBMixer = "BtnFxassRBMixer";
inline constexpr std::string_view BtnFxassRCMixer = "BtnFxassRCMixer";
inline constexpr std::string_view BtnFxassRDMixer = "BtnFxassRDMixer";
inline constexpr std::string_view BtnHotcueButtonLeft = "BtnHotcueButtonLeft";
inline constexpr std::string_view BtnHotcueButtonRight = "BtnHotcueButtonRight";
inline constexpr std::string_view BtnLoopButtonLeft = "BtnLoopButtonLeft";
inline constexpr std::string_view BtnLoopButtonRight = "BtnLoopButtonRight";
inline constexpr std::string_view BtnLoopKnobLeft = "BtnLoopKnobLeft";
inline constexpr std::string_view BtnLoopKnobRight = "BtnLoopKnobRight";
inline constexpr std::string_view BtnOnButton1Left = "BtnOnButton1Left";
inline constexpr std::string_view BtnOnButton1Right = "BtnOnButton1Right";
inline constexpr std::string_view BtnOnButton2Left = "BtnOnButton2Left";
inline constexpr std::string_view BtnOnButton2Right = "BtnOnButton2Right";
inline constexpr std::string_view BtnOnButton3Left = "BtnOnButton3Left";
inline constexpr std::string_view BtnOnButton3Right = "BtnOnButton3Right";
inline constexpr std::string_view BtnOnButton4Left = "BtnOnButton4Left";
inline constexpr std::string_view BtnOnButton4Right = "BtnOnButton4Right";
inline constexpr std::string_view BtnPad1Left = "BtnPad1Left";
inline constexpr std::string_view BtnPad1Right = "BtnPad1Right";
inline constexpr std::string_view BtnPad2Left = "BtnPad2Left";
inline constexpr std::string_view BtnPad2Right = "BtnPad2Right";
inline constexpr std::string_view BtnPad3Left = "BtnPad3Left";
inline constexpr std::string_view BtnPad3Right = "BtnPad3Right";
inline constexpr std::string_view BtnPad4Left = "BtnPad4Left";
inline constexpr std::string_view BtnPad4Right = "BtnPad4Right";
inline constexpr std::string_view BtnPad5Left = "BtnPad5Left";
inline constexpr std::string_view BtnPad5Right = "BtnPad5Right";
inline constexpr std::string_view BtnPad6Left = "BtnPad6Left";
inline constexpr std::string_view BtnPad6Right = "BtnPad6Right";
inline constexpr std::string_view BtnPad7Left = "BtnPad7Left";
inline constexpr std::string_view BtnPad7Right = "BtnPad7Right";
inline constexpr std::string_view BtnPad8Left = "BtnPad8Left";
inline constexpr std::string_view BtnPad8Right = "BtnPad8Right";
inline constexpr std::string_view BtnPlayButtonLeft = "BtnPlayButtonLeft";
inline constexpr std::string_view BtnPlayButtonRight = "BtnPlayButtonRight";
inline constexpr std::string_view BtnQuantizeMixer = "BtnQuantizeMixer";
inline constexpr std::string_view BtnRemixButtonLeft = "BtnRemixButtonLeft";
inline constexpr std::string_view BtnRemixButtonRight = "BtnRemixButtonRight";
inline constexpr std::string_view BtnSelectButtonLeft = "BtnSelectButtonLeft";
inline constexpr std::string_view BtnSelectButtonRight = "BtnSelectButtonRight";
inline constexpr std::string_view BtnSliceButtonLeft = "BtnSliceButtonLeft";
inline constexpr std::string_view BtnSliceButtonRight = "BtnSliceButtonRight";
inline constexpr std::string_view BtnSnapMixer = "BtnSnapMixer";
inline constexpr std::string_view BtnSyncButtonLeft = "BtnSyncButtonLeft";
inline constexpr std::string_view BtnSyncButtonRight = "BtnSyncButtonRight";
inline constexpr std::string_view BtnTempoMixer = "BtnTempoMixer";
inline constexpr std::string_view BtnTouchstripLeft = "BtnTouchstripLeft";
inline constexpr std::string_view BtnTouchstripRight = "BtnTouchstripRight";
inline constexpr std::string_view CapBrowseKnobLeft = "CapBrowseKnobLeft";
inline constexpr std::string_view CapBrowseKnobRight = "CapBrowseKnobRight";
inline constexpr std::string_view CapFader1Left = "CapFader1Left";
inline constexpr std::string_view CapFader1Right = "CapFader1Right";
inline constexpr std::string_view CapFader2Left = "CapFader2Left";
inline constexpr std::string_view CapFader2Right = "CapFader2Right";
inline constexpr std::string_view CapFader3Left = "CapFader3Left";
inline constexpr std::string_view CapFader3Right = "CapFader3Right";
inline constexpr std::string_view CapFader4Left = "CapFader4Left";
inline constexpr std::string_view CapFader4Right = "CapFader4Right";
inline constexpr std::string_view CapFx1KnobLeft = "CapFx1KnobLeft";
inline constexpr std::string_view CapFx1KnobRight = "CapFx1KnobRight";
inline constexpr std::string_view CapFx2KnobLeft = "CapFx2KnobLeft";
inline constexpr std::string_view CapFx2KnobRight = "CapFx2KnobRight";
inline constexpr std::string_view CapFx3KnobLeft = "CapFx3KnobLeft";
inline constexpr std::string_view CapFx3KnobRight = "CapFx3KnobRight";
inline constexpr std::string_view CapFx4KnobLeft = "CapFx4KnobLeft";
inline constexpr std::string_view CapFx4KnobRight = "CapFx4KnobRight";
inline constexpr std::string_view CapKnob1Left = "CapKnob1Left";
inline constexpr std::string_view CapKnob1Right = "CapKnob1Right";
inline constexpr std::string_view CapKnob2Left = "CapKnob2Left";
inline constexpr std::string_view CapKnob2Right = "CapKnob2Right";
inline constexpr std::string_view CapKnob3Left = "CapKnob3Left";
inline constexpr std::string_view CapKnob3Right = "CapKnob3Right";
inline constexpr std::string_view CapKnob4Left = "CapKnob4Left";
inline constexpr std::string_view CapKnob4Right = "CapKnob4Right";
inline constexpr std::string_view CapLoopKnobLeft = "CapLoopKnobLeft";
inline constexpr std::string_view CapLoopKnobRight = "CapLoopKnobRight";
inline constexpr std::string_view EncBrowseKnobLeft = "EncBrowseKnobLeft";
inline constexpr std::string_view EncBrowseKnobRight = "EncBrowseKnobRight";
inline constexpr std::string_view EncLoopKnobLeft = "EncLoopKnobLeft";
inline constexpr std::string_view EncLoopKnobRight = "EncLoopKnobRight";
inline constexpr std::string_view EncTempoMixer = "EncTempoMixer";
inline constexpr std::string_view EndKnob1Left = "EndKnob1Left";
inline constexpr std::string_view EndKnob1Right = "EndKnob1Right";
inline constexpr std::string_view EndKnob2Left = "EndKnob2Left";
inline constexpr std::string_view EndKnob2Right = "EndKnob2Right";
inline constexpr std::string_view EndKnob3Left = "EndKnob3Left";
inline constexpr std::string_view EndKnob3Right = "EndKnob3Right";
inline constexpr std::string_view EndKnob4Left = "EndKnob4Left";
inline constexpr std::string_view EndKnob4Right = "EndKnob4Right";
inline constexpr std::string_view FadFader1Left = "FadFader1Left";
inline constexpr std::string_view FadFader1Right = "FadFader1Right";
inline constexpr std::string_view FadFader2Left = "FadFader2Left";
inline constexpr std::string_view FadFader2Right = "FadFader2Right";
inline constexpr std::string_view FadFader3Left = "FadFader3Left";
inline constexpr std::string_view FadFader3Right = "FadFader3Right";
inline constexpr std::string_view FadFader4Left = "FadFader4Left";
inline constexpr std::string_view FadFader4Right = "FadFader4Right";
inline constexpr std::string_view FadLinefaderAMixer = "FadLinefaderAMixer";
inline constexpr std::string_view FadLinefaderBMixer = "FadLinefaderBMixer";
inline constexpr std::string_view FadLinefaderCMixer = "FadLinefaderCMixer";
inline constexpr std::string_view FadLinefaderDMixer = "FadLinefaderDMixer";
inline constexpr std::string_view KnbFilterAMixer = "KnbFilterAMixer";
inline constexpr std::string_view KnbFilterBMixer = "KnbFilterBMixer";
inline constexpr std::string_view KnbFilterCMixer = "KnbFilterCMixer";
inline constexpr std::string_view KnbFilterDMixer = "KnbFilterDMixer";
inline constexpr std::string_view KnbFx1KnobLeft = "KnbFx1KnobLeft";
inline constexpr std::string_view KnbFx1KnobRight = "KnbFx1KnobRight";
inline constexpr std::string_view KnbFx2KnobLeft = "KnbFx2KnobLeft";
inline constexpr std::string_view KnbFx2KnobRight = "KnbFx2KnobRight";
inline constexpr std::string_view KnbFx3KnobLeft = "KnbFx3KnobLeft";
inline constexpr std::string_view KnbFx3KnobRight = "KnbFx3KnobRight";
inline constexpr std::string_view KnbFx4KnobLeft = "KnbFx4KnobLeft";
inline constexpr std::string_view KnbFx4KnobRight = "KnbFx4KnobRight";
inline constexpr std::string_view KnbGainAMixer = "KnbGainAMixer";
inline constexpr std::string_view KnbGainBMixer = "KnbGainBMixer";
inline constexpr std::string_view KnbGainCMixer = "KnbGainCMixer";
inline constexpr std::string_view KnbGainDMixer = "KnbGainDMixer";
inline constexpr std::string_view KnbHiAMixer = "KnbHiAMixer";
inline constexpr std::string_view KnbHiBMixer = "KnbHiBMixer";
inline constexpr std::string_view KnbHiCMixer = "KnbHiCMixer";
inline constexpr std::string_view KnbHiDMixer = "KnbHiDMixer";
inline constexpr std::string_view KnbLowAMixer = "KnbLowAMixer";
inline constexpr std::string_view KnbLowBMixer = "KnbLowBMixer";
inline constexpr std::string_view KnbLowCMixer = "KnbLowCMixer";
inline constexpr std::string_view KnbLowDMixer = "KnbLowDMixer";
inline constexpr std::string_view KnbMidAMixer = "KnbMidAMixer";
inline constexpr std::string_view KnbMidBMixer = "KnbMidBMixer";
inline constexpr std::string_view KnbMidCMixer = "KnbMidCMixer";
inline constexpr std::string_view KnbMidDMixer = "KnbMidDMixer";
inline constexpr std::string_view KnbXfCurvef2 = "KnbXfCurvef2";
inline constexpr std::string_view TstTouchstripLeft = "TstTouchstripLeft";
inline constexpr std::string_view TstTouchstripRight = "TstTouchstripRight";
inline constexpr std::string_view XfdCrossfaderMixer = "XfdCrossfaderMixer";
inline constexpr std::array<std::string_view, 158> kAll = {
    BtnBackButtonLeft,     BtnBackButtonRight,  BtnBrowseKnobLeft,   BtnBrowseKnobRight,  BtnCaptureButtonLeft,
    BtnCaptureButtonRight, BtnCueButtonLeft,    BtnCueButtonRight,   BtnEditButtonLeft,   BtnEditButtonRight,
    BtnFluxButtonLeft,     BtnFluxButtonRight,  BtnFx1ButtonLeft,    BtnFx1ButtonRight,   BtnFx2ButtonLeft,
    BtnFx2ButtonRight,     BtnFx3ButtonLeft,    BtnFx3ButtonRight,   BtnFx4ButtonLeft,    BtnFx4ButtonRight,
    BtnFxassLAMixer,       BtnFxassLBMixer,     BtnFxassLCMixer,     BtnFxassLDMixer,     BtnFxassRAMixer,
    BtnFxassRBMixer,       BtnFxassRCMixer,     BtnFxassRDMixer,     BtnHotcueButtonLeft, BtnHotcueButtonRight,
    BtnLoopButtonLeft,     BtnLoopButtonRight,  BtnLoopKnobLeft,     BtnLoopKnobRight,    BtnOnButton1Left,
    BtnOnButton1Right,     BtnOnButton2Left,    BtnOnButton2Right,   BtnOnButton3Left,    BtnOnButton3Right,
    BtnOnButton4Left,      BtnOnButton4Right,   BtnPad1Left,         BtnPad1Right,        BtnPad2Left,
    BtnPad2Right,          BtnPad3Left,         BtnPad3Right,        BtnPad4Left,         BtnPad4Right,
    BtnPad5Left,           BtnPad5Right,        BtnPad6Left,         BtnPad6Right,        BtnPad7Left,
    BtnPad7Right,          BtnPad8Left,         BtnPad8Right,        BtnPlayButtonLeft,   BtnPlayButtonRight,
    BtnQuantizeMixer,      BtnRemixButtonLeft,  BtnRemixButtonRight, BtnSelectButtonLeft, BtnSelectButtonRight,
    BtnSliceButtonLeft,    BtnSliceButtonRight, BtnSnapMixer,        BtnSyncButtonLeft,   BtnSyncButtonRight,
    BtnTempoMixer,         BtnTouchstripLeft,   BtnTouchstripRight,  CapBrowseKnobLeft,   CapBrowseKnobRight,
    CapFader1Left,         CapFader1Right,      CapFader2Left,       CapFader2Right,      CapFader3Left,
    CapFader3Right,        CapFader4Left,       CapFader4Right,      CapFx1KnobLeft,      CapFx1KnobRight,
    CapFx2KnobLeft,        CapFx2KnobRight,     CapFx3KnobLeft,      CapFx3KnobRight,     CapFx4KnobLeft,
    CapFx4KnobRight,       CapKnob1Left,        CapKnob1Right,       CapKnob2Left,        CapKnob2Right,
    CapKnob3Left,          CapKnob3Right,       CapKnob4Left,        CapKnob4Right,       CapLoopKnobLeft,
    CapLoopKnobRight,      EncBrowseKnobLeft,   EncBrowseKnobRight,  EncLoopKnobLeft,     EncLoopKnobRight,
    EncTempoMixer,         EndKnob1Left,        EndKnob1Right,       EndKnob2Left,        EndKnob2Right,
    EndKnob3Left,          EndKnob3Right,       EndKnob4Left,        EndKnob4Right,       FadFader1Left,
    FadFader1Right,        FadFader2Left,       FadFader2Right,      FadFader3Left,       FadFader3Right,
    FadFader4Left,         FadFader4Right,      FadLinefaderAMixer,  FadLinefaderBMixer,  FadLinefaderCMixer,
    FadLinefaderDMixer,    KnbFilterAMixer,     KnbFilterBMixer,     KnbFilterCMixer,     KnbFilterDMixer,
    KnbFx1KnobLeft,        KnbFx1KnobRight,     KnbFx2KnobLeft,      KnbFx2KnobRight,     KnbFx3KnobLeft,
    KnbFx3KnobRight,       KnbFx4KnobLeft,      KnbFx4KnobRight,     KnbGainAMixer,       KnbGainBMixer,
    KnbGainCMixer,         KnbGainDMixer,       KnbHiAMixer,         KnbHiBMixer,         KnbHiCMixer,
    KnbHiDMixer,           KnbLowAMixer,        KnbLowBMixer,        KnbLowCMixer,        KnbLowDMixer,
    KnbMidAMixer,          KnbMidBMixer,        KnbMidCMixer,        KnbMidDMixer,        KnbXfCurvef2,
    TstTouchstripLeft,     TstTouchstripRight,  XfdCrossfaderMixer,
};
} // namespace SpindraDirixS8

// Spindra Dirix X1
namespace SpindraDirixX1 {
inline constexpr std::string_view LeftOn = "Left On";
inline constexpr std::string_view Left1 = "Left 1";
inline constexpr std::string_view Left2 = "Left 2";
inline constexpr std::string_view Left3 = "Left 3";
inline constexpr std::string_view RightOn = "Right On";
inline constexpr std::string_view Right1 = "Right 1";
inline constexpr std::string_view Right2 = "Right 2";
inline constexpr std::string_view Right3 = "Right 3";
inline constexpr std::string_view LeftBrowse = "Left Browse";
inline constexpr std::string_view RightBrowse = "Right Browse";
inline constexpr std::string_view BtnUpperA = "BtnUpperA";
inline constexpr std::string_view BtnUpperB = "BtnUpperB";
inline constexpr std::string_view LeftFX1 = "Left FX 1";
inline constexpr std::string_view RightFX1 = "Right FX 1";
inline constexpr std::string_view LeftFX2 = "Left FX 2";
inline constexpr std::string_view RightFX2 = "Right FX 2";
inline constexpr std::string_view BtnLowerA = "BtnLowerA";
inline constexpr std::string_view BtnLowerB = "BtnLowerB";
inline constexpr std::string_view LeftSize = "Left Size";
inline constexpr std::string_view RightSize = "Right Size";
inline constexpr std::string_view LeftIn = "Left In";
inline constexpr std::string_view LeftOut = "Left Out";
inline constexpr std::string_view LeftBeatBack = "Left < Beat";
inline constexpr std::string_view LeftBeatForward = "Left Beat >";
inline constexpr std::string_view LeftCue = "Left Cue";
inline constexpr std::string_view LeftCup = "Left Cup";
inline constexpr std::string_view LeftPlay = "Left Play";
inline constexpr std::string_view LeftSync = "Left Sync";
inline constexpr std::string_view RightIn = "Right In";
inline constexpr std::string_view RightOut = "Right Out";
inline constexpr std::string_view RightBeatBack = "Right < Beat";
inline constexpr std::string_view RightBeatForward = "Right Beat >";
inline constexpr std::string_view RightCue = "Right Cue";
inline constexpr std::string_view RightCup = "Right Cup";
inline constexpr std::string_view RightPlay = "Right Play";
inline constexpr std::string_view RightSync = "Right Sync";
inline constexpr std::string_view LeftDW = "Left D/W";
inline constexpr std::string_view LeftP1 = "Left P1";
inline constexpr std::string_view LeftP2 = "Left P2";
inline constexpr std::string_view LeftP3 = "Left P3";
inline constexpr std::string_view RightDW = "Right D/W";
inline constexpr std::string_view RightP1 = "Right P1";
inline constexpr std::string_view RightP2 = "Right P2";
inline constexpr std::string_view RightP3 = "Right P3";
inline constexpr std::array<std::string_view, 44> kAll = {
    LeftOn,     Left1,       Left2,     Left3,     RightOn, Right1,   Right2,        Right3,
    LeftBrowse, RightBrowse, BtnUpperA, BtnUpperB, LeftFX1, RightFX1, LeftFX2,       RightFX2,
    BtnLowerA,  BtnLowerB,   LeftSize,  RightSize, LeftIn,  LeftOut,  LeftBeatBack,  LeftBeatForward,
    LeftCue,    LeftCup,     LeftPlay,  LeftSync,  RightIn, RightOut, RightBeatBack, RightBeatForward,
    RightCue,   RightCup,    RightPlay, RightSync, LeftDW,  LeftP1,   LeftP2,        LeftP3,
    RightDW,    RightP1,     RightP2,   RightP3,
};
} // namespace SpindraDirixX1

// Spindra Dirix X1 MK2
namespace SpindraDirixX1MK2 {
inline constexpr std::string_view ButtonBrowsep = "ButtonBrowsep";
inline constexpr std::string_view ButtonBrowsetc = "ButtonBrowsetc";
inline constexpr std::string_view ButtonCueLeft = "ButtonCueLeft";
inline constexpr std::string_view ButtonCueRight = "ButtonCueRight";
inline constexpr std::string_view ButtonFx1bLeft = "ButtonFx1bLeft";
inline constexpr std::string_view ButtonFx1bRight = "ButtonFx1bRight";
inline constexpr std::string_view ButtonFx2bLeft = "ButtonFx2bLeft";
inline constexpr std::string_view ButtonFx2bRight = "ButtonFx2bRight";
inline constexpr std::string_view ButtonFx3bLeft = "ButtonFx3bLeft";
inline constexpr std::string_view ButtonFx3bRight = "ButtonFx3bRight";
inline constexpr std::string_view ButtonFxassign1Left = "ButtonFxassign1Left";
inline constexpr std::string_view ButtonFxassign1Right = "ButtonFxassign1Right";
inline constexpr std::string_view ButtonFxassign2Left = "ButtonFxassign2Left";
inline constexpr std::string_view ButtonFxassign2Right = "ButtonFxassign2Right";
inline constexpr std::string_view ButtonFxonLeft = "ButtonFxonLeft";
inline constexpr std::string_view ButtonFxonRight = "ButtonFxonRight";
inline constexpr std::string_view ButtonHotcue1Left = "ButtonHotcue1Left";
inline constexpr std::string_view ButtonHotcue1Right = "ButtonHotcue1Right";
inline constexpr std::string_view ButtonHotcue2Left = "ButtonHotcue2Left";
inline constexpr std::string_view ButtonHotcue2Right = "ButtonHotcue2Right";
inline constexpr std::string_view ButtonHotcue3Left = "ButtonHotcue3Left";
inline constexpr std::string_view ButtonHotcue3Right = "ButtonHotcue3Right";
inline constexpr std::string_view ButtonHotcue4Left = "ButtonHotcue4Left";
inline constexpr std::string_view ButtonHotcue4Right = "ButtonHotcue4Right";
inline constexpr std::string_view ButtonLoadLeft = "ButtonLoadLeft";
inline constexpr std::string_view ButtonLoadRight = "ButtonLoadRight";
inline constexpr std::string_view ButtonLooppLeft = "ButtonLooppLeft";
inline constexpr std::string_view ButtonLooppRight = "ButtonLooppRight";
inline constexpr std::string_view ButtonLooptcLeft = "ButtonLooptcLeft";
inline constexpr std::string_view ButtonLooptcRight = "ButtonLooptcRight";
inline constexpr std::string_view ButtonMacroLeft = "ButtonMacroLeft";
inline constexpr std::string_view ButtonMacroRight = "ButtonMacroRight";
inline constexpr std::string_view ButtonPlayLeft = "ButtonPlayLeft";
inline constexpr std::string_view ButtonPlayRight = "ButtonPlayRight";
inline constexpr std::string_view ButtonSyncLeft = "ButtonSyncLeft";
inline constexpr std::string_view ButtonSyncRight = "ButtonSyncRight";
inline constexpr std::string_view ButtonTouchstrip = "ButtonTouchstrip";
inline constexpr std::string_view DialBrowset = "DialBrowset";
inline constexpr std::string_view DialLooptLeft = "DialLooptLeft";
inline constexpr std::string_view DialLooptRight = "DialLooptRight";
inline constexpr std::string_view Ledchain7SegmentLeft = "Ledchain7SegmentLeft";
inline constexpr std::string_view Ledchain7SegmentRight = "Ledchain7SegmentRight";
inline constexpr std::string_view LedchainFx1ledLeft = "LedchainFx1ledLeft";
inline constexpr std::string_view LedchainFx2ledLeft = "LedchainFx2ledLeft";
inline constexpr std::string_view LedchainFx1ledRight = "LedchainFx1ledRight";
inline constexpr std::string_view LedchainFx2ledRight = "LedchainFx2ledRight";
inline constexpr std::string_view LedchainTouchstripled = "LedchainTouchstripled";
inline constexpr std::string_view PotiDrywetkLeft = "PotiDrywetkLeft";
inline constexpr std::string_view PotiDrywetkRight = "PotiDrywetkRight";
inline constexpr std::string_view PotiFx1kLeft = "PotiFx1kLeft";
inline constexpr std::string_view PotiFx1kRight = "PotiFx1kRight";
inline constexpr std::string_view PotiFx2kLeft = "PotiFx2kLeft";
inline constexpr std::string_view PotiFx2kRight = "PotiFx2kRight";
inline constexpr std::string_view PotiFx3kLeft = "PotiFx3kLeft";
inline constexpr std::string_view PotiFx3kRight = "PotiFx3kRight";
inline constexpr std::string_view Touchstrip = "Touchstrip";
inline constexpr std::array<std::string_view, 56> kAll = {
    ButtonBrowsep,        ButtonBrowsetc,        ButtonCueLeft,       ButtonCueRight,       ButtonFx1bLeft,
    ButtonFx1bRight,      ButtonFx2bLeft,        ButtonFx2bRight,     ButtonFx3bLeft,       ButtonFx3bRight,
    ButtonFxassign1Left,  ButtonFxassign1Right,  ButtonFxassign2Left, ButtonFxassign2Right, ButtonFxonLeft,
    ButtonFxonRight,      ButtonHotcue1Left,     ButtonHotcue1Right,  ButtonHotcue2Left,    ButtonHotcue2Right,
    ButtonHotcue3Left,    ButtonHotcue3Right,    ButtonHotcue4Left,   ButtonHotcue4Right,   ButtonLoadLeft,
    ButtonLoadRight,      ButtonLooppLeft,       ButtonLooppRight,    ButtonLooptcLeft,     ButtonLooptcRight,
    ButtonMacroLeft,      ButtonMacroRight,      ButtonPlayLeft,      ButtonPlayRight,      ButtonSyncLeft,
    ButtonSyncRight,      ButtonTouchstrip,      DialBrowset,         DialLooptLeft,        DialLooptRight,
    Ledchain7SegmentLeft, Ledchain7SegmentRight, LedchainFx1ledLeft,  LedchainFx2ledLeft,   LedchainFx1ledRight,
    LedchainFx2ledRight,  LedchainTouchstripled, PotiDrywetkLeft,     PotiDrywetkRight,     PotiFx1kLeft,
    PotiFx1kRight,        PotiFx2kLeft,          PotiFx2kRight,       PotiFx3kLeft,         PotiFx3kRight,
    Touchstrip,
};
} // namespace SpindraDirixX1MK2

// Spindra Dirix Z1
namespace SpindraDirixZ1 {
inline constexpr std::string_view ButtonCue1 = "ButtonCue1";
inline constexpr std::string_view ButtonCue2 = "ButtonCue2";
inline constexpr std::string_view ButtonFx1 = "ButtonFx1";
inline constexpr std::string_view ButtonFx2 = "ButtonFx2";
inline constexpr std::string_view LedchainLevelmeter1 = "LedchainLevelmeter1";
inline constexpr std::string_view LedchainLevelmeter2 = "LedchainLevelmeter2";
inline constexpr std::string_view PotiCueMix = "PotiCueMix";
inline constexpr std::string_view PotiFader1 = "PotiFader1";
inline constexpr std::string_view PotiFader2 = "PotiFader2";
inline constexpr std::string_view PotiFilter1 = "PotiFilter1";
inline constexpr std::string_view PotiFilter2 = "PotiFilter2";
inline constexpr std::string_view PotiGain1 = "PotiGain1";
inline constexpr std::string_view PotiGain2 = "PotiGain2";
inline constexpr std::string_view PotiHi1 = "PotiHi1";
inline constexpr std::string_view PotiHi2 = "PotiHi2";
inline constexpr std::string_view PotiLow1 = "PotiLow1";
inline constexpr std::string_view PotiLow2 = "PotiLow2";
inline constexpr std::string_view PotiMid1 = "PotiMid1";
inline constexpr std::string_view PotiMid2 = "PotiMid2";
inline constexpr std::string_view PotiXfader = "PotiXfader";
inline constexpr std::array<std::string_view, 20> kAll = {
    ButtonCue1,
    ButtonCue2,
    ButtonFx1,
    ButtonFx2,
    LedchainLevelmeter1,
    LedchainLevelmeter2,
    PotiCueMix,
    PotiFader1,
    PotiFader2,
    PotiFilter1,
    PotiFilter2,
    PotiGain1,
    PotiGain2,
    PotiHi1,
    PotiHi2,
    PotiLow1,
    PotiLow2,
    PotiMid1,
    PotiMid2,
    PotiXfader,
};
} // namespace SpindraDirixZ1

// Spindra Dirix Z2
namespace SpindraDirixZ2 {
inline constexpr std::string_view LoopPushAC = "LoopPushAC";
inline constexpr std::string_view SelectAC = "SelectAC";
inline constexpr std::string_view FocusC = "FocusC";
inline constexpr std::string_view FocusA = "FocusA";
inline constexpr std::string_view Pad1AC = "Pad1AC";
inline constexpr std::string_view Pad2AC = "Pad2AC";
inline constexpr std::string_view Pad3AC = "Pad3AC";
inline constexpr std::string_view Pad4AC = "Pad4AC";
inline constexpr std::string_view MacroAC = "MacroAC";
inline constexpr std::string_view FX1AC = "FX1AC";
inline constexpr std::string_view FX2AC = "FX2AC";
inline constexpr std::string_view Snap = "Snap";
inline constexpr std::string_view Quantize = "Quantize";
inline constexpr std::string_view BrowsePush = "BrowsePush";
inline constexpr std::string_view LoadA = "LoadA";
inline constexpr std::string_view LoadB = "LoadB";
inline constexpr std::string_view RelA = "RelA";
inline constexpr std::string_view RelB = "RelB";
inline constexpr std::string_view SyncA = "SyncA";
inline constexpr std::string_view SyncB = "SyncB";
inline constexpr std::string_view FX1BD = "FX1BD";
inline constexpr std::string_view FX2BD = "FX2BD";
inline constexpr std::string_view LoopPushBD = "LoopPushBD";
inline constexpr std::string_view SelectBD = "SelectBD";
inline constexpr std::string_view FocusB = "FocusB";
inline constexpr std::string_view FocusD = "FocusD";
inline constexpr std::string_view Pad1BD = "Pad1BD";
inline constexpr std::string_view Pad2BD = "Pad2BD";
inline constexpr std::string_view Pad3BD = "Pad3BD";
inline constexpr std::string_view Pad4BD = "Pad4BD";
inline constexpr std::string_view MacroBD = "MacroBD";
inline constexpr std::string_view LoopAC = "LoopAC";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view LoopBD = "LoopBD";
inline constexpr std::string_view DwAC = "DwAC";
inline constexpr std::string_view FxAC = "FxAC";
inline constexpr std::string_view DeckC = "DeckC";
inline constexpr std::string_view GainAC = "GainAC";
inline constexpr std::string_view HiAC = "HiAC";
inline constexpr std::string_view MidAC = "MidAC";
inline constexpr std::string_view LowAC = "LowAC";
inline constexpr std::string_view FilterAC = "FilterAC";
inline constexpr std::string_view FaderAC = "FaderAC";
inline constexpr std::string_view XFader = "XFader";
inline constexpr std::string_view GainBD = "GainBD";
inline constexpr std::string_view HiBD = "HiBD";
inline constexpr std::string_view MidBD = "MidBD";
inline constexpr std::string_view LowBD = "LowBD";
inline constexpr std::string_view FilterBD = "FilterBD";
inline constexpr std::string_view FaderBD = "FaderBD";
inline constexpr std::string_view DwBD = "DwBD";
inline constexpr std::string_view FxBD = "FxBD";
inline constexpr std::string_view DeckD = "DeckD";
inline constexpr std::array<std::string_view, 53> kAll = {
    LoopPushAC, SelectAC, FocusC,     FocusA, Pad1AC,   Pad2AC,  Pad3AC, Pad4AC, MacroAC,  FX1AC,   FX2AC,
    Snap,       Quantize, BrowsePush, LoadA,  LoadB,    RelA,    RelB,   SyncA,  SyncB,    FX1BD,   FX2BD,
    LoopPushBD, SelectBD, FocusB,     FocusD, Pad1BD,   Pad2BD,  Pad3BD, Pad4BD, MacroBD,  LoopAC,  Browse,
    LoopBD,     DwAC,     FxAC,       DeckC,  GainAC,   HiAC,    MidAC,  LowAC,  FilterAC, FaderAC, XFader,
    GainBD,     HiBD,     MidBD,      LowBD,  FilterBD, FaderBD, DwBD,   FxBD,   DeckD,
};
} // namespace SpindraDirixZ2

} // namespace OV::ControlNames
