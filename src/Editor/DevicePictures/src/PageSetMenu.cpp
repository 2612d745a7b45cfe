/*
 * Refills a button's menu with the page names of one page set, so that choosing an item selects
 * that page in the model.
 */
#include "OV/DevicePictures/PageSetMenu.h"

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Menu.h"

#include <string>
#include <vector>

namespace OV {

void fillPageSetMenu(ControllerWidget& picture, std::uint32_t pageSet, const std::weak_ptr<QWL::ButtonMenu>& menu) {
    const std::shared_ptr<QWL::ButtonMenu> button = menu.lock();
    if (button == nullptr)
        return;
    QWL::MenuBar& items = *button->getMenu();
    items.items.clear();
    // The menu items keep this raw pointer and use it when chosen, so the model has to outlive
    // them.
    Model* model = &picture.getModel();
    std::vector<std::string> names;
    model->getPageNames(pageSet, names);
    for (std::size_t index = 0; index < names.size(); ++index)
        items.addItem(names[index].empty() ? std::string("<unnamed>") : names[index],
                      [model, pageSet, index] { model->selectPage(pageSet, index); });
}

} // namespace OV
