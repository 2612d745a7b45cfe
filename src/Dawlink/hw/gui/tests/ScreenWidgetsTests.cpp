/*
 * Checks the widgets of the two colour displays and the text helpers they use. A Page holds a left
 * and a right Screen, each with four buttons, two info fields and four encoders, and the page
 * numbers buttons and encoders across both. Those tests build the widgets without a pane and read
 * ids, styles, properties and visibility directly. Tests that depend on fonts, margins or sheets
 * put a widget into a pane and update it first, because these are settled only then.
 */
#include "GuiTestSupport.h"

#include "OV/dawcontrol/hw/gui/MultilineTextEdit.h"
#include "OV/dawcontrol/hw/gui/QWLPage.h"
#include "OV/dawcontrol/hw/gui/Screen.h"
#include "OV/dawcontrol/hw/gui/TextFitting.h"

#include "OV/GP/ResourceRegistry.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::gui {
namespace {

using testing::findAll;
using testing::property;

// "id Type direction style" of the subtree, depth first; direction only for bars.
void outline(const QWL::Widget& widget, std::vector<std::string>& lines, int depth = 0) {
    std::string line(std::size_t(depth) * 2, ' ');
    line += std::string(widget.getId().view()) + " " + std::string(widget.getTypeName().view());
    if (const auto* bar = dynamic_cast<const QWL::Bar*>(&widget))
        line += " " + std::to_string(bar->getDirection());
    line += " \"" + std::string(widget.getStyleName().view()) + "\"";
    lines.push_back(line);
    for (const auto& child : widget.getChildren())
        outline(*child, lines, depth + 1);
}

TEST(DisplayResourcesTest, TheMainFontStandsInForTheLibrarysDefaultFont) {
    // This binary carries no editor fonts, as the agent carries none.
    const GP::ByteRange fallback = GP::ResourceRegistry::findById(GP::InternedString::fromString("TTFd"), 1);
    const GP::ByteRange main =
        GP::ResourceRegistry::findByName(GP::InternedString::fromString("HW/FONTS/DISPLAYMAIN.TTC"));
    // The pointers are compared and not the bytes: both lookups must lead to the same data. The
    // size check below keeps two failed lookups from passing as equal.
    EXPECT_EQ(fallback.data, main.data);
    EXPECT_GT(main.size, 1000000u);
}

TEST(ScreenTest, BuildsTheRowsOfOneDisplayInOrder) {
    const auto screen = std::make_shared<Screen>();
    std::vector<std::string> lines;
    outline(*screen, lines);
    // Two spaces stand for one level of depth. The whole list is compared, so an extra, missing or
    // moved widget fails the test as well.
    std::vector<std::string> expected = {" Bar 16 \"Screen\"", "  ButtonBar Bar 1 \"ButtonBar\""};
    for (int i = 0; i < 4; ++i)
        expected.push_back("    ScreenButton" + std::to_string(i) + " Button \"ScreenButton\"");
    expected.insert(expected.end(), {"  InfoBar Bar 1 \"InfoBar\"", "    Field Label \"InfoBarField1\"",
                                     "    Field Label \"InfoBarField2\"", "  DisplayBar Bar 16 \"DisplayBar\"",
                                     "  EncoderBar Bar 1 \"EncoderBar\""});
    for (int i = 0; i < 4; ++i) {
        expected.push_back("    EncoderWidget" + std::to_string(i) + " Bar 16 \"EncoderWidget\"");
        for (const char* label : {"EncoderSection", "EncoderName", "EncoderValue"})
            expected.push_back(std::string("      ") + label + " Label \"\"");
    }
    EXPECT_EQ(lines, expected);

    EXPECT_EQ(screen->getFlex(), 2); // the display bar takes what the other rows leave
    EXPECT_EQ(screen->infoBar->getFlex(), 0);
    for (const auto& button : screen->screenButtons) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(button->isEffectivelyEnabled());
        EXPECT_FALSE(button->isSelected());
        EXPECT_EQ(button->getText(), "");
    }
}

TEST(ScreenTest, TheInfoFieldsShareTheirIdAndDifferInTheirStyleNames) {
    const auto screen = std::make_shared<Screen>();
    // A search by id cannot tell the two fields apart; code that needs one of them has to go by
    // style name.
    EXPECT_EQ(findAll(*screen, "Field", false).size(), 2u);
    EXPECT_EQ(findAll(*screen, "InfoBarField1", true).size(), 1u);
    EXPECT_EQ(findAll(*screen, "InfoBarField2", true).size(), 1u);
    // Only the first, flexible field shortens its text.
    EXPECT_TRUE(bool(screen->infoFields[0]->getPanelDrawer().textTransformer));
    EXPECT_FALSE(bool(screen->infoFields[1]->getPanelDrawer().textTransformer));
}

TEST(ScreenTest, OnlyTheFirstEncoderIsFirstAndNewEncodersAreEmpty) {
    const auto screen = std::make_shared<Screen>();
    for (std::size_t i = 0; i < 4; ++i) {
        const EncoderWidget& encoder = *screen->encoderWidgets[i];
        // The first and empty properties are set from the start, before a name is given. The
        // section stays visible on an empty encoder, while name and value are hidden.
        EXPECT_EQ(property(encoder, "first"), i == 0 ? "true" : "false") << i;
        EXPECT_EQ(property(encoder, "empty"), "true") << i;
        EXPECT_FALSE(encoder.nameLabel->isVisible());
        EXPECT_FALSE(encoder.valueLabel->isVisible());
        EXPECT_TRUE(encoder.sectionLabel->isVisible());
    }
}

TEST(EncoderWidgetTest, ANameShowsNameAndValueAndTakingItAwayHidesThemAgain) {
    const auto page = std::make_shared<Page>();
    // Encoder 5 is the second on the right screen, as the left one has 0 to 3. The name is shown
    // in capitals.
    page->setEncoderName(5, "Cutoff");
    const EncoderWidget& encoder = page->encoderWidget(5);
    EXPECT_EQ(&encoder, page->rightScreen->encoderWidgets[1].get());
    EXPECT_EQ(encoder.nameLabel->getText(), "CUTOFF");
    EXPECT_EQ(property(encoder, "empty"), "false");
    EXPECT_TRUE(encoder.nameLabel->isVisible());
    EXPECT_TRUE(encoder.valueLabel->isVisible());

    // An empty name is the way to take an encoder's name away. The reference from above stays in
    // use, as the widget is changed and not replaced.
    page->setEncoderName(5, "");
    EXPECT_EQ(property(encoder, "empty"), "true");
    EXPECT_FALSE(encoder.nameLabel->isVisible());
    EXPECT_FALSE(encoder.valueLabel->isVisible());
}

TEST(EncoderWidgetTest, TheSectionShowsItsTextOrThePageNumberWhenBothNumbersAreSet) {
    struct Case {
        const char* sectionText;
        std::int64_t pageIndex;
        std::int64_t pageCount;
        const char* shown;
        const char* hasPageNumber;
    };
    // The index counts from 0 and the display from 1, so index 1 of 3 shows 2/3. A section text
    // wins over the numbers, and -1 in either number means there is none to show.
    const Case cases[] = {
        {"", 1, 3, "2/3", "true"}, {"", 0, 1, "1/1", "true"}, {"Velocity", 1, 3, "Velocity", "false"},
        {"", -1, 3, "", "false"},  {"", 1, -1, "", "false"},  {"Displays", -1, -1, "Displays", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sectionText) + " " + std::to_string(c.pageIndex) + "/" +
                     std::to_string(c.pageCount));
        EncoderWidget encoder;
        encoder.sectionText = c.sectionText;
        encoder.pageIndex = c.pageIndex;
        encoder.pageCount = c.pageCount;
        // The three fields are plain data; the label and its property change only with this call.
        encoder.updateSection();
        EXPECT_EQ(encoder.sectionLabel->getText(), c.shown);
        EXPECT_EQ(property(*encoder.sectionLabel, "hasPageNumber"), c.hasPageNumber);
    }
}

TEST(PageTest, NumbersButtonsAndEncodersAcrossBothScreens) {
    const auto page = std::make_shared<Page>();
    ASSERT_EQ(page->getChildren().size(), 2u);
    EXPECT_EQ(page->getChildren()[0]->getId().view(), "ScreenLeft");
    EXPECT_EQ(page->getChildren()[1]->getId().view(), "ScreenRight");
    EXPECT_EQ(page->getDirection(), QWL::kDirectionLeftToRight);
    // Addresses are compared, so the test proves that the very same widget is returned: 3 is the
    // last on the left, 4 the first on the right.
    EXPECT_EQ(&page->screenButton(3), page->leftScreen->screenButtons[3].get());
    EXPECT_EQ(&page->screenButton(4), page->rightScreen->screenButtons[0].get());
    EXPECT_EQ(&page->encoderWidget(7), page->rightScreen->encoderWidgets[3].get());
}

// The info field's font of the frame's sheet: the main font resource at size 14.
class DisplayFont {
public:
    // The label gets its font from the sheet, which takes a pane, the style name and one update.
    // Without the update the font would not be settled.
    DisplayFont() : m_label(std::make_shared<QWL::Label>()) {
        m_label->initLabel("x", "InfoBarField1");
        m_pane.setSize(480, 272);
        m_pane.setStyleSheet("HW/Widgets/Page.txt");
        m_pane.setRootWidget(m_label, "Field");
        GP::Region dirty;
        m_pane.update(dirty);
    }
    ~DisplayFont() { m_pane.setRootWidget(nullptr, "Field"); }
    // Gives a plain pointer from the label, so a test keeps this object alive for as long as it
    // uses the font.
    UIA::Font* font() const { return m_label->getFont(); }

private:
    QWL::Pane m_pane;
    std::shared_ptr<QWL::Label> m_label;
};

TEST(TextFittingTest, ATextThatFitsStaysAndALongOneIsCutInTheMiddle) {
    const DisplayFont display;
    UIA::Font* font = display.font();
    ASSERT_NE(font, nullptr);
    std::string shown;
    // A width of 400 is enough for the whole text, which must come back unchanged.
    ellipsizeMiddle(shown, "Studio Strings", 400, *font);
    EXPECT_EQ(shown, "Studio Strings");
    const std::string longText = "A very long project name that never fits into a narrow field";
    // The cut goes into the middle: the first and the last letter of the long text have to
    // survive.
    ellipsizeMiddle(shown, longText, 120, *font);
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, 1), "A") << shown;
    EXPECT_EQ(shown.substr(shown.size() - 1), "d") << shown;
    // The output still holds the shortened long text, so this also shows that it is replaced and
    // not added to.
    abbreviateWords(shown, "Studio Strings", 400, *font);
    EXPECT_EQ(shown, "Studio Strings");
}

// A sheet of this test's own: the centring box and the main font for its text.
const char kCentringSheet[] = "MultilineTextEdit.Centred { vertical-alignment: center; }\n"
                              "MultilineTextEditContentArea { font-name: url(\"HW/Fonts/DisplayMain.ttc\"); "
                              "font-size: 13; foreground-color: rgb(255, 255, 255); }\n";

void registerCentringSheet() {
    // A static local runs its initialiser once per process, so the sheet is added a single time
    // however often this is called.
    static const bool registered = [] {
        GP::ResourceRegistry::add(GP::InternedString::fromString("STYLESHEET"),
                                  GP::InternedString::fromString("Tests/Centring.txt"), 9001,
                                  {reinterpret_cast<const std::uint8_t*>(kCentringSheet), sizeof kCentringSheet - 1});
        return true;
    }();
    static_cast<void>(registered);
}

class MultilineTextEditTest : public testing::QuietLibraryTest {};

TEST_F(MultilineTextEditTest, CentringSetsTheTopMarginToHalfTheFreeHeightNeverBelowZero) {
    registerCentringSheet();
    struct Case {
        std::int32_t boxHeight;
        const char* text;
        bool taller; // the text is taller than the box
    };
    // Two texts fit their box and the last does not, so both sides of the limit at zero are
    // covered.
    const Case cases[] = {{66, "Bass", false}, {66, "Lead\nSynth", false}, {20, "one\ntwo\nthree\nfour", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QWL::Pane pane;
        pane.setSize(86, c.boxHeight);
        pane.setStyleSheet("Tests/Centring.txt");
        auto box = std::make_shared<MultilineTextEdit>();
        box->initMultilineTextEdit("Centred");
        box->setText(c.text, false);
        pane.setRootWidget(box, "box");
        // The order is left, top, right, bottom. The top of 9 is there to be overwritten, and the
        // other three must stay as they are.
        box->getContent().setMargin(2, 9, 10, 3);
        GP::Region dirty;
        pane.update(dirty);

        EXPECT_TRUE(box->centerVertically);
        const std::int32_t textHeight = box->getContent().textHeight();
        ASSERT_GT(textHeight, 0);
        // The height depends on the font, so this makes sure that each case still tests what it
        // was chosen for.
        EXPECT_EQ(textHeight > c.boxHeight, c.taller) << textHeight;
        const QWL::Margins& margin = box->getContent().getMargin();
        // A text 20 high in a box of 66 would get (66 - 20) / 2 = 23. One of 60 in a box of 20
        // would get -20, which is held to 0.
        EXPECT_EQ(margin.top, std::max(0, (c.boxHeight - textHeight) / 2));
        EXPECT_EQ(margin.left, 2);
        EXPECT_EQ(margin.right, 10);
        EXPECT_EQ(margin.bottom, 3);
        pane.setRootWidget(nullptr, "box");
    }
}

TEST_F(MultilineTextEditTest, OnlyTheWordCenterTurnsCentringOn) {
    QWL::Pane pane;
    pane.setSize(86, 66);
    pane.setStyleSheet("HW/Widgets/Page.txt");
    auto box = std::make_shared<MultilineTextEdit>();
    box->initMultilineTextEdit("MixerNameLong");
    // Set to true beforehand, so that false after the update can only come from the sheet and not
    // from the initial value.
    box->centerVertically = true;
    pane.setRootWidget(box, "box");
    GP::Region dirty;
    pane.update(dirty);
    EXPECT_FALSE(box->centerVertically);
    pane.setRootWidget(nullptr, "box");
}

TEST_F(MultilineTextEditTest, AMonochromePaneIsItsSizeWithARootBarAndReportsWhatItPainted) {
    QWLPage pane(128, 32);
    EXPECT_EQ(pane.getSize().width, 128);
    EXPECT_EQ(pane.getSize().height, 32);
    EXPECT_EQ(pane.getRootWidget().get(), &pane.rootBar());
    EXPECT_EQ(pane.rootBar().getId().view(), "root");
    EXPECT_EQ(pane.rootBar().getDirection(), QWL::kDirectionTopToBottom);

    UIA::Picture picture;
    picture.setSize(128, 32, true);
    GP::Rect rectangle{0, 0, 128, 32};
    pane.render(picture, rectangle, true);
    EXPECT_EQ(rectangle, (GP::Rect{0, 0, 128, 32}));
    // Set again because a render can write to the rectangle it is given; the idle render must not
    // shrink or empty it.
    rectangle = {0, 0, 128, 32};
    pane.render(picture, rectangle, false); // nothing changed since
    EXPECT_EQ(rectangle, (GP::Rect{0, 0, 128, 32}));
}

} // namespace
} // namespace OV::dawcontrol::hw::gui
