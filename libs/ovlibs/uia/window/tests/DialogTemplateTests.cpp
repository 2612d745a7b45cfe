/*
 * Feeds window descriptions to makeDialogTemplate and compares the templates with worked numbers.
 * The size cases go through one parameterised test, while frame style, position and title have a
 * test each. Templates are plain values here, so no application or window is needed.
 */
#include "OV/UIA/DialogTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::UIA {
namespace {

// The rectangle starts at (10, 20) but kDescPositionGiven stays unset, which is why the size test
// can still expect x and y to be 0.
WindowDescription sized(int32_t width, int32_t height, uint32_t extraFlags = 0) {
    WindowDescription description;
    description.flags = kDescSizeGiven | extraFlags;
    description.left = 10;
    description.top = 20;
    description.right = 10 + width;
    description.bottom = 20 + height;
    return description;
}

struct SizeCase {
    const char* name;
    WindowDescription description;
    uint32_t dpi;
    int16_t cx, cy;
    int32_t pixelWidth, pixelHeight;
};

class DialogTemplateSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(DialogTemplateSizeTest, SizesBecomeWholeDialogUnits) {
    const SizeCase& c = GetParam();
    const DialogTemplate t = makeDialogTemplate(c.description, c.dpi, std::nullopt);
    EXPECT_EQ(t.cx, c.cx);
    EXPECT_EQ(t.cy, c.cy);
    EXPECT_EQ(t.pixelWidth(), c.pixelWidth);
    EXPECT_EQ(t.pixelHeight(), c.pixelHeight);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
}

// Pixels are scaled by dpi / 96, then halved into units and cut: 401 gives 200 units and 400
// pixels, 303 gives 151 and 302. At 144 DPI 400 becomes 600 pixels, or 300 units, unless the size
// is physical. Units are clamped to int16_t.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DialogTemplateSizeTest,
    testing::Values(SizeCase{"Plain", sized(400, 300), 96, 200, 150, 400, 300},
                    SizeCase{"RoundsDown", sized(401, 303), 96, 200, 151, 400, 302},
                    SizeCase{"ScaledByDpi", sized(400, 300), 144, 300, 225, 600, 450},
                    SizeCase{"PhysicalNotScaled", sized(400, 300, kDescPhysicalSize), 144, 200, 150, 400, 300},
                    SizeCase{"NoSize", WindowDescription{}, 144, 100, 100, 200, 200},
                    SizeCase{"Clamped", sized(1 << 20, -(1 << 20)), 96, 32767, -32768, 65534, -65536}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialogTemplateTest, FrameStyleFollowsTheDescriptionBits) {
    struct Case {
        uint32_t descriptionStyle;
        uint32_t frame;
    };
    // Bit 0x80 wins over 0x2: alone, 0x2 swaps 0x80 for 0x40000 in the frame, but with 0x80 set
    // neither appears.
    for (const Case& c : {Case{0, 0x00C00880}, Case{0x8, 0x80000880}, Case{0x2, 0x00C40800},
                          Case{0x80 | 0x2, 0x00C00800}, Case{0x10, 0x00C80880}, Case{0x8 | 0x80 | 0x10, 0x80080800}})
        EXPECT_EQ(dialogFrameStyle(c.descriptionStyle), c.frame) << std::hex << c.descriptionStyle;
}

TEST(DialogTemplateTest, PositionIsRelativeToTheParentClientAndStopsCentring) {
    WindowDescription description;
    description.flags = kDescPositionGiven;
    description.left = 181;
    description.top = 115;
    // The origin (100, 50) is ignored as kDescParentGiven is unset: 181 * 4 / 8 is 90 and 115 * 8
    // / 16 is 57.
    DialogTemplate t = makeDialogTemplate(description, 96, DialogPoint{100, 50});
    EXPECT_EQ(t.x, 90) << "without a parent the position is taken as it is";
    EXPECT_EQ(t.y, 57);
    EXPECT_EQ(t.style & kDialogFrameCentred, 0u);

    WindowDescription parentDescription;
    description.parent = reinterpret_cast<WindowBase*>(&parentDescription); // only compared with null
    description.flags |= kDescParentGiven;
    t = makeDialogTemplate(description, 96, DialogPoint{100, 50});
    EXPECT_EQ(t.x, 40); // 81 * 4 / 8
    EXPECT_EQ(t.y, 32); // 65 * 8 / 16
    // Subtracting -1 adds one pixel, so 182 * 4 / 8 is 91 and 116 * 8 / 16 is 58.
    t = makeDialogTemplate(description, 96, std::nullopt);
    EXPECT_EQ(t.x, 91) << "a parent without implementation has its client at (-1, -1)";
    EXPECT_EQ(t.y, 58);
    EXPECT_NE(makeDialogTemplate(WindowDescription{}, 96, std::nullopt).style & kDialogFrameCentred, 0u);
}

TEST(DialogTemplateTest, TitleIsCutTo256Units) {
    WindowDescription description;
    EXPECT_EQ(makeDialogTemplate(description, 96, std::nullopt).title, "");
    description.setTitle("Calibration");
    EXPECT_EQ(makeDialogTemplate(description, 96, std::nullopt).title, "Calibration");
    const std::string longTitle(300, 'x');
    description.setTitle(longTitle.c_str());
    EXPECT_EQ(makeDialogTemplate(description, 96, std::nullopt).title, std::string(256, 'x'));
}

} // namespace
} // namespace OV::UIA
