// The resource container: where resources come from, the picture and font caches, the library's start, and the
// resource manifest.

#include "OV/GP/FileStream.h"
#include "OV/GP/MemoryStorage.h"
#include "OV/GP/MemoryStream.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace OV::QWL {
namespace {

using Testing::CollectedMessages;
using Testing::LibraryScope;
using Testing::SkinFolder;
using Testing::SkinnedLibrary;
using Testing::StyledTree;

// The wording has to match the container's message byte for byte, because the tests compare whole
// messages. The path is the full one inside the skin folder, not the name that was asked for.
std::string missingMessage(const std::filesystem::path& path) {
    return "QWL::ManagerContainer::getResourceStream - can't find resource: " + path.string();
}

// ---------------------------------------------------------------------------------------------------------------
// Source

TEST(ResourceSource, OutsideDesignModeTheSkinIsNeverLookedAt) {
    // The sheet really exists in the skin, so the null stream below is due to the design mode flag
    // and not to a missing file.
    SkinFolder skin;
    skin.writeSheet("main.txt", "Label { spacing: 1; }");
    LibraryScope library(false);
    library.container().setProgramFolder(skin.program());
    CollectedMessages messages;
    EXPECT_EQ(library.container().getResourceStream("main.txt", kStyleSheetResource, true), nullptr);
    EXPECT_EQ(library.container().resourceSource(), kSourceLinked);
    EXPECT_EQ(library.container().skinSourceName(), "(linked resources)");
    // The message names the linked lookup and not a path, which shows that the request went
    // straight to the linked resources.
    EXPECT_EQ(messages.messages(),
              std::vector<std::string>{
                  "QWL::ManagerContainer::getStreamFromGPResources - can't load linked resource main.txt"});
}

// The entry called "skin" exists but is a plain file, so a check for mere existence would choose
// the wrong source. The current folder has to be free of a skin folder as well, or the outcome
// would depend on where the test is run.
TEST(ResourceSource, AFileNamedSkinIsNoSkinFolder) {
    TestSupport::ScratchFolder program;
    TestSupport::writeTextFile(program / "skin", "not a folder");
    LibraryScope library(true);
    library.container().setProgramFolder(program.path());
    // The current folder is the test's own and has no skin folder either.
    ASSERT_FALSE(std::filesystem::is_directory(std::filesystem::current_path() / "skin"));
    // The stream itself does not matter here; the request comes first so that the source is asked
    // for after a real lookup.
    library.container().getResourceStream("x", kPictureResource, false);
    EXPECT_EQ(library.container().resourceSource(), kSourceLinked);
}

// The same file is found through "/" and through "\", so sheets written with Windows separators
// work on a system where a backslash is an ordinary character in file names.
TEST(ResourceSource, SkinPathsUseEitherSeparator) {
    SkinnedLibrary library;
    library.skin().writeSheet("sub/main.txt", "Label { spacing: 1; }");
    EXPECT_NE(library.container().getResourceStream("sub/main.txt", kStyleSheetResource, true), nullptr);
    EXPECT_NE(library.container().getResourceStream("sub\\main.txt", kStyleSheetResource, true), nullptr);
    EXPECT_EQ(library.container().resourceSource(), kSourceSkin);
    EXPECT_EQ(library.container().skinSourceName(), library.skin().skin().string());
    CollectedMessages messages;
    // "sub" exists, but as a folder. It has to be answered like a missing file, with null and the
    // usual message.
    EXPECT_EQ(library.container().getResourceStream("sub", kStyleSheetResource, true), nullptr);
    EXPECT_EQ(messages.messages(),
              std::vector<std::string>{missingMessage(library.skin().skin() / "stylesheets" / "sub")});
}

TEST(ResourceSource, LinkedStyleSheetsAndFonts) {
    // No skin is set up here, so the sheet and the default font have to come from the linked
    // resources.
    LibraryScope library;
    EXPECT_NE(library.container().getResourceStream("DefaultStyles.txt", kStyleSheetResource, true), nullptr);
    // The assertion stops the test before the next line would go through a null pointer.
    ASSERT_NE(library.container().getFont(defaultFontDescription()), nullptr);
    EXPECT_NE(library.container().getFont(defaultFontDescription())->glyphSet(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Sheets through the list

TEST(StyleSheetLoading, SheetsImportsAndFailedLoads) {
    // The stream counter is the measure throughout this test: it shows which calls really read a
    // sheet and which are answered from what is already loaded.
    SkinnedLibrary library;
    library.skin().writeSheet("main.txt", "@import url(\"parts/a.txt\");\nLabel { spacing: 1; }\n");
    library.skin().writeSheet("parts/a.txt", "Label { margin: 2; }\n");
    // A parse is refused only for an encoding it cannot read.
    library.skin().writeSheet("broken.txt", std::string("\xFF\xFEL\0{\0", 6));
    StyledTree tree;
    Testing::NamedWidget* label = tree.root->add("Label", "l");
    StyleSheetList& list = library.container().styleSheets();

    // Two streams are opened, one for main.txt and one for its import. Spacing comes from the
    // first and margin from the second, so both sheets have to be in force.
    tree.pane.setStyleSheet("main.txt");
    tree.settle();
    EXPECT_EQ(label->getStyleInt("spacing", 0), 1);
    EXPECT_EQ(label->getStyleInt("margin", 0), 2);
    // An import is recorded under the name written in the @import, including its folder.
    EXPECT_EQ(list.mainSheet().imported(), (std::set<std::string>{"parts/a.txt"}));
    EXPECT_EQ(library.container().openedStreams(kStyleSheetResource), 2u);

    // The same name again reads nothing; a reload reads the sheet and its import.
    tree.pane.setStyleSheet("main.txt");
    EXPECT_EQ(library.container().openedStreams(kStyleSheetResource), 2u);
    // The changed file has no effect until the reload, which opens main.txt and parts/a.txt once
    // more: 2 + 2 = 4.
    library.skin().writeSheet("main.txt", "@import url(\"parts/a.txt\");\nLabel { spacing: 5; }\n");
    tree.pane.reloadStyles();
    tree.settle();
    EXPECT_EQ(library.container().openedStreams(kStyleSheetResource), 4u);
    EXPECT_EQ(label->getStyleInt("spacing", 0), 5);

    // A sheet whose parse is refused or that is missing leaves the rules as they were.
    CollectedMessages messages;
    // The file starts with the bytes FF FE, the byte order mark of little-endian UTF-16. It was
    // written with an explicit length of 6 because the text contains zero bytes, at which a plain
    // C string would have ended.
    tree.pane.setStyleSheet("broken.txt");
    tree.settle();
    EXPECT_EQ(label->getStyleInt("spacing", 0), 5);
    tree.pane.setStyleSheet("missing.txt");
    tree.settle();
    EXPECT_EQ(label->getStyleInt("spacing", 0), 5);
    // back() on an empty vector is undefined, so the test stops here when nothing was reported.
    // Just the last message is compared, since the refused sheet may have reported something
    // before it.
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back(), missingMessage(library.skin().skin() / "stylesheets" / "missing.txt"));
}

// An import scoped to the widgets it styles is read when the first of them is shown, its rules in the place the
// import gives them (the main sheet's rules before it win among equals, those after it lose), as if read at once.
TEST(StyleSheetLoading, ImportsWhenShownWaitForTheirWidgetAndKeepTheirPlace) {
    SkinnedLibrary library;
    // Four rules compete for a plain Label. The first rule wins among equals, so spacing is 2
    // whatever follows. Margin is 1 while panel.txt is unread and becomes 4 once it is read,
    // because its place is ahead of the last rule.
    library.skin().writeSheet("main.txt", "Label { spacing: 2; }\n"
                                          "@import url(\"panel.txt\") when-shown(#Panel, #OtherPanel);\n"
                                          "@import url(\"unshown.txt\") when-shown(#Unshown);\n"
                                          "Label { spacing: 9; margin: 1; }\n");
    library.skin().writeSheet("panel.txt", "Label { spacing: 5; margin: 4; }\nBar#Panel Label { x: 7; }\n");
    library.skin().writeSheet("unshown.txt", "Label { margin: 8; }\n");
    StyledTree tree;
    // This label is not inside a panel. It shows that a scope decides when a sheet is read, not
    // which widgets its rules apply to.
    Testing::NamedWidget* outside = tree.root->add("Label", "l");
    tree.pane.setStyleSheet("main.txt");
    tree.settle();
    // One stream: just main.txt has been opened, as no widget called Panel, OtherPanel or Unshown
    // exists yet.
    EXPECT_EQ(library.container().openedStreams(kStyleSheetResource), 1u);
    EXPECT_EQ(outside->getStyleInt("spacing", 0), 2);
    EXPECT_EQ(outside->getStyleInt("margin", 0), 1);

    // Shown: the import is read once, the tree restyles, and the rules stand where the import stands.
    Testing::NamedWidget* panel = tree.root->add("Bar", "Panel");
    Testing::NamedWidget* inside = panel->add("Label", "inner");
    tree.settle();
    EXPECT_EQ(library.container().openedStreams(kStyleSheetResource), 2u);
    EXPECT_EQ(outside->getStyleInt("spacing", 0), 2);
    EXPECT_EQ(outside->getStyleInt("margin", 0), 4);
    EXPECT_EQ(inside->getStyleInt("x", 0), 7);
    // The margin is checked on the widget as well as in its style, so the late rules must have
    // been applied to a widget that was already styled.
    EXPECT_EQ(outside->getMargin().left, 4);
    // The second name of the same scope turns up later. Its import is already read, so the count
    // stays at 2.
    tree.root->add("Bar", "OtherPanel");
    tree.settle();
    EXPECT_EQ(library.container().openedStreams(kStyleSheetResource), 2u);
    // The sheet that is still waiting remains listed as deferred, which tells it apart from one
    // that failed or was dropped.
    EXPECT_EQ(library.container().styleSheets().mainSheet().deferredImports(false),
              std::vector<std::string>{"unshown.txt"});

    // A reload reads again the imports shown so far, and only those.
    library.skin().writeSheet("panel.txt", "Label { spacing: 5; margin: 6; }\n");
    tree.pane.reloadStyles();
    tree.settle();
    EXPECT_EQ(library.container().openedStreams(kStyleSheetResource), 4u);
    EXPECT_EQ(outside->getStyleInt("margin", 0), 6);
    EXPECT_EQ(inside->getStyleInt("x", 0), 0);
}

// The same sheet read at once, for the ones above: a plain import and an import read when shown give one order.
TEST(StyleSheetLoading, ImportsWhenShownAgreeWithPlainImports) {
    SkinnedLibrary library;
    library.skin().writeSheet("panel.txt", "Label { spacing: 5; margin: 4; }\n");
    // The two rounds differ only in the text after the @import. Expected values are the same in
    // both, so a difference in rule order between the two kinds of import fails in one round,
    // which the trace names.
    for (const char* scope : {"", " when-shown(#Panel)"}) {
        SCOPED_TRACE(scope);
        library.skin().writeSheet("main.txt", std::string("Label { spacing: 2; }\n@import url(\"panel.txt\")") + scope +
                                                  ";\nLabel { spacing: 9; margin: 1; }\n");
        StyledTree tree;
        // The panel is in the tree before the sheet is set, so the scoped import is due without
        // any later change to the tree.
        Testing::NamedWidget* label = tree.root->add("Bar", "Panel")->add("Label", "l");
        tree.pane.setStyleSheet("main.txt");
        // Setting a name that is already loaded reads nothing, as shown in
        // SheetsImportsAndFailedLoads. The reload makes the second round use the rewritten
        // main.txt.
        tree.pane.reloadStyles();
        tree.settle();
        EXPECT_EQ(label->getStyleInt("spacing", 0), 2);
        EXPECT_EQ(label->getStyleInt("margin", 0), 4);
    }
}

TEST(StyleSheetLoading, ImportsWhenShownThatFailAreReported) {
    SkinnedLibrary library;
    // Two different failures: missing.txt has a valid scope but no file, while the scope of
    // bad.txt lacks the '#' before the name. The Label rule between them must survive both.
    library.skin().writeSheet("main.txt", "@import url(\"missing.txt\") when-shown(#Panel);\nLabel { margin: 1; }\n"
                                          "@import url(\"bad.txt\") when-shown(Panel);\n");
    StyledTree tree;
    // Collecting starts before the sheet is set, because one failure can show up while main.txt is
    // parsed and the other when the panel is shown.
    CollectedMessages messages;
    tree.pane.setStyleSheet("main.txt");
    Testing::NamedWidget* label = tree.root->add("Bar", "Panel")->add("Label", "l");
    tree.settle();
    EXPECT_EQ(label->getStyleInt("margin", 0), 1);
    const std::vector<std::string> said = messages.messages();
    // Messages are searched for a part of their text, so the test does not depend on what stands
    // before the line number.
    const auto says = [&said](const std::string& text) {
        return std::any_of(said.begin(), said.end(),
                           [&text](const std::string& m) { return m.find(text) != std::string::npos; });
    };
    // The bad scope is on the third line of main.txt and the missing import on the first. The
    // second message has to name the line of the @import although the file is looked for later.
    EXPECT_TRUE(says(":3 - ")) << ::testing::PrintToString(said);
    EXPECT_TRUE(says(":1 - PARSER ERROR at line 1: Failed to import stylesheet missing.txt"))
        << ::testing::PrintToString(said);
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

TEST(Pictures, MissingPicturesAreReportedAtScaleOneOnly) {
    SkinnedLibrary library;
    CollectedMessages messages;
    const UIA::PictureProperties properties;
    // A twin for a higher scale is optional, so its absence at scale 2 is silent. At scale 1 the
    // picture itself is missing and is reported.
    EXPECT_EQ(library.container().pictureAtScale("gone.png", properties, 2.0f), nullptr);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(library.container().pictureAtScale("gone.png", properties, 1.0f), nullptr);
    // Asking twice gives two messages: a failed lookup is not remembered as an answer.
    EXPECT_EQ(library.container().pictureAtScale("gone.png", properties, 1.0f), nullptr);
    const std::string expected = missingMessage(library.skin().skin() / "pictures" / "gone.png");
    EXPECT_EQ(messages.messages(), (std::vector<std::string>{expected, expected}));
}

TEST(Pictures, HighDensityTwinsWithFixedBordersDoubled) {
    SkinnedLibrary library;
    // The twin carries "@2x" before the extension and has another colour, so its pixels tell
    // whether that file was read or the small picture was enlarged.
    library.skin().writePicture("box.png", 10, 8, 0xFF0000FF);
    library.skin().writePicture("box@2x.png", 20, 16, 0xFF00FF00);
    StyledTree tree;
    Testing::NamedWidget* panel = tree.root->add("Panel", "p");
    // "fixed" sets the four borders to 3 and the later "fixed-top" changes just the top to 1. The
    // height of 8 is split into 2 frames of 4.
    ASSERT_TRUE(tree.load("Panel { image: url(\"box.png\"); animations: 2; fixed: 3; fixed-top: 1px; }"));
    const ComputedStyle& style = tree.styleOf(*panel);
    const LazyPicture* lazy = style.findPictureVariant(style.pictures());
    ASSERT_NE(lazy, nullptr);
    const std::shared_ptr<UIA::Picture> one = lazy->resolve(1.0f);
    const std::shared_ptr<UIA::Picture> two = lazy->resolve(2.0f);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->width(), 10);
    EXPECT_EQ(two->width(), 20);
    EXPECT_EQ(two->pixels()[0], 0xFF00FF00u);
    EXPECT_EQ(one->frameCount(), 2u);
    EXPECT_EQ(one->frameHeight(), 4);
    EXPECT_EQ(one->fixedFlags(), UIA::kFixedTopBottom | UIA::kFixedLeftRight);
    EXPECT_EQ((std::array{one->fixedTop(), one->fixedBottom(), one->fixedLeft()}), (std::array{1, 3, 3}));
    // Borders are given in units of scale 1, so the twin gets twice as many pixels: top 1 becomes
    // 2, bottom and right 3 become 6.
    EXPECT_EQ((std::array{two->fixedTop(), two->fixedBottom(), two->fixedRight()}), (std::array{2, 6, 6}));
    // The same name and properties come from the cache.
    UIA::PictureProperties properties;
    // These properties repeat what the sheet above produced, value by value. Any difference would
    // count as another picture, and the comparison of pointers below would fail.
    properties.setFrameCount(2);
    properties.setFixedTop(1);
    for (auto setter : {&UIA::PictureProperties::setFixedBottom, &UIA::PictureProperties::setFixedLeft,
                        &UIA::PictureProperties::setFixedRight})
        (properties.*setter)(3);
    properties.setVerticalFixed(true);
    properties.setHorizontalFixed(true);
    EXPECT_EQ(library.container().pictureAtScale("box.png", properties, 1.0f), one);
}

TEST(Pictures, ReloadReadsInPlaceAndDropsWhatNoLongerReads) {
    SkinnedLibrary library;
    library.skin().writePicture("a.png", 4, 4, 0xFF0000FF);
    library.skin().writePicture("b.png", 4, 4, 0xFF00FF00);
    const UIA::PictureProperties properties;
    // The returned pointer is kept over the reload. It stands for a widget that still holds the
    // picture and must see the new pixels without asking again.
    const std::shared_ptr<UIA::Picture> a = library.container().pictureAtScale("a.png", properties, 1.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(library.container().pictureAtScale("b.png", properties, 1.0f), nullptr);
    library.skin().writePicture("a.png", 4, 4, 0xFFFF0000);
    // The file still exists but no longer decodes, which is a different case from a deleted file.
    TestSupport::writeTextFile(library.skin().skin() / "pictures" / "b.png", "broken");
    // The reload writes the new pixels into the existing object: a goes on pointing to the same
    // picture, now with the colour from disk, and the cache still answers with it.
    library.container().reloadPictures(1.0f);
    EXPECT_EQ(a->pixels()[0], 0xFFFF0000u);
    EXPECT_EQ(library.container().pictureAtScale("a.png", properties, 1.0f), a);
    // The picture that failed is tried again at the next request instead of answering empty for good.
    library.skin().writePicture("b.png", 4, 4, 0xFF00FFFF);
    const std::shared_ptr<UIA::Picture> b = library.container().pictureAtScale("b.png", properties, 1.0f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pixels()[0], 0xFF00FFFFu);
}

TEST(Pictures, ReloadLeavesLinkedPicturesAsDecoded) {
    LibraryScope library;
    const UIA::PictureProperties properties;
    const std::shared_ptr<UIA::Picture> linked =
        library.container().pictureAtScale("midimapping/selection.png", properties, 1.0f);
    ASSERT_NE(linked, nullptr);
    // The counter is compared with its own earlier value, so the test does not depend on how many
    // pictures the library opened before.
    const std::uint64_t opened = library.container().openedStreams(kPictureResource);
    // Linked pictures cannot change on disk while the program runs, so the reload opens no stream
    // for them and the cached object stays the same.
    library.container().reloadPictures(1.0f);
    EXPECT_EQ(library.container().openedStreams(kPictureResource), opened);
    EXPECT_EQ(library.container().pictureAtScale("midimapping/selection.png", properties, 1.0f), linked);
}

TEST(Pictures, PictureSizesTheWidgetUnlessItsBordersAreFixed) {
    SkinnedLibrary library;
    library.skin().writePicture("knob.png", 12, 30, 0xFF808080);
    StyledTree tree;
    Testing::NamedWidget* knob = tree.root->add("Knob", "k");
    Testing::NamedWidget* strip = tree.root->add("Strip", "s");
    // The picture is 12 x 30. For the knob, 3 animations leave a frame of 12 x 10, and a margin of
    // 2 on each side makes 16 x 14. The strip has a single frame, so its minimum height is 30 + 2
    // + 2 = 34.
    ASSERT_TRUE(tree.load("Knob { image: url(\"knob.png\"); animations: 3; margin: 2; }"
                          "Strip { image: url(\"knob.png\"); fixed-left: 2; margin: 2; }"));
    EXPECT_EQ(knob->getSize(), (Size{16, 14}));
    // With a fixed border the picture can be stretched, so the minimum size is what gets compared
    // here and not the size.
    EXPECT_EQ(strip->getMinimumSize(), (Size{18, 34}));
}

TEST(Pictures, PngJpegAndTgaFiles) {
    SkinnedLibrary library;
    const std::filesystem::path pictures = library.skin().skin() / "pictures";
    // The TGA file is made with the library's own writer, so this part needs no outside tool and
    // is already checked when the JPEG part below is skipped.
    UIA::Picture tga;
    tga.setSize(6, 4, true);
    tga.fill(0xFF20A040);
    GP::FileStream out;
    ASSERT_TRUE(out.fileStorage()->open(pictures / "green.tga", GP::kStorageWrite));
    ASSERT_GT(tga.writeTGA(out), 0u);
    // The file has to be closed before it is read back, or written data might not have reached it
    // yet.
    out.fileStorage()->close();
    const UIA::PictureProperties properties;
    const std::shared_ptr<UIA::Picture> fromTga = library.container().pictureAtScale("green.tga", properties, 1.0f);
    ASSERT_NE(fromTga, nullptr);
    EXPECT_EQ(fromTga->pixels()[0], 0xFF20A040u);

    const std::string convert =
        "convert -size 5x3 xc:'rgb(255,0,0)' " + (pictures / "red.jpg").string() + " > /dev/null 2>&1";
    if (std::system(convert.c_str()) != 0)
        GTEST_SKIP() << "ImageMagick's convert is not available";
    const std::shared_ptr<UIA::Picture> fromJpeg = library.container().pictureAtScale("red.jpg", properties, 1.0f);
    ASSERT_NE(fromJpeg, nullptr);
    EXPECT_EQ(fromJpeg->width(), 5);
    // JPEG is lossy, so pure red may come back slightly changed. The shift by 16 takes the red
    // byte out of the ARGB pixel, and a value above 0xF0 is accepted.
    EXPECT_GT((fromJpeg->pixels()[0] >> 16) & 0xFF, 0xF0u);
}

TEST(Pictures, HostileFilesAreEmpty) {
    SkinnedLibrary library;
    library.skin().writePicture("whole.png", 8, 8, 0xFF112233);
    const std::string bytes = TestSupport::readTextFile(library.skin().skin() / "pictures" / "whole.png");
    // Half of a valid file has a correct PNG header and then ends too early, so it gets past a
    // check of the first bytes and has to fail while decoding. whole.png, made from the same
    // bytes, is the counter-check that loads.
    TestSupport::writeTextFile(library.skin().skin() / "pictures" / "cut.png", bytes.substr(0, bytes.size() / 2));
    TestSupport::writeTextFile(library.skin().skin() / "pictures" / "text.png", "not a picture at all\n");
    TestSupport::writeTextFile(library.skin().skin() / "fonts" / "text.ttf", "not a font either\n");
    const UIA::PictureProperties properties;
    EXPECT_NE(library.container().pictureAtScale("whole.png", properties, 1.0f), nullptr);
    EXPECT_EQ(library.container().pictureAtScale("cut.png", properties, 1.0f), nullptr);
    EXPECT_EQ(library.container().pictureAtScale("text.png", properties, 1.0f), nullptr);
    EXPECT_EQ(library.container().pictureAtScale("../../../../etc/passwd", properties, 1.0f), nullptr);
    // The description has no family flag, so the name means a file in the fonts folder. text.ttf
    // is found there but cannot be read as a font.
    UIA::FontDescription font{"text.ttf", 0, 12, 0, nullptr};
    EXPECT_EQ(library.container().getFont(font), nullptr);
    font.name = "missing.ttf";
    // Collecting starts after the earlier failures, so the list must hold exactly the message for
    // missing.ttf.
    CollectedMessages messages;
    EXPECT_EQ(library.container().getFont(font), nullptr);
    EXPECT_EQ(messages.messages(),
              std::vector<std::string>{missingMessage(library.skin().skin() / "fonts" / "missing.ttf")});
}

TEST(Fonts, SkinFontFilesAreSharedPerDescription) {
    SkinnedLibrary library;
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               library.skin().skin() / "fonts" / "Sans.ttf");
    // Style flags of 0 make the name a font file and not a family. Equal descriptions share one
    // font: the second request returns the same pointer and the file is opened once.
    const UIA::FontDescription description{"Sans.ttf", 0, 14, 0, nullptr};
    UIA::Font* font = library.container().getFont(description);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->textWidth("Sans"), 0);
    EXPECT_EQ(library.container().getFont(description), font);
    EXPECT_EQ(library.container().openedStreams(kFontResource), 1u);
}

TEST(Fonts, FamilyFontsComeFromTheSystemAndStayApartByWeight) {
    LibraryScope library;
    StyledTree tree;
    Testing::NamedWidget* label = tree.root->add("Label", "l");
    ASSERT_TRUE(tree.load("Label { font-family: DejaVu; font-size: 20; }"));
    // Name, size and flags match what the sheet above asks for, which is why the label must end up
    // with the very same font object as this request.
    const UIA::FontDescription regular{"DejaVu", 0, 20, kFontStyleFamily, nullptr};
    UIA::FontDescription bold = regular;
    // Only the weight differs from the regular description. If the cache ignored the flags, both
    // requests would return one font.
    bold.styleFlags |= UIA::kFontStyleBold;
    UIA::Font* regularFont = library.container().getFont(regular);
    UIA::Font* boldFont = library.container().getFont(bold);
    if (regularFont == nullptr || boldFont == nullptr)
        GTEST_SKIP() << "no installed font answers the family DejaVu";
    EXPECT_EQ(label->getFont(), regularFont);
    EXPECT_NE(regularFont, boldFont);
    // Different pointers alone could still hold the same glyphs. The greater width shows that a
    // bold face was really chosen.
    EXPECT_GT(boldFont->textWidth("Wide words"), regularFont->textWidth("Wide words"));
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

TEST(Lifecycle, InitialiseAndShutDown) {
    // There must be no container before the scope opens, so a test that left the library running
    // would be noticed here. The inner block ends the scope, and the checks after it see the
    // library shut down.
    EXPECT_EQ(ManagerContainer::instance(), nullptr);
    {
        LibraryScope library;
        EXPECT_TRUE(isWidgetLibraryInitialised());
        EXPECT_EQ(library.container().styleSheets().mainSheetName(), "");
    }
    EXPECT_EQ(ManagerContainer::instance(), nullptr);
    EXPECT_FALSE(isWidgetLibraryInitialised());
}

TEST(Lifecycle, SecondInitialisationEndsTheProcess) {
    // The statement runs in a child process, so the exit does not end the test program. If the
    // second Init_QWL returned, _Exit(0) would end the child with code 0 and the test would fail,
    // since code 1 is expected. The empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            Init_QWL();
            Init_QWL();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
} // namespace OV::QWL
