// Control names are part of the template file format: the numbered names equal what the maps' patterns build, and a
// stored assignment is found again only by its exact name.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/ControlNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;

struct Pattern {
    const char* name;
    std::span<const std::string_view> names;
    const char* format; // with %d counted from 1, or %c counted from 'A'
};

std::string expand(const char* format, size_t i) {
    char text[64];
    if (std::string_view(format).find("%c") != std::string_view::npos)
        std::snprintf(text, sizeof text, format, static_cast<char>('A' + i));
    else
        std::snprintf(text, sizeof text, format, static_cast<int>(i + 1));
    return text;
}

TEST(ControlNames, NumberedNamesAreWhatThePatternsBuild) {
    const Pattern patterns[] = {
        {"MK1 pads", BrakkaMK1::Pads, "Pad%d"},
        {"MK1 pressures", BrakkaMK1::Pressures, "Pressure%d"},
        {"MK2 groups", BrakkaMK2::Groups, "Group%c"},
        {"MK3 knobs", BrakkaMK3::Knobs, "Knob%d"},
        {"MK3 knob caps", BrakkaMK3::KnobCaps, "KnobCap%d"},
        {"Quill MK2 pressures", BrakkaQuillMK2::Pressures, "Pressure%d"},
        {"Studio knobs", BrakkaStudio::EncoderKnobs, "EncoderKnob%d"},
        {"Studio group buttons", BrakkaStudio::ButtonGroups, "ButtonGroup%c"},
        {"Studio inputs", BrakkaStudio::ButtonIns, "ButtonIn%d"},
        {"Rove scenes", BrakkaRove::BtnScenes, "BtnScene%d"},
        {"Rove strips", BrakkaRove::Touchstrips, "Tst%c"},
        {"Rove strip touches", BrakkaRove::TouchstripCaps, "CapTst%c"},
    };
    for (const Pattern& pattern : patterns)
        for (size_t i = 0; i < pattern.names.size(); ++i)
            EXPECT_EQ(pattern.names[i], expand(pattern.format, i)) << pattern.name;

    // "Btn" + column letter + row digit, column by column.
    ASSERT_EQ(BrakkaRove::MatrixButtons.size(), 64u);
    EXPECT_EQ(BrakkaRove::MatrixButtons.front(), "BtnA1");
    EXPECT_EQ(BrakkaRove::MatrixButtons[8], "BtnB1");
    EXPECT_EQ(BrakkaRove::MatrixButtons.back(), "BtnH8");
}

// A map built with one family's name and an element stored under a near name of another family.
std::string nameAfterReading(std::string_view ownName, std::string_view storedName) {
    AssignmentMap map("controls", 0);
    map.addAssignment(std::make_unique<Assignment>(KindButton, std::string(ownName)), ControlClass::Button | 1, 0,
                      true);
    Fragment fragment("<controls><button id=\"" + std::string(storedName) + "\"><name>read</name></button></controls>");
    readAssignmentMapXml(map, fragment.root(), false);
    return map.findAssignmentById(ownName)->name;
}

TEST(ControlNames, StoredAssignmentsAreFoundOnlyByTheExactName) {
    EXPECT_EQ(nameAfterReading(BrakkaMK3::FSwTip, BrakkaMK3::FSwTip), "read");
    EXPECT_EQ(nameAfterReading(BrakkaMK3::FSwTip, BrakkaRove::FswTip), "");
    EXPECT_EQ(nameAfterReading(BrakkaRove::FswTip, BrakkaMK3::FSwTip), "");
    EXPECT_EQ(nameAfterReading(BrakkaMK1::Prev, BrakkaQuillMK1::Prev), "");       // "Prev." against "Prev"
    EXPECT_EQ(nameAfterReading(BrakkaQuillMK2::PadMode, BrakkaMK2::PadMode), ""); // "Pad Mode" against "PadMode"
    EXPECT_EQ(nameAfterReading(BrakkaMK3::Arranger, BrakkaMK3::Ideas), "");
    const std::string studioTrigger = std::string(BrakkaStudio::Pads[0]) + std::string(BrakkaStudio::TriggerSuffix);
    EXPECT_EQ(studioTrigger, "Pad1_TRIGGER");
    EXPECT_EQ(nameAfterReading(studioTrigger, BrakkaStudio::Pads[0]), "");
}

} // namespace
} // namespace OV::QHL2
