#pragma once

// The panel of one page set in the "Pages" tab: a header ("PagesHeader") with the page set's heading
// ("PagesHeading") and its on/off switch ("EnablePagesButton"), the page list ("PageList"), and a row
// ("PageButtons") with the page "Edit" menu ("PageEditMenu") and an option label and menu named after the option
// ("ShiftModeLabel", "ShiftModeMenu" for the option "ShiftMode"). The property "pageSet" ("PS0" to "PS3") lets the
// style sheets tell the four panels apart.
//
// The panel sizes its own height to its visible parts after each layout and emits sizeChanged when the height
// changed. Its content comes from its owner (IListSupport), which outlives it. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {
class ButtonMenu;
class Label;
class Switcher;
} // namespace OV::QWL

namespace OV {

class IListSupport;
class PageList;

class SimplePagePanel : public QWL::Bar {
public:
    SimplePagePanel(IListSupport* owner, const std::string& optionName, const std::string& optionText,
                    std::uint32_t pageSet);
    ~SimplePagePanel() override;

    void afterLayout() override;
    // The owner re-reads the page set, then the panel lays out again.
    virtual void refresh();

    std::uint32_t getPageSet() const { return m_pageSet; }
    const std::shared_ptr<PageList>& pageList() const { return m_pageList; }
    const std::shared_ptr<QWL::Bar>& header() const { return m_header; }
    const std::shared_ptr<QWL::Label>& heading() const { return m_heading; }
    const std::shared_ptr<QWL::Bar>& pageButtons() const { return m_pageButtons; }
    const std::shared_ptr<QWL::ButtonMenu>& pageEditMenu() const { return m_pageEditMenu; }
    const std::shared_ptr<QWL::Label>& optionLabel() const { return m_optionLabel; }
    const std::shared_ptr<QWL::ButtonMenu>& optionMenu() const { return m_optionMenu; }
    const std::shared_ptr<QWL::Switcher>& enableSwitch() const { return m_enableSwitch; }

    GP::Signal<void()> sizeChanged;

private:
    IListSupport* m_owner;
    std::uint32_t m_pageSet;
    std::shared_ptr<PageList> m_pageList;
    std::shared_ptr<QWL::Bar> m_header;
    std::shared_ptr<QWL::Label> m_heading;
    std::shared_ptr<QWL::Bar> m_pageButtons;
    std::shared_ptr<QWL::ButtonMenu> m_pageEditMenu;
    std::shared_ptr<QWL::Label> m_optionLabel;
    std::shared_ptr<QWL::ButtonMenu> m_optionMenu;
    std::shared_ptr<QWL::Switcher> m_enableSwitch;
};

} // namespace OV
