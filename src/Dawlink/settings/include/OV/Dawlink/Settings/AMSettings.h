#pragma once

// The MIDI-mode settings of the A and M keyboards: templates of knob assignments with the MIDI channel of the keys,
// the active template and the settings that do not depend on the template (velocity curve and pedal). Plain values,
// copied and compared member by member. The alternatives of every variant keep their order: the keyboard's byte
// encodings (AMSettingsEncoding.h) use an alternative's position as its kind code.

#include <boost/optional.hpp>
#include <boost/variant.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::hw::plenara_dirix::mk1_am::cmm {

// The alternatives are defined ahead of the records that name them (Knob::Absolute is KnobAbsolute), so that each
// is complete, with its defaults, where a variant holds it.

struct KnobAbsolute {
    uint8_t min = 0;
    uint8_t max = 0;
    bool operator==(const KnobAbsolute&) const = default;
};
// Relative changes by step, sent as seven-bit two's-complement values.
struct KnobRelative {
    int8_t step = 0;
    bool operator==(const KnobRelative&) const = default;
};
// Relative changes by step, sent as values around 64.
struct KnobRelativeOffset {
    int8_t step = 0;
    bool operator==(const KnobRelativeOffset&) const = default;
};
using KnobMode = boost::variant<KnobAbsolute, KnobRelative, KnobRelativeOffset>;

struct KnobControlChange {
    KnobMode mode;
    uint8_t channel = 0;
    uint8_t number = 0;
    bool operator==(const KnobControlChange&) const = default;
};
struct KnobProgramChange {
    uint8_t channel = 0;
    uint8_t min = 0;
    uint8_t max = 0;
    bool operator==(const KnobProgramChange&) const = default;
};
struct KnobOff {
    bool operator==(const KnobOff&) const = default;
};

struct Knob {
    using Absolute = KnobAbsolute;
    using Relative = KnobRelative;
    using RelativeOffset = KnobRelativeOffset;
    using Mode = KnobMode;
    using ControlChange = KnobControlChange;
    using ProgramChange = KnobProgramChange;
    using Off = KnobOff;
    using Kind = boost::variant<ControlChange, ProgramChange, Off>;

    std::string name = "Off";
    Kind kind = Off{};
    bool operator==(const Knob&) const = default;
};

struct Page {
    static constexpr std::size_t kKnobCount = 8;
    std::array<Knob, kKnobCount> knobs;
    bool operator==(const Page&) const = default;
};

struct Template {
    static constexpr std::size_t kPageCount = 4;
    std::string name;
    std::array<Page, kPageCount> pages;
    uint8_t midiChannel = 0; // the MIDI channel of the keys
    bool operator==(const Template&) const = default;
};

struct ContinuousPedalControlChange {
    uint8_t channel = 0;
    uint8_t number = 0;
    uint8_t min = 0;
    uint8_t max = 0;
    bool operator==(const ContinuousPedalControlChange&) const = default;
};
struct ContinuousPedalProgramChange {
    uint8_t channel = 0;
    uint8_t min = 0;
    uint8_t max = 0;
    bool operator==(const ContinuousPedalProgramChange&) const = default;
};

struct ContinuousPedal {
    using ControlChange = ContinuousPedalControlChange;
    using ProgramChange = ContinuousPedalProgramChange;
    using ControlType = boost::variant<ControlChange, ProgramChange>;

    bool isRangeInverted = false;
    bool isTip = false; // read from the tip contact of the pedal jack; from its ring contact when false
    ControlType controlType = ControlChange{};
    bool operator==(const ContinuousPedal&) const = default;
};

struct SwitchPedalToggle {
    uint8_t off = 0;
    uint8_t on = 0;
    bool operator==(const SwitchPedalToggle&) const = default;
};
struct SwitchPedalTrigger {
    uint8_t value = 0;
    bool operator==(const SwitchPedalTrigger&) const = default;
};
struct SwitchPedalGate {
    uint8_t off = 0;
    uint8_t on = 0;
    bool operator==(const SwitchPedalGate&) const = default;
};
struct SwitchPedalInc {
    uint8_t min = 0;
    uint8_t max = 0;
    bool operator==(const SwitchPedalInc&) const = default;
};
using SwitchPedalMode = boost::variant<SwitchPedalToggle, SwitchPedalTrigger, SwitchPedalGate, SwitchPedalInc>;

struct SwitchPedalControlChange {
    SwitchPedalMode mode;
    uint8_t channel = 0;
    uint8_t number = 0;
    bool operator==(const SwitchPedalControlChange&) const = default;
};
struct SwitchPedalProgramChange {
    SwitchPedalMode mode;
    uint8_t channel = 0;
    bool operator==(const SwitchPedalProgramChange&) const = default;
};

// One assignment for each contact of the pedal jack.
struct SwitchPedal {
    using Toggle = SwitchPedalToggle;
    using Trigger = SwitchPedalTrigger;
    using Gate = SwitchPedalGate;
    using Inc = SwitchPedalInc;
    using Mode = SwitchPedalMode;
    using ControlChange = SwitchPedalControlChange;
    using ProgramChange = SwitchPedalProgramChange;
    using Contact = boost::variant<ControlChange, ProgramChange>;

    Contact tip;
    Contact ring;
    bool operator==(const SwitchPedal&) const = default;
};

struct Globals {
    using Pedal = boost::variant<ContinuousPedal, SwitchPedal>;
    Pedal pedal = ContinuousPedal{};
    uint8_t velocityCurve = 3; // the number of the keys' velocity curve
    bool operator==(const Globals&) const = default;
};

struct Settings {
    std::vector<Template> templates;
    // May point past the end of the list: whoever takes a template by it checks it against the list first.
    boost::optional<uint64_t> activeTemplateIndex;
    Globals globals;
    bool operator==(const Settings&) const = default;
};

} // namespace OV::hw::plenara_dirix::mk1_am::cmm
