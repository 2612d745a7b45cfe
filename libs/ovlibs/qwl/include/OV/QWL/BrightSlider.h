#pragma once

// A slider whose track is filled up to the thumb: a label child "label" (disabled, so it never takes the pointer)
// follows the thumb from the track's start.

#include "OV/QWL/Slider.h"

#include <memory>

namespace OV::QWL {

class Label;

class BrightSlider : public Slider {
public:
    BrightSlider();
    ~BrightSlider() override;

    // Places and sizes the fill label up to the thumb.
    void updateFill();
    Label& getFillLabel() const { return *m_fill; }

private:
    std::shared_ptr<Label> m_fill;
    GP::ScopedConnection m_thumbMovedConnection;
};

} // namespace OV::QWL
