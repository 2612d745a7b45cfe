#pragma once

// Navigation strips: a small bar beside a large device picture in which the user picks the part of the device to
// show. INavigationWidget holds the current section and signals every change; ThreeEqualSectionsNavigationWidget
// divides its width into three equal sections (left, middle, right), follows a press, a drag and a release over it,
// and shows the current section through the properties "isMiddle" and "isRight" that the style sheet draws.
// UI thread only; the signal calls its slots after releasing its mutex.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Geometry.h"

#include <cstdint>

namespace OV {

class INavigationWidget : public QWL::Bar {
public:
    ~INavigationWidget() override;

    // Makes the widget show the current section.
    virtual void showSection() = 0;

    // Stores the section, shows it and signals it.
    void setSection(std::uint32_t section);
    // Stores the section and shows it when it differs from the stored one or when forced; no signal: the caller
    // already knows the section.
    void selectSection(std::uint32_t section, bool force);
    std::uint32_t getSection() const { return m_section; }

    GP::Signal<void(std::uint32_t)> sectionSignal;

private:
    std::uint32_t m_section = 0;
};

class ThreeEqualSectionsNavigationWidget : public INavigationWidget {
public:
    // A left-to-right bar without style name that takes the pointer ("mouseInput").
    ThreeEqualSectionsNavigationWidget();
    ~ThreeEqualSectionsNavigationWidget() override;

    void showSection() override;
    // Sections 0 to 2 set "isMiddle" and "isRight"; any other value changes nothing.
    void applySectionProperties(std::uint32_t section);
    // A press or double press starts a drag, a move while dragging and the release or click that ends it pick the
    // section under the pointer.
    void onPointer(unsigned code, void* data) override;
    // The section under the point (widget coordinates), clamped into the width; nothing for width 0 or the current
    // section.
    void selectAt(const QWL::Point& position);
    bool isDragging() const { return m_dragging; }

private:
    bool m_dragging = false;
};

} // namespace OV
