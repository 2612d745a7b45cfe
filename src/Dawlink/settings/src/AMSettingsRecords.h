#pragma once

// The reader and the writer of each record that is the root of a document. A reader takes the object of its record
// and raises the property tree's errors (a missing key, a value that does not convert) or std::out_of_range
// ("Invalid tag", "Too many pages", "Too many knobs"); a writer gives a new node with the keys in document order.

#include "OV/Dawlink/Settings/AMSettings.h"

#include "TreeValues.h"

namespace OV::hw::plenara_dirix::mk1_am::cmm::detail {

Settings readSettings(const Tree& node);
Globals readGlobals(const Tree& node);
Template readTemplate(const Tree& node);

Tree writeSettings(const Settings& settings);
Tree writeGlobals(const Globals& globals);
Tree writeTemplate(const Template& templateRecord);

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::detail
