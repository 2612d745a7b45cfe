// The pane's style-sheet operations.

#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/Widget.h"

namespace OV::QWL {

// Switches or reloads the style sheets in the shared manager container, then marks the pane's tree
// for restyling; without a container both calls do nothing.
void Pane::setStyleSheet(const std::string& name) {
    ManagerContainer* container = ManagerContainer::instance();
    if (container == nullptr)
        return;
    container->styleSheets().setMainStyleSheet(name);
    if (m_root) {
        m_root->markStyleDirty();
        m_root->requestLayout();
    }
}

void Pane::reloadStyles() {
    ManagerContainer* container = ManagerContainer::instance();
    if (container == nullptr)
        return;
    container->styleSheets().reloadAll();
    // Pictures are loaded for this pane's scale before the tree is marked.
    container->reloadPictures(m_scale);
    if (m_root)
        m_root->markStyleDirty();
}

} // namespace OV::QWL
