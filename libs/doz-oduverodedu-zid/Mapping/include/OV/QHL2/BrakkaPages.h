#pragma once

// The pages of the groove-box templates: pad groups, sound and knob pages, and the control groups of the Studio and
// Rove models. A page's constructor is its schema: it creates every assignment the page can hold with its default
// MIDI, so that reading a template only updates assignments that exist. Every constructor builds under the
// process-wide builder defaults (ScopedAssignmentDefaults) and restores them on every exit.
//
// Page argument: bits 0-7 select the page; bits 8 and up carry the template's argument (the Rove unit, which is
// the MIDI channel of the Rove pages).

#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/TemplateXml.h"

#include <array>
#include <cstdint>

namespace OV::QHL2 {

// A page with one colour index ("color-index"); the pad groups of the coloured families and the Rove matrix pages.
class ColourIndexPage : public AssignmentMap, public IXmlPageAttributes {
public:
    // How an older file's "color" attribute (an ARGB colour) is read, if at all.
    enum class LegacyColour { None, Signed, Unsigned };
    struct Style {
        int32_t defaultIndex = 9;
        LegacyColour legacy = LegacyColour::None;
        int32_t palette = 4;      // where a legacy colour is looked up
        int32_t notInPalette = 0; // the index a legacy colour outside the palette gives
    };

    ColourIndexPage(const char* name, const Style& style);

    IXmlPageAttributes* xmlPageAttributes() override { return this; }
    void writeXmlAttributes(XmlOutput& out, bool withValues) const override;
    bool readXmlAttributes(XmlNode element, bool withValues) override;

    int32_t colorIndex;

private:
    Style m_style;
};

// A knob page with a colour pair per column and the explicit-MCU flag (MK3 knob pages, Studio knob pages).
class ColumnColourPage : public AssignmentMap, public IXmlPageAttributes {
public:
    static constexpr size_t kColumns = 8;
    static constexpr int32_t kDefaultColour = 18;

    // withLegacyColours: "colorColumnN" and out-of-range "-index" values are read as ARGB colours of palette 5.
    ColumnColourPage(const char* name, bool withLegacyColours);

    IXmlPageAttributes* xmlPageAttributes() override { return this; }
    void writeXmlAttributes(XmlOutput& out, bool withValues) const override;
    bool readXmlAttributes(XmlNode element, bool withValues) override;

    std::array<int32_t, kColumns> columnColors;
    std::array<int32_t, kColumns> columnColorsB;
    bool explicitMCU = false;

private:
    bool m_withLegacyColours;
};

// --- pads: "Pad1" bottom-left .. "Pad16" top-right; the device counts its pad controls from the top-left ---

constexpr uint32_t padControlOfNumber(uint32_t n) {
    return 4 * (3 - (n - 1) / 4) + (n - 1) % 4;
}

namespace BrakkaMK1 {
class PadGroup : public AssignmentMap {
public:
    explicit PadGroup(uint32_t argument);
};
class SoundPage : public AssignmentMap {
public:
    explicit SoundPage(uint32_t argument);
};
} // namespace BrakkaMK1

namespace BrakkaMK2 {
class PadGroup : public ColourIndexPage {
public:
    explicit PadGroup(uint32_t argument);
};
class SoundPage : public AssignmentMap {
public:
    explicit SoundPage(uint32_t argument);
};
} // namespace BrakkaMK2

namespace BrakkaMK3 {
class PadGroup : public ColourIndexPage {
public:
    explicit PadGroup(uint32_t argument);
};
class KnobPage : public ColumnColourPage {
public:
    explicit KnobPage(uint32_t argument);
};
} // namespace BrakkaMK3

namespace BrakkaQuillMK1 {
class PadGroup : public AssignmentMap {
public:
    explicit PadGroup(uint32_t argument);
};
class SoundPage : public AssignmentMap {
public:
    explicit SoundPage(uint32_t argument);
};
} // namespace BrakkaQuillMK1

namespace BrakkaQuillMK2 {
class PadGroup : public ColourIndexPage {
public:
    explicit PadGroup(uint32_t argument);
};
class SoundPage : public AssignmentMap {
public:
    explicit SoundPage(uint32_t argument);
};
} // namespace BrakkaQuillMK2

namespace BrakkaQuillMK3 {
class PadGroup : public ColourIndexPage {
public:
    explicit PadGroup(uint32_t argument);
};
// The Quill MK3 has no knob pages of its own: the page holds nothing and writes nothing.
class KnobPage : public AssignmentMap {
public:
    explicit KnobPage(uint32_t argument);
};
} // namespace BrakkaQuillMK3

namespace BrakkaStudio {
class Group : public ColourIndexPage {
public:
    explicit Group(uint32_t argument);
};
class Knob : public ColumnColourPage {
public:
    explicit Knob(uint32_t argument);
};
class Master : public AssignmentMap {
public:
    explicit Master(uint32_t argument);
};
class Jogwheel : public AssignmentMap {
public:
    explicit Jogwheel(uint32_t argument);
};
} // namespace BrakkaStudio

namespace BrakkaRove {
class MatrixButton : public ColourIndexPage {
public:
    explicit MatrixButton(uint32_t argument);
};
class IOLevel : public AssignmentMap {
public:
    explicit IOLevel(uint32_t argument);
};
class Touchstrip : public AssignmentMap {
public:
    explicit Touchstrip(uint32_t argument);
};
} // namespace BrakkaRove

} // namespace OV::QHL2
