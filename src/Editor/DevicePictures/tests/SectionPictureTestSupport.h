#pragma once

// What the section pictures' tests share: a family's model and picture shown on the headless pane under its panel id
// with its family's sheet, and the views of the picture the tests read (its main panel's buttons, the page menu,
// boxes in main-panel coordinates, points on the strip, the buttons shown).

#include "PictureTestSupport.h"

#include "OV/DevicePictures/SectionStripPicture.h"
#include "OV/Editor/Model.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::PictureTesting {

template <class Family> class SectionPictureTest : public ::testing::TestWithParam<Family> {
protected:
    // Shows the picture that makePicture builds over the model it makes, with the family's sheet.
    template <class MakePicture> void show(MakePicture makePicture, QWL::Size paneSize) {
        const Family& family = this->GetParam();
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"" + family.sheet + "\");\n"));
        makePicture(model, picture);
        mainPanelSizeBeforeLayout = picture->getMainPanel()->getSize();
        stage.emplace(picture, paneSize, family.panelId);
        stage->settle();
    }
    ~SectionPictureTest() override {
        stage.reset();
        picture.reset();
    }

    QWL::Bar& mainPanel() const { return *picture->getMainPanel(); }
    std::vector<std::shared_ptr<AssignableWidgetBase>> buttons() const {
        std::vector<std::shared_ptr<AssignableWidgetBase>> all;
        for (const auto& child : mainPanel().getChildren())
            if (auto button = std::dynamic_pointer_cast<AssignableWidgetBase>(child))
                all.push_back(std::move(button));
        return all;
    }
    AssignableWidgetBase& button(const std::string& name) const {
        for (const auto& b : buttons())
            if (b->controlName == name)
                return *b;
        throw std::out_of_range(name);
    }
    QWL::Widget& menu() const { return *picture->pageWidgetMap.at(0).at(0); }
    // The widget's rectangle in main-panel coordinates.
    QWL::Rect inPanel(const QWL::Rect& r) const {
        const QWL::Rect panel = mainPanel().getAbsoluteRect();
        return {r.left - panel.left, r.top - panel.top, r.right - panel.left, r.bottom - panel.top};
    }
    QWL::Point stripAt(std::int32_t sixths) const {
        const QWL::Rect r = picture->getNavigationWidget()->getAbsoluteRect();
        return {r.left + (r.right - r.left) * sixths / 6, (r.top + r.bottom) / 2};
    }
    // The names of the buttons shown, sorted; a section switch leaves each one visible exactly when it is enabled.
    std::set<std::string> shownButtons(bool bySwitch = true) const {
        std::set<std::string> shown;
        for (const auto& b : buttons()) {
            if (bySwitch) {
                EXPECT_EQ(b->isVisible(), (b->getFlags() & QWL::kWidgetEnabled) != 0) << b->controlName;
            }
            if (b->isVisible())
                shown.insert(b->controlName);
        }
        return shown;
    }
    static std::string property(const QWL::Widget& widget, GP::InternedString key) {
        const std::string* value = widget.findProperty(key);
        return value == nullptr ? "(none)" : *value;
    }

    QWL::Testing::LibraryScope library;
    std::unique_ptr<Model> model;
    std::shared_ptr<SectionStripPicture> picture;
    QWL::Size mainPanelSizeBeforeLayout;
    std::optional<Stage> stage;
};

} // namespace OV::PictureTesting
