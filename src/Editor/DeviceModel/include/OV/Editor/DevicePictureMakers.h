#pragma once

// How the families' editor controllers come by their device pictures and preference panels without linking any
// widget: the device-picture library fills one table with a maker per family, keyed by the family's display name
// ("Brakka Controller", "Spindra Dirix S2"; every unit of a family shares its family's maker), and the application
// hands the table to the controller manager, which passes it on to every controller. A family without a maker has
// no picture and no panel.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace OV {

class ControllerWidget;
class IController;
class PreferencePanel;

struct FamilyPictureMaker {
    // The family's device picture for the controller, which the caller owns. May static_cast the controller to the
    // family's own controller class: a maker is only ever called with controllers of its family.
    std::function<std::shared_ptr<ControllerWidget>(IController&)> picture;
    // The family's preference panel for the controller's unit; none when the family has no panel.
    std::function<std::shared_ptr<PreferencePanel>(IController&)> preferencePanel;
};

class DevicePictureMakers {
public:
    // A second maker for a family replaces the first.
    void add(std::string displayName, FamilyPictureMaker maker);
    // Null for a family without a maker.
    const FamilyPictureMaker* find(std::string_view displayName) const;
    bool empty() const { return m_makers.empty(); }

private:
    std::map<std::string, FamilyPictureMaker, std::less<>> m_makers;
};

} // namespace OV
