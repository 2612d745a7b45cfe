// The page-set menu: one item per page of the page set, "<unnamed>" for a page without a name, a refill that
// replaces the items, and a pick that selects the page.

#include "PictureTestSupport.h"

#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/QWL/Menu.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

using PictureTesting::GrooveBoxPicture;
using Ids = std::vector<std::string>;

Ids labels(const QWL::ButtonMenu& menu) {
    Ids out;
    for (const QWL::MenuItem& item : menu.getMenu()->items)
        out.push_back(item.label);
    return out;
}

TEST(PageSetMenu, ListsThePagesAndSelectsThePickedOne) {
    BrakkaMK2ModelBase model;
    auto picture = std::make_shared<GrooveBoxPicture>(model);
    auto menu = std::make_shared<QWL::ButtonMenu>();
    const uint64_t pagesBefore = model.getPageCount(0);
    ASSERT_GE(pagesBefore, 1u);
    model.addPage(0, "Drums");
    model.addPage(0, "");
    ASSERT_EQ(model.getPageCount(0), pagesBefore + 2);
    std::vector<std::string> names;
    model.getPageNames(0, names);

    fillPageSetMenu(*picture, 0, menu);
    fillPageSetMenu(*picture, 0, menu);
    const Ids shown = labels(*menu);
    ASSERT_EQ(shown.size(), names.size()) << "two fills give one item per page";
    EXPECT_EQ(shown[pagesBefore], "Drums");
    EXPECT_EQ(shown[pagesBefore + 1], "<unnamed>");

    menu->getMenu()->items[pagesBefore + 1].action();
    EXPECT_EQ(model.getSelectedPageIndex(0), pagesBefore + 1);
    menu->getMenu()->items[0].action();
    EXPECT_EQ(model.getSelectedPageIndex(0), 0u);

    std::weak_ptr<QWL::ButtonMenu> gone;
    {
        auto shortLived = std::make_shared<QWL::ButtonMenu>();
        gone = shortLived;
    }
    fillPageSetMenu(*picture, 0, gone); // a menu that no longer exists: nothing
}

} // namespace
} // namespace OV
