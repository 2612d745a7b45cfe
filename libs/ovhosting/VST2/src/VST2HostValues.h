#pragma once

#include "OV/HOSTING/PluginRecords.h"

#include <cstdint>

namespace OV::HOSTING {

// Sets the values that the host callback answers before the created effect's record exists: the shell id asked for
// and the creating plug-in's identity.
void setHostValuesForCreation(std::int32_t shellId, const HostIdentity& host);

} // namespace OV::HOSTING
