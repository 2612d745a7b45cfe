#pragma once

// The V-OZ2 settings file as a property tree, for callers that hold one (MK2SettingsFile.h reads and writes texts).

#include "OV/Dawlink/Settings/MK2Settings.h"

#include <boost/property_tree/ptree_fwd.hpp>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

// Fills the record from the tree's root object as its "Version" says (versions above 4 read as 4); appends the
// templates to the record's. Raises ptree_bad_path for a missing key and ptree_bad_data for a value that does not
// convert to its field. Completes nothing (readMK2Settings does).
void readMK2SettingsTree(const boost::property_tree::ptree& tree, Settings& settings);
// Fills the empty tree with the root object of the settings file, the keys in the file's order.
void writeMK2SettingsTree(boost::property_tree::ptree& tree, const Settings& settings);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
