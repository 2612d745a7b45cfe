#pragma once

// The V-OZ2's instance-selection page: the application instances that can take the keyboard, as a list on the
// right display ("InstanceVector"), the family's logo of the instance under the list's cursor beside it, the
// instance that has the keyboard in the left info field, and the buttons "INSTANCE" and "SELECT".

#include "OV/dawcontrol/ClientInstances.h"
#include "OV/dawcontrol/hw/gui/ColourPages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {
class Label;
template <class T> class VectorExt;
} // namespace OV::QWL

namespace OV::dawcontrol::hw::gui {

// What the list shows of an instance: kind 1 the project's file name (or "Untitled Brakka Project" for "New
// Project"), kind 2 the instrument's name (or "No Instrument Loaded"), other kinds nothing.
std::string formatInstanceName(const ClientInstance& instance);

class PageInstanceSelection final : public ColourPage {
public:
    explicit PageInstanceSelection(GP::InternedString id);
    ~PageInstanceSelection() override;

    bool valueAdded(GP::InternedString key, const boost::any& value) override;
    // "client-instances" with a ClientInstances (boost::bad_any_cast otherwise) goes to setInstances.
    bool valueChanged(GP::InternedString key, const boost::any& value) override;

    // False when nothing differs from what the page holds; otherwise takes the instances, moves the list's cursor
    // to the focused one, names the selected one in the left info field, enables "SELECT" only with instances
    // (and resets the page without), refreshes the list and answers true.
    bool setInstances(const ClientInstances& received);
    // No logo ("Status" "Empty") and "No Instance Selected".
    void reset();

    std::uint64_t instanceRowCount() const;
    std::shared_ptr<QWL::Label> createInstanceRow() const;
    void updateInstanceRow(QWL::Label& row, std::uint64_t index);

    std::shared_ptr<gui::Page> page;
    std::shared_ptr<QWL::VectorExt<QWL::Label>> instanceVector;
    std::vector<ClientInstance> instances;
    std::int32_t focusedId = -1;
    std::int32_t selectedId = -1;
};

} // namespace OV::dawcontrol::hw::gui
