/*
 * Checks the two pages for the small monochrome display, instance selection and mixer, by setting
 * their state, rendering into a picture and reading the widgets back. The instance page takes its
 * entries through show, while the mixer page has plain fields that reach its widgets only through
 * applyState. The mixer test also pins down when a render paints: on a full render or when the
 * page is dirty.
 */
#include "GuiTestSupport.h"

#include "OV/dawcontrol/hw/gui/MonoPages.h"

#include "OV/QWL/Label.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/UIA/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol::hw::gui {
namespace {

void makeMonoPicture(UIA::Picture& picture) {
    picture.setSize(kMonoPageWidth, kMonoPageHeight, true);
    picture.fill(0xFF000000);
}

// Returns the rectangle as the page left it, which is how a test sees the painted area.
GP::Rect render(QWLPage& page, bool full) {
    UIA::Picture picture;
    makeMonoPicture(picture);
    GP::Rect rectangle{0, 0, kMonoPageWidth, kMonoPageHeight};
    page.render(picture, rectangle, full);
    return rectangle;
}

class MonoPageTest : public testing::QuietLibraryTest {};

TEST_F(MonoPageTest, WithoutInstancesThePageSaysSoAndHidesTheIndicator) {
    PageInstanceSelectionMono128x32 page;
    page.show({}, 0);
    render(page, true);
    EXPECT_EQ(page.titleLabel->getText(), "Instance");
    EXPECT_EQ(page.listLabel->getText(), "No Instances");
    EXPECT_FALSE(page.listScrollbar->isVisible());
    EXPECT_FALSE(page.listScrollbar->isShowButtons());
    EXPECT_EQ(page.listScrollbar->getStyleName().view(), "Normal");

    // The same page is shown again, so the indicator has to come back after it was hidden.
    const std::vector<MonoInstanceEntry> two = {{11, "Brakka", "Beat.bkprj"}, {12, "PD", "Grand Piano"}};
    page.show(two, 1);
    render(page, true);
    EXPECT_TRUE(page.listScrollbar->isVisible());
    EXPECT_EQ(page.listScrollbar->getTotal(), 2);
    EXPECT_EQ(page.listScrollbar->getPosition(), 1);
    EXPECT_EQ(page.titleLabel->getText(), "PD");
    EXPECT_EQ(currentInstanceSpeech(two, 0), "Brakka Beat.bkprj");
}

TEST_F(MonoPageTest, ALongDetailKeepsItsEnds) {
    PageInstanceSelectionMono128x32 page;
    page.show({{1, "PD", "Concert Grand Piano with Hall Reverb"}}, 0);
    render(page, true);
    UIA::Font* font = page.listLabel->getFont();
    ASSERT_NE(font, nullptr);
    // The label keeps the whole text and shortens it only for drawing, so the test asks the drawer
    // for the shown form. The render before is needed for the label's font and width.
    const std::string shown = page.listLabel->getPanelDrawer().transformText(1.0f, page.listLabel->getText(), *font,
                                                                             float(page.listLabel->getSize().width));
    EXPECT_EQ(shown.substr(0, 7), "Concert") << shown;
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 2), "rb") << shown;
}

TEST_F(MonoPageTest, TheMixerShowsItsStateOnlyOnceAppliedAndRendersOnlyWhenDirty) {
    PageMixerMono128x32 page;
    EXPECT_EQ(page.trackName->getText(), "Track Name");
    EXPECT_EQ(render(page, false), (GP::Rect{0, 0, 128, 32})); // dirty after construction
    page.muted = true;
    page.trackNameText = "Bass";
    page.parameterValueText = "-3.5 dB";
    EXPECT_EQ(page.trackName->getText(), "Track Name");
    // Until this call the widgets keep their old texts, whatever the fields say. It does not make
    // the page dirty.
    page.applyState();
    EXPECT_EQ(page.trackName->getText(), "Bass");
    EXPECT_TRUE(page.trackMute->isEffectivelyEnabled());
    EXPECT_FALSE(page.trackSolo->isEffectivelyEnabled());

    // Not dirty: nothing is painted and the rectangle stays; a full render paints.
    GP::Rect untouched{5, 5, 6, 6};
    UIA::Picture picture;
    makeMonoPicture(picture);
    page.render(picture, untouched, false);
    EXPECT_EQ(untouched, (GP::Rect{5, 5, 6, 6}));
    EXPECT_EQ(render(page, true), (GP::Rect{0, 0, 128, 32}));
    // Whoever wants a changed state painted without a full render sets this flag; the render
    // clears it.
    page.dirty = true;
    render(page, false);
    EXPECT_FALSE(page.dirty);
}

} // namespace
} // namespace OV::dawcontrol::hw::gui
