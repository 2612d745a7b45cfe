#pragma once

// Hover help: the application's table of help texts by help key, and how it shows and hides them. The pane tells
// the controller of every pointer move over a hover widget; the controller looks up the nearest help key from the
// widget up and shows that entry while the pointer stays inside the widget that carries the key.

#include "OV/QWL/Geometry.h"

#include <cstdint>
#include <map>
#include <string>

namespace OV::QWL {

class Widget;

class HoverHelpController {
public:
    virtual ~HoverHelpController() = default;

    void setEntry(std::int32_t helpKey, std::string text) { m_table[helpKey] = std::move(text); }
    void removeEntry(std::int32_t helpKey) { m_table.erase(helpKey); }

    // From the hover widget up, the first widget with a help key of 0 or more decides: show when the position (pane
    // coordinates) lies in its clip rectangle and the table has the key, hide otherwise.
    void pointerMoved(Widget* hover, const Point& position);

    virtual void show(Widget* hover, const std::string& entry) = 0;
    virtual void hide() = 0;

private:
    std::map<std::int32_t, std::string> m_table;
};

} // namespace OV::QWL
