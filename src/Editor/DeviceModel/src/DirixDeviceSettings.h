#pragma once

// What the deck and section families of the DJ controllers share: the default control of each of their three
// sections, the links of turn controls to their pushes and touches, the page rule, and the way each of their device
// properties reaches the unit through the family's proxy.
//
// The proxy is taken as the shared copy the model hands out under its mutex (IModel::getControllerShared) and called
// after the mutex is released, so the watcher thread may replace or release the model's proxy meanwhile: the call
// goes to the proxy held at its start. Without a proxy a write sends nothing and a read answers as an unanswered
// request does.

#include "OV/Editor/EditorController.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/MessageCodes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace OV::DirixDeviceSettings {

// The mixer: the middle section, between the two decks or sides.
inline constexpr uint32_t kMixerSection = 1;

// Page set 0 is edited while a deck or side is current; no page set is edited in the mixer section.
inline bool isPageSetEnabledIn(uint32_t pageSet, uint32_t section) {
    return pageSet == 0 && section != kMixerSection;
}

// Selects controls[n] alone in section n, for the sections 0, 1 and 2 in that order.
void selectSectionDefaults(Model& model, const std::array<std::string_view, 3>& controls);

// One link: a turn, knob, fader or strip control and the one or two controls the inspector edits with it.
struct Link {
    std::string_view group;
    std::string_view linked;
    std::string_view secondLinked = {};
};

// Registers the links in table order.
void addLinks(IAssignmentSupport& model, std::span<const Link> links);

// How one device property reaches the unit.
enum class Route : uint8_t {
    Value,             // the device value `code`
    StartMode,         // the proxy's start-mode requests
    DisplayBrightness, // written as the device value `code`, read as the brightness of screen 0
    Pair,              // the device values `code` (left copy) and `mirror` (right copy), kept equal; read from the left
    Screen,            // the brightness of screen 0, written and read
    Reported,          // the device value `code`, start value 1; a write is reported to the map handler
    UnitNumber,        // the proxy's unit number (its low 8 bits)
};

struct PropertyRoute {
    uint32_t key;
    Route route;
    uint32_t code = 0;
    uint32_t mirror = 0;
};

// The four properties of the multi-unit families without a screen (the F1, X1 and X1 MK2): the unit number, the LED
// brightness of both states and the start mode.
inline constexpr std::array<PropertyRoute, 4> kUnitLedAndStartModeProperties{{
    {kUnitNumberPropertyKey, Route::UnitNumber},
    {QHL2::makeFourCC('L', 'E', 'D', '0'), Route::Value, QHL2::makeFourCC('L', 'E', 'D', '0')},
    {QHL2::makeFourCC('L', 'E', 'D', '1'), Route::Value, QHL2::makeFourCC('L', 'E', 'D', '1')},
    {QHL2::makeFourCC('S', 't', 'M', 'M'), Route::StartMode},
}};

// The route of the key in the family's table, or null.
const PropertyRoute* findRoute(std::span<const PropertyRoute> table, uint32_t key);

// Whether writing a pair tells the map handler of the new left value (a write from the editor) or not (a write that
// echoes the unit's own report, which the map handler passed on already).
enum class PairReport : uint8_t { ToMapHandler, None };

// The device properties of one family model with proxy class C, by the family's table.
template <class C> class DeviceProperties {
public:
    DeviceProperties(const IModel& model, QHL2::MapHandler& handler, std::span<const PropertyRoute> table)
        : m_model(model), m_handler(handler), m_table(table) {}

    // The value is taken as it is whatever the property's type; an unsupported key sends nothing.
    void write(const PropertyRecord& property, PairReport report) const {
        const PropertyRoute* route = findRoute(m_table, property.key);
        const std::shared_ptr<C> proxy = heldProxy();
        if (route == nullptr || proxy == nullptr)
            return;
        // The requests' outcomes are not reported: the panel reads the unit's values back when it refreshes.
        switch (route->route) {
        case Route::Value:
        case Route::DisplayBrightness:
            static_cast<void>(proxy->setValueU(route->code, property.value));
            break;
        case Route::StartMode:
            static_cast<void>(proxy->setStartInMidiMode(property.value != 0));
            break;
        case Route::Pair:
            static_cast<void>(proxy->setValueU(route->code, property.value));
            static_cast<void>(proxy->setValueU(route->mirror, property.value));
            if (report == PairReport::ToMapHandler)
                m_handler.onValueChangedU(route->code, property.value);
            break;
        case Route::Screen:
            if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay())
                static_cast<void>(screens->setBrightness(0, property.value));
            break;
        case Route::Reported:
            static_cast<void>(proxy->setValueU(route->code, property.value));
            m_handler.onValueChangedU(route->code, property.value);
            break;
        case Route::UnitNumber:
            static_cast<void>(proxy->setUnitNumber(static_cast<uint8_t>(property.value & 0xFFu)));
            break;
        }
    }

    // False for an unsupported key (the property untouched). Otherwise true, with the unit's value filled in when
    // the property is an integer one; an unanswered request reads as 0, a pair or a reported value as 1.
    bool read(PropertyRecord& property) const {
        const PropertyRoute* route = findRoute(m_table, property.key);
        if (route == nullptr)
            return false;
        const uint32_t value = readFromUnit(*route);
        if (property.type == QHL2::PropertyUnsigned)
            property.value = value;
        return true;
    }

private:
    std::shared_ptr<C> heldProxy() const { return std::dynamic_pointer_cast<C>(m_model.getControllerShared()); }

    uint32_t readFromUnit(const PropertyRoute& route) const {
        uint32_t value = route.route == Route::Pair || route.route == Route::Reported ? 1 : 0;
        const std::shared_ptr<C> proxy = heldProxy();
        if (proxy == nullptr)
            return value;
        switch (route.route) {
        case Route::Value:
        case Route::Pair:
        case Route::Reported: {
            uint32_t answered = 0;
            if (proxy->getValueU(route.code, answered))
                value = answered;
            break;
        }
        case Route::StartMode:
            value = proxy->isStartInMidiMode() ? 1 : 0;
            break;
        case Route::DisplayBrightness:
        case Route::Screen:
            if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay())
                value = screens->getBrightness(0);
            break;
        case Route::UnitNumber: {
            uint8_t unit = 0;
            if (proxy->getUnitNumber(unit))
                value = unit;
            break;
        }
        }
        return value;
    }

    const IModel& m_model;
    QHL2::MapHandler& m_handler;
    std::span<const PropertyRoute> m_table;
};

// The deck families' own settings: the device value code (or the start mode) through the proxy held at the call.
template <class C> void writeDeviceValue(const IModel& model, uint32_t code, uint32_t value) {
    if (const std::shared_ptr<C> proxy = std::dynamic_pointer_cast<C>(model.getControllerShared()))
        static_cast<void>(proxy->setValueU(code, value));
}
template <class C> void writeStartMode(const IModel& model, bool midiMode) {
    if (const std::shared_ptr<C> proxy = std::dynamic_pointer_cast<C>(model.getControllerShared()))
        static_cast<void>(proxy->setStartInMidiMode(midiMode));
}

} // namespace OV::DirixDeviceSettings
