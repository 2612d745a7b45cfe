#pragma once

// The common properties of every usage event: the identities, the application and its version, the operating
// system and the machine's hardware, gathered once per configuration of the tracker.

#include "OV/GP/VersionNumber.h"
#include "OV/URET/Value.h"

#include <string>

namespace ov::uret {

class EventQueue;

// "Productive", "Beta", "Test", "Demo" for flavours 0-3; empty for any other.
std::string flavourName(int flavour);

// The static common properties: every key has a value, system facts that cannot be read give the base library's
// fallbacks (zeros, empty texts and lists, "unknown").
Value::Map commonProperties(const OV::GP::VersionNumber& version, int flavour);

// The dynamic property "time" (system-clock seconds when an event is queued) and the static ones of
// commonProperties on the queue.
void addCommonProperties(EventQueue& queue, const OV::GP::VersionNumber& version, int flavour);

} // namespace ov::uret
