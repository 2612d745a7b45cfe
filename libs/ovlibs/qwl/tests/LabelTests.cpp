// Labels: the one-text label and the word-wrapping multi-line text and label.

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Label.h"
#include "OV/UIA/Font.h"
#include "StyleTestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OV::QWL {
namespace {

TEST(LabelTests, BuilderFitsTheTextAlongOrAcrossOnceStyled) {
    Testing::LibraryScope library;
    Testing::Tree tree({300, 200});
    auto along = std::make_shared<Label>();
    auto across = std::make_shared<Label>(1);
    for (Label* label : {along.get(), across.get()}) {
        label->autoSize = true;
        label->initLabel("Wide label text", nullptr);
        EXPECT_EQ(label->getSize(), (Size{18, 18})) << "the style name sets the size until the style is applied";
        EXPECT_EQ(label->getText(), "Wide label text");
    }
    tree.root->addChild(along, "along");
    tree.root->addChild(across, "across");
    tree.settle();

    UIA::Font& font = *along->getFont();
    font.setScale(1.0f);
    const Size fitted{font.textWidth("Wide label text"), font.lineHeight()};
    EXPECT_EQ(along->getSize(), fitted);
    EXPECT_EQ(across->getSize(), (Size{fitted.height, fitted.width}));
    EXPECT_EQ(along->getTypeName().view(), "Label");
    EXPECT_EQ(across->verticalText, 1);
}

} // namespace
} // namespace OV::QWL
