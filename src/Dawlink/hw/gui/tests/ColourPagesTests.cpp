/*
 * Feeds keyed parameters, texts and values to the colour pages and checks the widgets that result,
 * usually after a render so that layout has filled the rows. The pages are read through the
 * running button and encoder indices that Page offers, 0 to 3 on the left screen and 4 to 7 on the
 * right. Further tests check the formatting of instance names, the reading of an index out of an
 * id, and the stored style sheets and pictures. Where pages or sheets are built, the test uses a
 * library fixture.
 */
#include "GuiTestSupport.h"

#include "OV/TestSupport/Devices/TraceCapture.h"

#include "OV/dawcontrol/ClientInstances.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/ColourPages.h"
#include "OV/dawcontrol/hw/gui/PageInstanceSelection.h"
#include "OV/dawcontrol/hw/gui/Screen.h"

#include "ov/pic/Parameter.h"

#include "OV/GP/MemoryStream.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/VectorExt.h"
#include "OV/UIA/Picture.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace OV::dawcontrol::hw::gui {
namespace {

using testing::property;
using testing::renderPage;

GP::InternedString id(const std::string& text) {
    return GP::InternedString::fromString(text);
}

// The page's buttons that are shown, "text" each, with "*" for selected and "-" for disabled.
std::vector<std::string> shownButtons(const gui::Page& page) {
    std::vector<std::string> shown;
    // The bound is inclusive, so the last index must stay below the eight buttons that
    // Page::screenButton accepts.
    for (std::size_t n = 0; n <= kLastScreenIndex; ++n) {
        const QWL::Button& button = page.screenButton(n);
        if (!button.isVisible())
            continue;
        std::string text = std::to_string(n) + " " + button.getText();
        if (button.isSelected())
            text += " *";
        if (!button.isEffectivelyEnabled())
            text += " -";
        shown.push_back(text);
    }
    return shown;
}

class ColourPageTest : public testing::QuietLibraryTest {};

// The server page keeps the common frame of two screens but puts nothing in the left bar and
// reports no change for client instances.
TEST_F(ColourPageTest, TheServerPageIsAnEmptyFrame) {
    QWLServerPage page(kPageServer);
    renderPage(page);
    ASSERT_EQ(page.rootBar().getChildren().size(), 1u);
    const QWL::Widget& content = *page.rootBar().getChildren()[0];
    EXPECT_EQ(content.getId().view(), "Page");
    EXPECT_EQ(page.pageBar->getDirection(), QWL::kDirectionLeftToRight);
    ASSERT_EQ(content.getChildren().size(), 2u);
    EXPECT_EQ(content.getChildren()[0]->getId().view(), "ScreenLeft");
    EXPECT_EQ(content.getChildren()[1]->getId().view(), "ScreenRight");
    EXPECT_TRUE(page.leftBar->getChildren().empty());
    EXPECT_FALSE(page.valueChanged(kClientInstances, boost::any(ClientInstances{})));
}

TEST_F(ColourPageTest, TheSetupPageShowsOnlyItsSelectedSetupButtonAndItsFourValues) {
    PageHardwareSetup page(kPageSetup);
    // Of the eight buttons the screens make, the page leaves one visible, so the list has a single
    // entry.
    EXPECT_EQ(shownButtons(*page.page), std::vector<std::string>{"0 SETUP *"});
    // Value 3 of the range 0 to 6 shows as a word, "Linear", while the brightness below shows as
    // its number, 80.
    page.parameterAdded(ov::pic::Parameter(kVelocityCurve, 0, 6, 3, "Curve"));
    page.parameterAdded(ov::pic::Parameter(kDisplayBrightness, 0, 100, 80, "Brightness"));
    page.textAdded(kDeviceFirmwareVersion, "1.4.2");
    // Sent as a change with no earlier add, which the page must accept as well.
    page.textChanged(kDeviceSerialNumber, "VOZ2-1");
    renderPage(page);

    const EncoderWidget& velocity = page.page->encoderWidget(0);
    EXPECT_EQ(velocity.sectionLabel->getText(), "Velocity");
    EXPECT_EQ(velocity.nameLabel->getText(), "CURVE");
    EXPECT_EQ(velocity.valueLabel->getText(), "Linear");
    const EncoderWidget& brightness = page.page->encoderWidget(4);
    EXPECT_EQ(brightness.sectionLabel->getText(), "Displays");
    EXPECT_EQ(brightness.valueLabel->getText(), "80");
    EXPECT_EQ(page.page->leftScreen->infoFields[0]->getText(), "Firmware v1.4.2");
    EXPECT_EQ(page.page->rightScreen->infoFields[0]->getText(), "Serial Nr. VOZ2-1");

    page.parameterChanged(kVelocityCurve, 6);
    EXPECT_EQ(velocity.valueLabel->getText(), "Hard 3");
    // The curve's last value is 6, so 7 has no name and must throw instead of showing something
    // else.
    EXPECT_THROW(page.parameterChanged(kVelocityCurve, 7), std::out_of_range);
}

TEST_F(ColourPageTest, TheMidiControlPageFollowsItsButtonEncoderAndTextKeys) {
    PageMidiControl page(kPageMidiControl);
    EXPECT_EQ(shownButtons(*page.page).size(), 8u); // as the screens make them
    page.parameterAdded(ov::pic::Parameter(displayFieldId(kScreenButtonPrefix, 3), 0, 1, 1, "KEYS"));
    // A button without text is hidden; adding the same key again with a text, further down, brings
    // it back.
    page.parameterAdded(ov::pic::Parameter(displayFieldId(kScreenButtonPrefix, 5), 0, 1, 0, ""));
    // Button 8 is one past the last, 7, and must be ignored without an error.
    page.parameterAdded(ov::pic::Parameter(displayFieldId(kScreenButtonPrefix, 8), 0, 1, 1, "IGNORED"));
    page.parameterAdded(ov::pic::Parameter(displayFieldId(kScreenEncoderPrefix, 6), 0, 127, 35, "Reverb"));
    // Value 1 with maximum 3 shows as "2/3" in the section label of encoder 7: the value counts
    // from zero and the maximum is used as the page count.
    page.parameterAdded(ov::pic::Parameter(id(kScreenEncoderPage), 0, 3, 1, ""));
    page.textAdded(id(kInfobarLeftText), "Studio Strings");
    page.textChanged(id(kInfobarRightText), "MIDI Channel 1");
    // Lands in the second field of the left info bar, so it does not overwrite the text in the
    // first.
    page.textChanged(kOctaveInfo, "Octave +1");
    renderPage(page);

    EXPECT_EQ(page.page->screenButton(3).getText(), "KEYS");
    EXPECT_TRUE(page.page->screenButton(3).isSelected());
    EXPECT_FALSE(page.page->screenButton(5).isVisible());
    page.parameterAdded(ov::pic::Parameter(displayFieldId(kScreenButtonPrefix, 5), 0, 1, 0, "NEXT"));
    EXPECT_TRUE(page.page->screenButton(5).isVisible());
    page.parameterChanged(displayFieldId(kScreenButtonPrefix, 3), 0);
    EXPECT_FALSE(page.page->screenButton(3).isSelected());

    const EncoderWidget& reverb = page.page->encoderWidget(6);
    EXPECT_EQ(reverb.nameLabel->getText(), "REVERB");
    EXPECT_EQ(reverb.valueLabel->getText(), "35");
    EXPECT_EQ(property(reverb, "empty"), "false");
    const EncoderWidget& last = page.page->encoderWidget(7);
    EXPECT_EQ(last.sectionLabel->getText(), "2/3");
    EXPECT_EQ(property(*last.sectionLabel, "hasPageNumber"), "true");
    EXPECT_EQ(page.page->leftScreen->infoFields[0]->getText(), "Studio Strings");
    EXPECT_EQ(page.page->rightScreen->infoFields[0]->getText(), "MIDI Channel 1");
    EXPECT_EQ(page.page->leftScreen->infoFields[1]->getText(), "Octave +1");
}

TEST(FormatInstanceNameTest, NamesEachKindOfInstance) {
    struct Case {
        const char* name;
        std::int32_t kind;
        const char* shown;
    };
    // Kind 1 gets a file ending, except for the name "New Project", which is replaced. Kind 2
    // shows the name as it is, or a fixed text when the name is empty. Kinds 0 and 3 give an empty
    // text even with a name.
    const Case cases[] = {
        {"New Project", 1, "Untitled Brakka Project"},
        {"Beat", 1, "Beat.bkprj"},
        {"", 2, "No Instrument Loaded"},
        {"Grand Piano", 2, "Grand Piano"},
        {"Beat", 0, ""},
        {"Beat", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatInstanceName({1, c.name, "", c.kind, 0}), c.shown) << c.name << " " << c.kind;
}

class InstancePageTest : public testing::QuietLibraryTest {
protected:
    // Entry 11 is of kind 1 and entry 12 of kind 2. The selected id stays at 11 while the focused
    // id varies, which lets a test tell the effects of the two apart.
    static ClientInstances two(std::int32_t focused) {
        ClientInstances instances;
        instances.entries = {{11, "Beat", "", 1, 0}, {12, "Grand Piano", "", 2, 0}};
        instances.focusedId = focused;
        instances.selectedId = 11;
        return instances;
    }
    const QWL::Bar& rightDisplay() const { return *page.page->rightScreen->displayBar; }
    const std::string& leftInfo() const { return page.page->leftScreen->infoFields[0]->getText(); }

    // GoogleTest makes a new fixture object for each test, so no instances carry over from one
    // test to the next.
    PageInstanceSelection page{kPageInstanceSelection};
};

// Before instances arrive, the page must already show its empty state: a disabled select button, a
// placeholder text and the status "Empty".
TEST_F(InstancePageTest, ANewPageOffersNoInstance) {
    renderPage(page);
    EXPECT_EQ(shownButtons(*page.page), (std::vector<std::string>{"0 INSTANCE *", "7 SELECT -"}));
    EXPECT_EQ(leftInfo(), "No Instance Selected");
    EXPECT_EQ(property(rightDisplay(), "Status"), "Empty");
    EXPECT_FALSE(page.page->rightScreen->infoBar->isActive());
    EXPECT_TRUE(page.page->leftScreen->infoBar->isActive());
    ASSERT_EQ(rightDisplay().getChildren().size(), 1u);
    EXPECT_EQ(rightDisplay().getChildren()[0]->getId().view(), "InstanceVector");
    EXPECT_EQ(rightDisplay().getFlex(), 0);
    EXPECT_FALSE(page.instanceVector->scrollbar->isShowButtons());
    EXPECT_TRUE(page.instanceVector->scrollbar->isHideWhenFull());
}

// The result says whether something changed, so an equal list gives false the second time. The
// comparison reaches into the entries: a new secondText is enough for true.
TEST_F(InstancePageTest, TheSameInstancesTwiceChangeNothingTheSecondTime) {
    EXPECT_TRUE(page.valueAdded(kClientInstances, boost::any(two(12))));
    EXPECT_FALSE(page.valueChanged(kClientInstances, boost::any(two(12))));
    ClientInstances renamed = two(12);
    renamed.entries[1].secondText = "other";
    EXPECT_TRUE(page.valueChanged(kClientInstances, boost::any(renamed)));
    EXPECT_FALSE(page.valueChanged(kParameterTracks, boost::any(renamed)));
    // A wrong type under the right key throws, and the two instances already stored stay.
    EXPECT_THROW(page.valueChanged(kClientInstances, boost::any(42)), boost::bad_any_cast);
    EXPECT_EQ(page.instances.size(), 2u);
}

// Focus and selection differ here: 12 is focused, which picks row 1 and the status, while the info
// text names the selected 11.
TEST_F(InstancePageTest, TheLogoFollowsTheFocusedRowAndTheInfoTheSelectedInstance) {
    ASSERT_TRUE(page.setInstances(two(12)));
    renderPage(page);
    EXPECT_EQ(property(rightDisplay(), "Status"), "PlenarDirix");
    EXPECT_EQ(leftInfo(), "Beat.bkprj");
    EXPECT_EQ(page.instanceVector->currentIndex, 1u);
    EXPECT_TRUE(page.page->screenButton(7).isEffectivelyEnabled());
    const auto& rows = page.instanceVector->rows->getChildren();
    ASSERT_EQ(page.instanceVector->shownRows, 2u);
    EXPECT_EQ(static_cast<const QWL::Label&>(*rows[0]).getText(), "Beat.bkprj");
    EXPECT_FALSE(rows[0]->isSelected());
    EXPECT_EQ(static_cast<const QWL::Label&>(*rows[1]).getText(), "Grand Piano");
    EXPECT_TRUE(rows[1]->isSelected());

    // Moving the focus to 11, with the selection unchanged, must switch the status.
    ASSERT_TRUE(page.setInstances(two(11)));
    renderPage(page);
    EXPECT_EQ(property(rightDisplay(), "Status"), "Brakka");
}

// The rows made for the first list still exist as widgets, so the check is on shownRows, which
// refresh brings down to 0, and not on the number of children.
TEST_F(InstancePageTest, AnEmptyListAfterAFullOneDisablesSelectAndResets) {
    ASSERT_TRUE(page.setInstances(two(12)));
    renderPage(page);
    ASSERT_TRUE(page.setInstances(ClientInstances{}));
    renderPage(page);
    EXPECT_FALSE(page.page->screenButton(7).isEffectivelyEnabled());
    EXPECT_EQ(leftInfo(), "No Instance Selected");
    EXPECT_EQ(property(rightDisplay(), "Status"), "Empty");
    EXPECT_EQ(page.instanceVector->shownRows, 0u);
}

// Whether any pixel of the left display's area under the info bar (rows 61 to 204) is not black.
bool displayAreaShowsSomething(ov::pic::QWLPage& page) {
    UIA::Picture picture;
    picture.setSize(480, 272, true);
    // Opaque black first, so a pixel the page does not paint counts as black.
    picture.fill(0xFF000000);
    GP::Rect rectangle{0, 0, 480, 272};
    page.render(picture, rectangle, true);
    // The mask in the comparison drops the alpha byte, which is 0xFF even for the black fill.
    for (std::int32_t y = 61; y < 205; ++y)
        for (std::int32_t x = 0; x < 480; ++x)
            if ((picture.pixels()[std::size_t(y) * 480 + std::size_t(x)] & 0xFFFFFF) != 0)
                return true;
    return false;
}

TEST_F(ColourPageTest, EachPageKeepsItsOwnSheetBesideAPageBuiltLater) {
    PageHardwareSetup setup(kPageSetup);
    PageMidiControl midi(kPageMidiControl);
    EXPECT_FALSE(displayAreaShowsSomething(setup));
    EXPECT_TRUE(displayAreaShowsSomething(midi)); // the MIDI stamp
    // The first page is drawn again after the second, which shows that the second page's sheet did
    // not replace its own.
    EXPECT_FALSE(displayAreaShowsSomething(setup));
}

// The pictures those sheets name are stored under the names they use: the scene page's clip handle with its five
// frames (one per clip state) at the slot's size, the sleep page's left half at a display's size. The right half
// stays unstored: the sleep page draws it as absent.
TEST_F(ColourPageTest, TheSceneAndSleepSheetsFindThePicturesTheyName) {
    struct Case {
        const char* name;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {{"HW/LIVE/LIVE-CLIP-HANDLE.PNG", 118, 5 * 33}, {"HW/SLEEP-PAGE-LEFT.PNG", 480, 272}};
    const auto& byName = GP::resourceMapByName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = byName.find(GP::InternedString::fromString(c.name));
        ASSERT_NE(found, byName.end());
        GP::MemoryStream stream;
        stream.memoryStorage()->open(found->second.data, found->second.size);
        UIA::Picture picture;
        ASSERT_TRUE(picture.loadPNG(stream, false));
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
    }
    EXPECT_EQ(byName.find(GP::InternedString::fromString("HW/SLEEP-PAGE-RIGHT.PNG")), byName.end());
}

TEST(IndexFromIdTest, ReadsTheNumberAfterThePrefixUpToTheMaximum) {
    struct Case {
        const char* id;
        bool found;
        std::size_t index;
    };
    // The maximum, 7, still counts. A leading zero is accepted, so "03" gives 3, but a sign is
    // not, nor is an id without digits or with another prefix.
    const Case cases[] = {{"screen-button0", true, 0},   {"screen-button7", true, 7},
                          {"screen-button8", false, 0},  {"screen-button", false, 0},
                          {"screen-button-1", false, 0}, {"screen-encoder3", false, 0},
                          {"screen-button03", true, 3},  {"screen-button99999999999", false, 0},
                          {"screen-button+1", false, 0}};
    for (const Case& c : cases) {
        std::size_t index = 99;
        EXPECT_EQ(indexFromId(index, kScreenButtonPrefix, id(c.id), 7), c.found) << c.id;
        // The index is compared on success alone; the entries marked false carry a 0 that is not
        // checked.
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.id;
        }
    }
}

TEST(IndexFromIdTest, ANumberTooLargeToConvertIsLogged) {
    QHL2::Testing::TraceCapture trace({"Dlnk"});
    // A start value above the maximum, so the check further down shows that a failed call leaves
    // the index untouched.
    std::size_t index = 99;
    EXPECT_FALSE(ParameterHelper::getIndexFromId(index, kScreenButtonPrefix, id("screen-button99999999999"), 7));
    EXPECT_EQ(index, 99u);
    EXPECT_NE(trace.text().find("Error in ParameterHelper::getIndexFromId(): Regex did not match: "), std::string::npos)
        << trace.text();
}

// The stored sheets that no page loads yet: each is found by the name the pages would use, parses without a message
// (the fixture fails on any) and gives its rules; the scene sheet pulls in the common page sheet.
TEST_F(ColourPageTest, TheStoredSceneAndSleepSheetsLoadAndParse) {
    struct Case {
        const char* name;
        const char* property;
        bool importsPage;
    };
    const Case cases[] = {{"HW/Live/PageScenes.txt", "animation-index", true}, {"HW/PageSleep.txt", "image", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(QWL::ManagerContainer::instance(), nullptr);
        auto sheet = std::make_unique<QWL::StyleSheet>(*QWL::ManagerContainer::instance());
        ASSERT_TRUE(sheet->load(c.name));
        EXPECT_TRUE(sheet->ruleIndex().contains(id(c.property)));
        EXPECT_TRUE(sheet->ruleIndex().contains(id("background-color")));
        bool importsPage = false;
        // The imported name need only contain "Page.txt", so a folder in front of it does not
        // matter.
        for (const std::string& imported : sheet->imported())
            importsPage = importsPage || imported.find("Page.txt") != std::string::npos;
        EXPECT_EQ(importsPage, c.importsPage);
    }
}

} // namespace
} // namespace OV::dawcontrol::hw::gui
