// A small tree painted at scales 1 and 2 and compared with pictures checked in beside the tests. Set
// OV_UPDATE_GOLDEN=1 to write the pictures anew (then look at each before committing it).

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/UIA/Picture.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::clippedPaint;
using Testing::TestWidget;

constexpr std::uint32_t kSentinel = 0xFFFF00FF;

// Uncompressed 32-bit TGA, top row first.
void writeTga(const std::string& path, const UIA::Picture& picture) {
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = static_cast<std::uint8_t>(picture.width());
    bytes[13] = static_cast<std::uint8_t>(picture.width() >> 8);
    bytes[14] = static_cast<std::uint8_t>(picture.height());
    bytes[15] = static_cast<std::uint8_t>(picture.height() >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // top-left origin, 8 alpha bits
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(picture.pixels());
    bytes.insert(bytes.end(), pixels, pixels + std::size_t(picture.width()) * std::size_t(picture.height()) * 4);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Width, height and pixels of a file written by writeTga; empty when it cannot be read.
struct Golden {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

Golden readTga(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Golden golden;
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32 || bytes[17] != 0x28)
        return golden;
    golden.width = bytes[12] | (bytes[13] << 8);
    golden.height = bytes[14] | (bytes[15] << 8);
    const std::size_t count = std::size_t(golden.width) * std::size_t(golden.height);
    if (bytes.size() != 18 + count * 4)
        return {};
    golden.pixels.resize(count);
    std::memcpy(golden.pixels.data(), bytes.data() + 18, count * 4);
    return golden;
}

std::vector<std::uint32_t> allPixels(const UIA::Picture& picture) {
    return {picture.pixels(), picture.pixels() + std::size_t(picture.width()) * std::size_t(picture.height())};
}

std::function<void(TestWidget&, PaintContext&)> filled(std::uint32_t colour) {
    return clippedPaint([colour](TestWidget& w, PaintContext& c) {
        if (c.phase == kPaintBackground)
            c.canvas->fillRect({0, 0, w.getSize().width, w.getSize().height}, colour);
        else
            c.canvas->drawRect({0, 0, w.getSize().width, w.getSize().height}, 0xFFFFFFFF);
    });
}

// The tree: a panel with an outline painted after its two overlapping children, a diagonal line, and a
// semi-transparent popup that reaches past its anchor and the panel.
struct GoldenTree {
    GoldenTree() {
        pane.setSize(48, 32);
        root = TestWidget::make({48, 32});
        root->setPaintFunction(filled(0xFF404040));
        pane.setRootWidget(root, "root");

        panel = add(*root, {4, 4}, {28, 20}, 0xFF3060C0);
        panel->setMargin(2, 2, 2, 2);
        panel->setPhases(true, true);
        a = add(*panel, {0, 0}, {10, 8}, 0xFFD02020);
        a->setZIndex(1);
        b = add(*panel, {6, 4}, {10, 8}, 0xFF20B040);
        auto line = add(*root, {34, 4}, {10, 20}, 0);
        line->setPaintFunction(clippedPaint([](TestWidget&, PaintContext& c) {
            c.canvas->drawLine({0, 0}, {9, 19}, 0xFFF0E040);
        }));
        popup = add(*b, {8, 6}, {20, 12}, 0xC0FF8000);
        popup->setPopupLayer(true);
    }

    std::shared_ptr<TestWidget> add(Widget& parent, Point position, Size size, std::uint32_t colour) {
        auto child = TestWidget::make(size);
        parent.addChild(child, "w");
        child->setPosition(position);
        child->setPaintFunction(filled(colour));
        return child;
    }

    // One host tick: update, then paint what was collected.
    void tick(Canvas& canvas) {
        GP::Region dirty;
        pane.update(dirty);
        pane.paint(canvas, dirty, kPaintAllLayers);
    }

    Pane pane;
    std::shared_ptr<TestWidget> root, panel, a, b, popup;
};

class GoldenPictures : public ::testing::TestWithParam<float> {};

TEST_P(GoldenPictures, SmallTreeRepaintsOnlyWhatChanged) {
    const float scale = GetParam();
    const std::string file = std::string(OV_TEST_DATA_DIR) + "/golden/tree-" + std::to_string(int(scale)) + "x.tga";
    GoldenTree tree;
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({48, 32});
    tree.tick(canvas);
    const std::vector<std::uint32_t> first = allPixels(canvas.getPicture());

    // A mark outside what the change makes dirty must survive the next tick.
    UIA::Picture& picture = canvas.getPicture();
    const std::int32_t s = std::int32_t(scale);
    picture.fillRect(44 * s, 27 * s, 2 * s, 2 * s, kSentinel);
    tree.a->setPaintFunction(filled(0xFF20C0C0));
    tree.tick(canvas);
    EXPECT_EQ(picture.pixels()[std::size_t(27 * s) * std::size_t(picture.width()) + std::size_t(44 * s)], kSentinel);
    EXPECT_NE(allPixels(picture), first);

    if (std::getenv("OV_UPDATE_GOLDEN") != nullptr) {
        writeTga(file, picture);
        GTEST_SKIP() << "wrote " << file;
    }
    const Golden golden = readTga(file);
    ASSERT_EQ(golden.width, picture.width()) << file;
    ASSERT_EQ(golden.height, picture.height()) << file;
    EXPECT_TRUE(golden.pixels == allPixels(picture)) << "differs from " << file;

    // A whole repaint of the changed tree gives the same picture, less the mark.
    BackgroundDrawingCanvas fresh;
    fresh.setScale(scale);
    fresh.resize({48, 32});
    GP::Region whole;
    tree.pane.paint(fresh, whole, kPaintAllLayers);
    fresh.getPicture().fillRect(44 * s, 27 * s, 2 * s, 2 * s, kSentinel);
    EXPECT_TRUE(allPixels(fresh.getPicture()) == allPixels(picture));
}

INSTANTIATE_TEST_SUITE_P(Scales, GoldenPictures, ::testing::Values(1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Scale" + std::to_string(int(info.param));
                         });

} // namespace
} // namespace OV::QWL
