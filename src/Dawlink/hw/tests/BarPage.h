#pragma once

// A 960 x 272 widget page for the display path's tests and benchmark: a dark ground with one bar placed freely on
// it.

#include "ov/pic/QWLPage.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/PaintContext.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace OV::dawcontrol::hw::testing {

inline constexpr std::uint32_t kGround = 0xFF1B2330;
inline constexpr std::uint32_t kBarColour = 0xFF3FA7D6;

// Where the bar goes and in what colour: the value a BarPage takes under kBarKey.
struct BarPlacement {
    GP::Rect rectangle;
    std::uint32_t colour = kBarColour;
};
inline const GP::InternedString kBarKey = GP::InternedString::fromString("bar");

// The page: setValue(kBarKey, BarPlacement) moves
// it (on the context's worker, as a page's hooks run).
class BarPage final : public ov::pic::QWLPage {
public:
    explicit BarPage(GP::InternedString id) : QWLPage(id, 960, 272) {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        rootBar().setPaintFunction([](QWL::Bar& bar, QWL::PaintContext& context) {
            context.fillAndFrame({0, 0, bar.getSize().width, bar.getSize().height}, kGround, 0);
        });
        m_bar = std::make_shared<QWL::Bar>();
        m_bar->initBar(QWL::kDirectionLeftToRight, nullptr);
        m_bar->setFreePosition(true);
        m_bar->setMinimumSize({0, 0});
        rootBar().addChild(m_bar, "bar");
        m_bar->setPaintFunction([this](QWL::Bar& bar, QWL::PaintContext& context) {
            context.fillAndFrame({0, 0, bar.getSize().width, bar.getSize().height}, m_colour, 0);
        });
        placeLocked({{0, 0, 0, 0}, kBarColour});
    }

    // Moves the bar at once (not through the context).
    void place(const BarPlacement& placement) {
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        placeLocked(placement);
    }

    void parameterAdded(const ov::pic::Parameter&) override {}
    void parameterChanged(GP::InternedString, std::int64_t) override {}
    void parameterChanged(GP::InternedString, double, bool) override {}
    void textAdded(GP::InternedString, const std::string&) override {}
    void textChanged(GP::InternedString, const std::string&) override {}
    bool valueAdded(GP::InternedString key, const boost::any& value) override { return valueChanged(key, value); }
    bool valueChanged(GP::InternedString key, const boost::any& value) override {
        if (key != kBarKey)
            return false;
        place(boost::any_cast<BarPlacement>(value));
        return true;
    }

private:
    void placeLocked(const BarPlacement& placement) {
        const GP::Rect& r = placement.rectangle;
        m_colour = placement.colour;
        m_bar->setPosition({r.left, r.top});
        m_bar->setSize({r.right - r.left, r.bottom - r.top});
        m_bar->invalidate();
    }

    std::shared_ptr<QWL::Bar> m_bar;
    std::uint32_t m_colour = kBarColour;
};

} // namespace OV::dawcontrol::hw::testing
