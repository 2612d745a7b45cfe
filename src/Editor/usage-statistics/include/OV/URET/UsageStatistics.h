#pragma once

// The calls the editor makes to its usage statistics. None of them throws; failures give false or fallback values.
//
// At start-up: setEnabled(false), init("Assignery", version, 0, true), setProperty for each application property,
// then isTransferAllowed. The preference "Allow usage data tracking" calls setTransferAllowed. At exit: the editor's
// own "Application end" through trackAndWait, then shutdown.
//
// Nothing leaves the machine unless the setting "uret-configuration-location" (or the build's default) names the
// configuration server: without it events are refused as while the user has not allowed transfer.

#include "OV/GP/VersionNumber.h"
#include "OV/URET/Value.h"

#include <cstdint>
#include <string>

namespace OV::UIA {
class IApplication;
}

namespace ov::uret {

// Opaque value handed to dynamic property providers; the editor always passes 0.
using Context = std::intptr_t;

enum Flavour : int { Productive = 0, Beta = 1, Test = 2, Demo = 3 };

// Product key "Software\Orvanta\<productName>", a new run marker, the tracker configured: common properties,
// "Application start" queued, the configuration downloaded and then the upload worker started (while allowed).
void init(const std::string& productName, const OV::GP::VersionNumber& version, int flavour, bool addCommonProperties);

// "uret-allow-transfer" as read (product key, then "Shared"), cached: 1 no value stored, 2 stored no, 3 stored yes.
int readAllowTransfer();
// True unless the user said no: transfer is allowed until the user chooses.
bool isTransferAllowed();
// The user's opt-in or opt-out. Opting out queues "Opt out", gives the worker a 50 ms window and joins it; opting in
// downloads the configuration and starts the worker again.
void setTransferAllowed(bool allowed);

// Whether shutdown tracks "Application end" itself.
void setEnabled(bool flag);
// A static common property of every later event.
void setProperty(const std::string& key, Value value);

// The properties of the application's screens and host, for setProperty: "Screen count", "Screen resolutions
// (x, y)" and "PlugIn Type" for a windowed application, none for anything else. UI thread.
Value::Map applicationProperties(const OV::UIA::IApplication* application);

// Tracks the event and waits at most timeoutMs for its upload; false when refused, failed or timed out.
bool trackAndWait(const Event& event, Context context, uint32_t timeoutMs);

// "Application end" (when enabled), a 50 ms window for the worker, the worker joined, the tracker destroyed and the
// run marker closed. Answers whether events were queued when it began. Returns within the window plus the time the
// HTTP layer takes to cancel what is still in flight.
bool shutdown();

} // namespace ov::uret
