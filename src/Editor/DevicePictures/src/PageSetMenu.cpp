#include "OV/DevicePictures/PageSetMenu.h"

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/Model.h"

#include <vector>

namespace OV {

void fillPageSetMenu(ControllerWidget& picture, std::uint32_t pageSet, const std::weak_ptr<PageSetMenuItems>& menu) {
    const std::shared_ptr<PageSetMenuItems> items = menu.lock();
    if (items == nullptr)
        return;
    items->removeAllItems();
    Model* model = &picture.getModel();
    std::vector<std::string> names;
    model->getPageNames(pageSet, names);
    for (std::size_t index = 0; index < names.size(); ++index)
        items->addItem(names[index].empty() ? std::string("<unnamed>") : names[index],
                       [model, pageSet, index] { model->selectPage(pageSet, index); });
}

} // namespace OV
