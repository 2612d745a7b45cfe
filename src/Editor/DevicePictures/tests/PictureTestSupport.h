#pragma once

// What the picture tests share: a section picture and a groove-box picture over real family models, a pane that
// holds a picture and takes scripted pointer events, and the ids of a model's selection.

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/GrooveBoxPictures.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/DevicePictures/SectionPictures.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace OV::PictureTesting {

// A multi-section picture with page widgets, as the section devices' pictures are built.
class SectionPicture : public IGuiMultipleSectionSupport, public IGuiPageSupport {
public:
    explicit SectionPicture(Model& model) : m_model(model) { initBar(QWL::kDirectionTopToBottom, nullptr); }

    Model& getModel() override { return m_model; }
    ISectionSelector* getSectionSelector() override { return selector; }
    void setSectionProperty() override { ++sectionPropertyUpdates; }

    void updateLabels(std::int32_t group) override { updateGroupLabels(*this, group); }
    void setPageName(std::uint32_t, const std::string&) override {}
    void setPageWidgetVisible(std::uint32_t, bool) override {}
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override {
        return pageWidgetOfModelSection(*this, pageSet);
    }
    void setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet, std::uint32_t section,
                       bool active) override {
        storePageWidget(*this, std::move(widget), pageSet, section, active);
    }

    ISectionSelector* selector = nullptr;
    int sectionPropertyUpdates = 0;

private:
    Model& m_model;
};

// A picture of the groove boxes' kind: frames its selection, shows no "all labels" choice.
class GrooveBoxPicture : public ControllerWidget {
public:
    explicit GrooveBoxPicture(Model& model) : m_model(model) { initBar(QWL::kDirectionTopToBottom, nullptr); }
    Model& getModel() override { return m_model; }

private:
    Model& m_model;
};

// A pane that shows one picture (its root) and takes pointer events at pane coordinates.
class Stage {
public:
    explicit Stage(std::shared_ptr<QWL::Widget> root, QWL::Size size = {200, 120}, const std::string& id = "picture") {
        pane.setSize(size.width, size.height);
        pane.setRootWidget(std::move(root), id);
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    void press(QWL::Point at, std::uint32_t modifiers = 0, std::int32_t kind = UIA::kMousePress) {
        move(at);
        UIA::MouseEventData data{at.x, at.y, modifiers, 1, kind};
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void release(QWL::Point at, std::uint32_t modifiers = 0) {
        UIA::MouseEventData data{at.x, at.y, modifiers, 1, UIA::kMouseRelease};
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void click(QWL::Point at, std::uint32_t modifiers = 0) {
        press(at, modifiers);
        release(at);
    }
    void doubleClick(QWL::Point at) {
        click(at);
        press(at, 0, UIA::kMouseDoubleClick);
        release(at);
    }
    void move(QWL::Point at) {
        UIA::MouseEventData data{at.x, at.y, 0, 0, 0};
        pane.onEvent(UIA::kPointerMoveEventCode, &data);
    }
    // A move with the button held (the pane has captured the pointer).
    void dragTo(QWL::Point at, std::uint32_t modifiers = 0) {
        UIA::MouseEventData data{at.x, at.y, modifiers, 0, 0};
        pane.onEvent(UIA::kPointerCapturedMoveEventCode, &data);
    }
    // A press, one move with the button held and the release, the keys held throughout.
    void drag(QWL::Point from, QWL::Point to, std::uint32_t modifiers = 0) {
        press(from, modifiers);
        dragTo(to, modifiers);
        release(to, modifiers);
    }

    bool key(std::uint32_t code) {
        UIA::KeyDownEventData data{code};
        return pane.onEvent(UIA::kKeyDownEventCode, &data);
    }
    bool type(const std::string& text) { return pane.onEvent(UIA::kTextEventCode, const_cast<char*>(text.c_str())); }

    QWL::Pane pane;
};

// The centre of a widget in pane coordinates.
inline QWL::Point centreOf(const QWL::Widget& widget) {
    const QWL::Rect r = widget.getAbsoluteRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The action-0 ids of the current section's selection, in order.
inline std::vector<std::string> selectedIds(const Model& model) {
    std::vector<std::string> ids;
    for (const SelectionEntry& entry : model.currentSelection.at(model.getCurrentSection()))
        ids.push_back(entry.actions[0].id);
    return ids;
}

// The widget at the path of child ids below the root (the first child of each id), or null.
inline QWL::Widget* find(QWL::Widget& root, std::initializer_list<const char*> path) {
    QWL::Widget* at = &root;
    for (const char* id : path) {
        QWL::Widget* next = nullptr;
        for (const auto& child : at->getChildren())
            if (child->getId().view() == id) {
                next = child.get();
                break;
            }
        if (next == nullptr)
            return nullptr;
        at = next;
    }
    return at;
}

// The widget's property, or "(none)".
inline std::string property(const QWL::Widget& widget, GP::InternedString name) {
    const std::string* value = widget.findProperty(name);
    return value != nullptr ? *value : "(none)";
}

// The label text of the area among the panel's children whose style name is the control's, or "(none)".
inline std::string areaLabel(const QWL::Widget& panel, const std::string& control) {
    for (const auto& area : panel.getChildren())
        if (area->getStyleName().view() == control)
            if (QWL::Widget* label = find(*area, {"Label", "button"}))
                return static_cast<QWL::Button*>(label)->getText();
    return "(none)";
}

// A groove-box picture with the hardware service's version the test gives it.
template <class Picture> class VersionedPicture : public Picture {
public:
    using Picture::Picture;
    std::uint32_t version = 0;

protected:
    std::uint32_t hardwareServiceVersion() const override { return version; }
};

// A picture whose "ShowAllLabels" the test answers in place of the application.
template <class Picture> class LabelsAnsweredPicture : public Picture {
public:
    using Picture::Picture;
    bool allLabels = false;

protected:
    bool showAllLabelsSetting() const override { return allLabels; }
};

// The names of a flat picture's visible leaves, in name order.
inline std::vector<std::string> visibleLeaves(const FlatLeaves::Table& leaves) {
    std::vector<std::string> shown;
    for (const auto& [name, widget] : leaves)
        if (widget->isVisible())
            shown.push_back(name);
    return shown;
}

// The modal notice the picture shows over itself, or null.
inline IModalOverlay* shownNotice(ControllerWidget& picture) {
    if (!picture.isOverlayShown())
        return nullptr;
    for (const auto& child : picture.overlay->getChildren())
        if (auto* overlay = dynamic_cast<IModalOverlay*>(child.get()))
            return overlay;
    return nullptr;
}

inline std::shared_ptr<AssignableWidgetBase> widgetOf(const std::shared_ptr<IAssignable>& assignable) {
    return std::static_pointer_cast<AssignableWidgetBase>(assignable->getWidget());
}

} // namespace OV::PictureTesting
