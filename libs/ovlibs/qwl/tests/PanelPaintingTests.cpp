// Panels painted from their style: golden pictures at scales 1 and 2, and the dirty-piece rules of the paint
// context. Set OV_UPDATE_GOLDEN=1 to write the pictures anew (then look at each before committing it).

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::QWL {
namespace {

using Testing::SkinnedLibrary;
using Testing::StyledTree;

// A panel with a text and an optional selection box, painted by its drawer.
class TextPanel : public WidgetTemplate<TextPanel> {
public:
    GP::InternedString getTypeName() const override {
        static const GP::InternedString name = GP::InternedString::fromString("TextPanel");
        return name;
    }
    static std::shared_ptr<TextPanel> make(const char* style, std::string text, bool selectionBox = false) {
        auto panel = std::make_shared<TextPanel>();
        panel->m_text = std::move(text);
        panel->setPaintFunction([selectionBox](TextPanel& w, PaintContext& c) {
            w.drawer.paintPanel(w, c);
            if (selectionBox)
                w.drawer.paintBox(w, innerRectOf(w), 1, c);
            if (!w.m_text.empty())
                w.drawer.paintText(w, w.m_text, c, false);
        });
        panel->initStyleName(style);
        return panel;
    }

    PanelDrawer drawer;

private:
    std::string m_text;
};

// A 1 x 1 mask frame per dye frame: frame 0 clear, frame 1 a diagonal.
void writeMask(const Testing::SkinFolder& skin, const std::string& name, std::int32_t cell) {
    UIA::Picture mask;
    mask.setSize(cell, cell * 2, true);
    mask.fill(0);
    for (std::int32_t i = 0; i < cell; ++i)
        mask.fillRect(i, cell + i, 1, 1, 0xFFFFFFFF);
    UIA::writePNGFile(mask, skin.skin() / "pictures" / name);
}

constexpr const char* kSheet =
    "Root { background-color: rgb(40, 40, 48); palette2-color0: rgb(200, 60, 200); }\n"
    "TextPanel { foreground-color: rgb(255, 255, 255); horizontal-alignment: center; }\n"
    "TextPanel.hover { background-color: rgb(40, 90, 160); background-border-color: rgb(250, 250, 250); }\n"
    "TextPanel.hover:selected { background-color: rgb(200, 120, 40); }\n"
    "TextPanel.edge { foreground-border-color: rgb(0, 255, 0); selection-background-color: rgb(0, 80, 0);"
    " margin: 2; }\n"
    "TextPanel.clear { background-color: rgba(255, 0, 0, 0); background-border-color: rgba(0, 0, 255, 0);"
    " foreground-color: no; }\n"
    "TextPanel.palette { background-color: rgb(10, 10, 10); background-color-palette: 2; }\n"
    "TextPanel.picture { margin: 4; image: url(\"bar.png\"); fixed: 0; relative-left: 1; relative-top: 1;"
    " width: 20; height: 10; background-color: rgb(90, 90, 90); }\n"
    "TextPanel.dyed { background-color: rgb(30, 30, 30); dye-mask: url(\"mask.png\"); dye-mask-animations: 2;"
    " dye-mask-animation-index: 1; dye-color: rgb(255, 220, 0); picture-includes-margin: true; margin: 3; }\n";

// The scene: a hovered-style panel with text (selected), frames by phase, an invisible colour, a palette colour,
// a displaced picture in the margins and a dye through the second frame of a mask.
struct Scene {
    explicit Scene(const Testing::SkinFolder& skin) {
        skin.writePicture("bar.png", 12, 2, 0xFFE0E0E0, 0xFF0000FF);
        skin.writePicture("bar@2x.png", 24, 4, 0xFFE0E0E0, 0xFFFF0000);
        writeMask(skin, "mask.png", 8);
        tree.root->initPanel(nullptr);
        tree.root->setSize({60, 34});
        place(TextPanel::make("hover", "Ab", false), {2, 2}, {30, 14})->setSelected(true);
        place(TextPanel::make("edge", "", true), {34, 2}, {12, 10});
        place(TextPanel::make("clear", "x"), {48, 2}, {10, 10});
        place(TextPanel::make("palette", ""), {2, 18}, {10, 10});
        place(TextPanel::make("picture", ""), {14, 18}, {20, 10});
        place(TextPanel::make("dyed", ""), {36, 18}, {14, 14});
        tree.load(kSheet);
    }
    TextPanel* place(std::shared_ptr<TextPanel> panel, Point position, Size size) {
        panel->setMinimumSize({0, 0});
        panel->setSize(size);
        panel->setPosition(position);
        panel->setFreePosition(true);
        tree.root->addChild(panel, "p");
        return panel.get();
    }
    void paint(BackgroundDrawingCanvas& canvas) {
        GP::Region dirty;
        tree.pane.update(dirty);
        GP::Region whole;
        tree.pane.paint(canvas, whole, kPaintAllLayers);
    }

    StyledTree tree{{60, 34}};
};

class PanelGolden : public ::testing::TestWithParam<float> {};

TEST_P(PanelGolden, SceneMatchesItsPicture) {
    const float scale = GetParam();
    SkinnedLibrary library;
    Scene scene(library.skin());
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({60, 34});
    canvas.fill(0xFF000000);
    scene.paint(canvas);
    Testing::expectGoldenPng(canvas.getPicture(), "panels-" + std::to_string(int(scale)) + "x.png");
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelGolden, ::testing::Values(1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Scale" + std::to_string(int(info.param));
                         });

// ---------------------------------------------------------------------------------------------------------------
// Dirty pieces

class DirtyPieces : public ::testing::Test {
protected:
    DirtyPieces() {
        canvas.setScale(1.0f);
        canvas.resize({20, 4});
        canvas.fill(0xFF000000);
        GP::Region::unite(dirty, GP::Region(Rect{0, 0, 8, 4}), GP::Region(Rect{12, 0, 20, 4}));
        context.init(canvas, dirty, clip);
    }
    std::uint32_t pixel(std::int32_t x, std::int32_t y) { return canvas.getPicture().pixels()[y * 20 + x]; }

    BackgroundDrawingCanvas canvas;
    GP::Region dirty;
    Rect clip{0, 0, 20, 4};
    PaintContext context;
};

TEST_F(DirtyPieces, EachPieceIsDrawnOnceAndGapsStayUntouched) {
    std::vector<Rect> pieces;
    context.dirtyPieces({4, 1, 16, 3}, [&](const Rect& piece) { pieces.push_back(piece); });
    EXPECT_EQ(pieces, (std::vector<Rect>{{4, 1, 8, 3}, {12, 1, 16, 3}}));
    // A half-transparent fill over both pieces is blended once per pixel.
    context.fillAndFrame({4, 0, 16, 2}, 0x80FFFFFF, 0);
    EXPECT_EQ(pixel(5, 0), pixel(13, 0));
    EXPECT_EQ(pixel(9, 0), 0xFF000000u);
    // A line across the gap is drawn only inside the dirty rectangles.
    context.drawHorizontalLine({0, 3}, 20, 0xFF00FF00);
    EXPECT_EQ(pixel(0, 3), 0xFF00FF00u);
    EXPECT_EQ(pixel(10, 3), 0xFF000000u);
    EXPECT_EQ(pixel(19, 3), 0xFF00FF00u);
    context.plotPixel({9, 2}, 0xFFFFFFFF);
    context.plotPixel({7, 2}, 0xFFFFFFFF);
    EXPECT_EQ(pixel(9, 2), 0xFF000000u);
    EXPECT_EQ(pixel(7, 2), 0xFFFFFFFFu);
}

TEST(PanelText, NoForegroundColourDrawsNoTextEvenWithATransformer) {
    Testing::LibraryScope library;
    StyledTree tree;
    auto panel = TextPanel::make("quiet", "text");
    tree.root->addChild(panel, "p");
    tree.load("TextPanel { foreground-color: rgba(0, 0, 0, 0); }");
    int calls = 0;
    panel->drawer.textTransformer = [&calls](std::string_view text, UIA::Font&, std::int32_t) {
        ++calls;
        return std::string(text);
    };
    BackgroundDrawingCanvas canvas;
    canvas.resize({60, 40});
    GP::Region whole;
    tree.pane.paint(canvas, whole, kPaintAllLayers);
    EXPECT_EQ(calls, 0);
    tree.load("TextPanel { foreground-color: rgb(1, 1, 1); }");
    tree.pane.paint(canvas, whole, kPaintAllLayers);
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// The style a widget keeps for painting

// A default-painted panel of 8 x 8 filling a tree of the same size.
struct PaintedTile {
    PaintedTile() {
        tile = tree.root->add("Tile", "tile");
        tile->initPanel(nullptr);
        tile->setMinimumSize({0, 0});
        tile->setSize({8, 8});
        tile->setFreePosition(true);
        canvas.resize({8, 8});
    }
    // The tile's centre pixel after a paint of the whole tree over black.
    std::uint32_t paintedCentre() {
        tree.settle();
        canvas.fill(0xFF000000);
        GP::Region whole;
        tree.pane.paint(canvas, whole, kPaintAllLayers);
        return canvas.getPicture().pixels()[4 * 8 + 4];
    }

    StyledTree tree{{8, 8}};
    Testing::NamedWidget* tile = nullptr;
    BackgroundDrawingCanvas canvas;
};

TEST(PanelStyle, ASheetReloadOrARestyleBetweenTwoPaintsPaintsWithTheNewStyle) {
    SkinnedLibrary library;
    library.skin().writePicture("red.png", 4, 4, 0xFFFF0000);
    library.skin().writePicture("blue.png", 4, 4, 0xFF0000FF);
    PaintedTile scene;
    scene.tree.load("Tile { background-color: rgb(0, 255, 0); }");
    EXPECT_EQ(scene.paintedCentre(), 0xFF00FF00u);
    scene.tree.load("Tile { background-color: rgb(0, 0, 255); }");
    EXPECT_EQ(scene.paintedCentre(), 0xFF0000FFu);
    // The picture painted last is kept for the next paint; a restyle to another picture paints the new one.
    scene.tree.load("Tile { image: url(\"red.png\"); margin: 2; fixed: 0; width: 8; height: 8; }");
    EXPECT_EQ(scene.paintedCentre(), 0xFFFF0000u);
    scene.tree.load("Tile { image: url(\"blue.png\"); margin: 2; fixed: 0; width: 8; height: 8; }");
    EXPECT_EQ(scene.paintedCentre(), 0xFF0000FFu);
    // A property a rule reads restyles the widget alone, through the same kept style.
    scene.tree.load("Tile { background-color: rgb(0, 255, 0); } Tile[mode=on] { background-color: rgb(255, 0, 0); }");
    EXPECT_EQ(scene.paintedCentre(), 0xFF00FF00u);
    scene.tile->setProperty(GP::InternedString::fromString("mode"), "on");
    EXPECT_EQ(scene.paintedCentre(), 0xFFFF0000u);
}

TEST(PanelStyle, ALibraryStartedAgainUnderALivingWidgetPaintsItWithTheNewLibrarysStyle) {
    std::optional<Testing::LibraryScope> library(std::in_place);
    PaintedTile scene;
    scene.tree.load("Tile { background-color: rgb(0, 255, 0); }");
    EXPECT_EQ(scene.paintedCentre(), 0xFF00FF00u);
    // The old library's styles are freed with it: the widget must not keep painting from one of them.
    library.reset();
    library.emplace();
    StyleSheetList& list = library->container().styleSheets();
    EXPECT_EQ(list.findComputedStyle(scene.tile), nullptr);
    scene.tree.load("Tile { background-color: rgb(255, 0, 0); }");
    EXPECT_EQ(scene.paintedCentre(), 0xFFFF0000u);
    EXPECT_EQ(&list.computedStyleFor(*scene.tile), list.findComputedStyle(scene.tile));
}

} // namespace
} // namespace OV::QWL
