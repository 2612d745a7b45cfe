#pragma once

// The settings document as a property tree, for callers that hold one (AMSettingsJson.h writes the texts).

#include "OV/Dawlink/Settings/AMSettings.h"

#include <boost/property_tree/ptree_fwd.hpp>

namespace OV::hw::plenara_dirix::mk1_am::cmm {

// Fills the empty tree with the root object of the settings document.
void writeAMSettings(const Settings& settings, boost::property_tree::ptree& tree);

} // namespace OV::hw::plenara_dirix::mk1_am::cmm
