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
inline constexpr std::string_view Step = "Step";
inline constexpr std::string_view Browse = "Browse";
inline constexpr std::string_view Sample = "Sample";
inline constexpr std::string_view F1 = "F1";
inline constexpr std::string_view F2 = "F2";
inline constexpr std::string_view Repeat = "Repeat";
inline constexpr std::string_view Loop = "Loop";
inline constexpr std::string_view Prev = "Prev."; // with a full stop
inline constexpr std::string_view Next = "Next";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Record = "Record";
inline constexpr std::string_view Erase = "Erase";
// the group buttons
inline constexpr std::array<std::string_view, 8> GroupButtons = {"A", "B", "C", "D", "E", "F", "G", "H"};
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
inline constexpr std::string_view Keyboard = "Keyboard";
inline constexpr std::string_view Navigate = "Navigate";
inline constexpr std::string_view Duplicate = "Duplicate";
inline constexpr std::string_view Select = "Select";
inline constexpr std::string_view Mute = "Mute";
inline constexpr std::string_view Solo = "Solo";

// Knobs of the map
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view Tempo = "Tempo";

// Sound page (SoundPage)
inline constexpr std::array<std::string_view, 8> Knobs = {"Knob1", "Knob2", "Knob3", "Knob4",
                                                          "Knob5", "Knob6", "Knob7", "Knob8"};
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
inline constexpr std::string_view AutoWrite = "AutoWrite";
inline constexpr std::string_view Volume = "Volume";
inline constexpr std::string_view Swing = "Swing";
inline constexpr std::string_view Tempo = "Tempo";
inline constexpr std::string_view MasterL = "MasterL";
inline constexpr std::string_view MasterR = "MasterR";
inline constexpr std::string_view Enter = "Enter";
inline constexpr std::string_view NoteRep = "NoteRep";
inline constexpr std::string_view Push = "Push"; // the push of the dial
inline constexpr std::array<std::string_view, 8> Groups = {"GroupA", "GroupB", "GroupC", "GroupD",
                                                           "GroupE", "GroupF", "GroupG", "GroupH"};
inline constexpr std::string_view Restart = "Restart";
inline constexpr std::string_view StepL = "StepL";
inline constexpr std::string_view StepR = "StepR";
inline constexpr std::string_view Grid = "Grid";
inline constexpr std::string_view Play = "Play";
inline constexpr std::string_view Rec = "Rec";
inline constexpr std::string_view Erase = "Erase";
inline constexpr std::string_view Scene = "Scene";
inline constexpr std::string_view Pattern = "Pattern";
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
inline constexpr std::string_view Arranger = "Arranger"; // this button is "Ideas" on the Plus
inline constexpr std::string_view Ideas = "Ideas";       // the Plus model's name of "Arranger"
inline constexpr std::string_view Mixer = "Mixer";
inline constexpr std::string_view Browser = "Browser";
inline constexpr std::string_view Sampling = "Sampling";
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Right = "Right";
inline constexpr std::string_view File = "File";
inline constexpr std::string_view Setting = "Setting";
inline constexpr std::string_view Auto = "Auto";
inline constexpr std::string_view Macro = "Macro";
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
inline constexpr std::string_view TouchstripCap = "TouchstripCap";

// Wheel of the map
inline constexpr std::string_view Encoder = "Encoder";

// Knob of the map: the touch strip, assigned as a knob
inline constexpr std::string_view Touchstrip = "Touchstrip";

// Pedal and footswitch contacts of the map
inline constexpr std::string_view Pedal = "Pedal";
inline constexpr std::string_view FSwTip = "FSwTip";
inline constexpr std::string_view FSwRing = "FSwRing";

// Knob page (KnobPage)
inline constexpr std::array<std::string_view, 8> Buttons = {"Button1", "Button2", "Button3", "Button4",
                                                            "Button5", "Button6", "Button7", "Button8"};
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
inline constexpr std::string_view Enter = "Enter";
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

} // namespace BrakkaQuillMK1

// BrakkaQuillMK2
namespace BrakkaQuillMK2 {
// Buttons of the map
inline constexpr std::string_view Control = "Control";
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
inline constexpr std::string_view ButtonArrange = "ButtonArrange";
inline constexpr std::string_view ButtonAutowrite = "ButtonAutowrite";
inline constexpr std::string_view ButtonBack = "ButtonBack";
inline constexpr std::string_view ButtonBrowse = "ButtonBrowse";
inline constexpr std::string_view ButtonChannel = "ButtonChannel";
inline constexpr std::string_view ButtonClear = "ButtonClear";
inline constexpr std::string_view ButtonCopy = "ButtonCopy";
inline constexpr std::string_view ButtonDuplicate = "ButtonDuplicate";
inline constexpr std::string_view ButtonEnter = "ButtonEnter";
inline constexpr std::string_view ButtonGroup = "ButtonGroup";
inline constexpr std::array<std::string_view, 8> ButtonGroups = {"ButtonGroupA", "ButtonGroupB", "ButtonGroupC",
                                                                 "ButtonGroupD", "ButtonGroupE", "ButtonGroupF",
                                                                 "ButtonGroupG", "ButtonGroupH"};
inline constexpr std::array<std::string_view, 4> ButtonIns = {"ButtonIn1", "ButtonIn2", "ButtonIn3", "ButtonIn4"};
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

// Buttons of the two footswitch jacks (map)
inline constexpr std::string_view FSw1 = "FSw1";
inline constexpr std::string_view FSw2 = "FSw2";
inline constexpr std::string_view FSw1Ring = "FSw1Ring";
inline constexpr std::string_view FSw2Ring = "FSw2Ring";

// Knob page (Knob)
inline constexpr std::array<std::string_view, 8> Buttons = {"Button1", "Button2", "Button3", "Button4",
                                                            "Button5", "Button6", "Button7", "Button8"};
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
inline constexpr std::string_view DialJogwheelTurn = "DialJogwheelTurn";         // wheel
inline constexpr std::string_view ButtonJogwheelPush = "ButtonJogwheelPush";

// Group page (Group): pad names. Each pad has two assignments, whose ids are the pad name with TriggerSuffix or
// PressureSuffix appended; "Pad1" alone is no assignment id.
inline constexpr std::array<std::string_view, 16> Pads = {"Pad1",  "Pad2",  "Pad3",  "Pad4",  "Pad5",  "Pad6",
                                                          "Pad7",  "Pad8",  "Pad9",  "Pad10", "Pad11", "Pad12",
                                                          "Pad13", "Pad14", "Pad15", "Pad16"};
inline constexpr std::string_view TriggerSuffix = "_TRIGGER";
inline constexpr std::string_view PressureSuffix = "_PRESSURE";

} // namespace BrakkaStudio

// BrakkaRove
namespace BrakkaRove {
// Buttons of the map
inline constexpr std::array<std::string_view, 8> BtnScenes = {"BtnScene1", "BtnScene2", "BtnScene3", "BtnScene4",
                                                              "BtnScene5", "BtnScene6", "BtnScene7", "BtnScene8"};
inline constexpr std::array<std::string_view, 8> BtnGroups = {"BtnGroupA", "BtnGroupB", "BtnGroupC", "BtnGroupD",
                                                              "BtnGroupE", "BtnGroupF", "BtnGroupG", "BtnGroupH"};
inline constexpr std::string_view BtnArrange = "BtnArrange";
inline constexpr std::string_view BtnStep = "BtnStep";
inline constexpr std::string_view BtnPadMode = "BtnPadMode";
inline constexpr std::string_view BtnClear = "BtnClear";
inline constexpr std::string_view BtnDuplicate = "BtnDuplicate";
inline constexpr std::array<std::string_view, 4> BtnDpads = {"BtnDpad1", "BtnDpad2", "BtnDpad3", "BtnDpad4"};
inline constexpr std::string_view BtnArpRepeat = "BtnArpRepeat";
inline constexpr std::string_view BtnMacro = "BtnMacro";
inline constexpr std::string_view BtnLevel = "BtnLevel";
inline constexpr std::string_view BtnAux = "BtnAux";
inline constexpr std::string_view BtnControl = "BtnControl";
inline constexpr std::string_view BtnAuto = "BtnAuto";
inline constexpr std::string_view BtnBrowse = "BtnBrowse";
inline constexpr std::string_view BtnPerform = "BtnPerform";
inline constexpr std::string_view BtnVariation = "BtnVariation";
inline constexpr std::string_view BtnLock = "BtnLock";
inline constexpr std::string_view BtnTune = "BtnTune";
inline constexpr std::string_view BtnSwing = "BtnSwing";
inline constexpr std::string_view BtnSelect = "BtnSelect";
inline constexpr std::string_view BtnMst = "BtnMst";
inline constexpr std::string_view BtnGrp = "BtnGrp";
inline constexpr std::string_view BtnIn1 = "BtnIn1";
inline constexpr std::string_view BtnCue = "BtnCue";
inline constexpr std::string_view BtnPlay = "BtnPlay";
inline constexpr std::string_view BtnRecord = "BtnRecord";
inline constexpr std::string_view BtnArrowLeft = "BtnArrowLeft";
inline constexpr std::string_view BtnArrowRight = "BtnArrowRight";
inline constexpr std::string_view BtnTempo = "BtnTempo";
inline constexpr std::string_view BtnGrid = "BtnGrid";
inline constexpr std::string_view BtnSolo = "BtnSolo";
inline constexpr std::string_view BtnMute = "BtnMute";

// Footswitch contacts of the map (lower-case "w", unlike BrakkaMK3's)
inline constexpr std::string_view FswTip = "FswTip";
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

// The words in which the assignment format writes some settings; the reader compares them byte for byte.
namespace ValueWords {
// "mode" of a control-change assignment: 0 is written by leaving "mode" out; "abs" is accepted when reading.
inline constexpr std::string_view Absolute = "abs";
inline constexpr std::string_view TwosComplement = "comp";
inline constexpr std::string_view Offset = "offset";
// "behavior" of buttons, footswitches and pads; "toogle" is an old spelling that reads as toggle and is never written.
inline constexpr std::string_view Toggle = "toggle";
inline constexpr std::string_view ToggleMisspelt = "toogle";
inline constexpr std::string_view Trigger = "trigger";
inline constexpr std::string_view Gate = "gate";
inline constexpr std::string_view Increment = "increment";
// "behavior" written for a knob with an LED ring or an LED of its own.
inline constexpr std::string_view None = "none";
// "reaction"
inline constexpr std::string_view OnUp = "onup";
inline constexpr std::string_view OnDown = "ondown";
// "wrap", "onIfDown", "vertical" and "bipolar" read as set only for "on"; "bipolar" is written "off" when clear.
inline constexpr std::string_view On = "on";
inline constexpr std::string_view Off = "off";
// The template property "port": "internal" for any value other than 2; any text other than "external" reads as 1.
inline constexpr std::string_view Internal = "internal";
inline constexpr std::string_view External = "external";
} // namespace ValueWords

} // namespace OV::QHL2
