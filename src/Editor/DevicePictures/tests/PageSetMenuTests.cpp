// The page-set menu: one item per page of the page set, "<unnamed>" for a page without a name, a refill that
// replaces the items, and a pick that selects the page.

#include "PictureTestSupport.h"

#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/BrakkaModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace OV {
namespace {

using PictureTesting::GrooveBoxPicture;
using Ids = std::vector<std::string>;

class RecordingMenu : public PageSetMenuItems {
public:
    void removeAllItems() override { items.clear(); }
    void addItem(const std::string& label, std::function<void()> action) override {
        items.emplace_back(label, std::move(action));
    }
    Ids labels() const {
        Ids out;
        for (const auto& item : items)
            out.push_back(item.first);
        return out;
    }
    std::vector<std::pair<std::string, std::function<void()>>> items;
};

TEST(PageSetMenu, ListsThePagesAndSelectsThePickedOne) {
    BrakkaMK2ModelBase model;
    auto picture = std::make_shared<GrooveBoxPicture>(model);
    auto menu = std::make_shared<RecordingMenu>();
    const uint64_t pagesBefore = model.getPageCount(0);
    ASSERT_GE(pagesBefore, 1u);
    model.addPage(0, "Drums");
    model.addPage(0, "");
    ASSERT_EQ(model.getPageCount(0), pagesBefore + 2);
    std::vector<std::string> names;
    model.getPageNames(0, names);

    fillPageSetMenu(*picture, 0, menu);
    fillPageSetMenu(*picture, 0, menu);
    ASSERT_EQ(menu->items.size(), names.size()) << "two fills give one item per page";
    EXPECT_EQ(menu->labels()[pagesBefore], "Drums");
    EXPECT_EQ(menu->labels()[pagesBefore + 1], "<unnamed>");

    menu->items[pagesBefore + 1].second();
    EXPECT_EQ(model.getSelectedPageIndex(0), pagesBefore + 1);
    menu->items[0].second();
    EXPECT_EQ(model.getSelectedPageIndex(0), 0u);

    std::weak_ptr<PageSetMenuItems> gone;
    {
        auto shortLived = std::make_shared<RecordingMenu>();
        gone = shortLived;
    }
    fillPageSetMenu(*picture, 0, gone); // a menu that no longer exists: nothing
}

} // namespace
} // namespace OV
