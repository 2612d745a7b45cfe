#pragma once

// What the keyboards say when they enter instance selection, as deferred texts: the speech front end computes one
// only while spoken feedback is on, on the thread that speaks it.
// - A (A and M keyboards): "Instance Selection. " and the highlighted instance's spoken text, or "No instance
//   available" without instances.
// - B (V-OZ2): "Instance Selection", with ". No instance available" appended when there is no instance.

#include <cstddef>
#include <functional>
#include <future>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

class InstanceModeClientAM;

// The client must outlive the answer (the speech front end evaluates or drops it inside its speak call).
std::future<std::string> instanceSelectionAnnouncementA(const InstanceModeClientAM& client);
// instanceCount is asked when the text is computed.
std::future<std::string> instanceSelectionAnnouncementB(std::function<std::size_t()> instanceCount);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
