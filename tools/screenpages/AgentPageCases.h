#pragma once

// The agent's colour display pages in sample states, for ovscreenpages: each case builds one 960 x 272 page and
// draws its two halves as the V-OZ2's left and right displays.

#include "OV/UIA/Picture.h"

#include <string>
#include <vector>

namespace OV::ScreenPages {

// The case names: server, setup, midi-control, instance-empty, instance-two, mixer-live, mixer-live-bank2,
// mixer-cubase-pan, mixer-generic.
const std::vector<std::string>& agentCaseNames();

// Builds the case's page and draws both displays (480 x 272 each). False for an unknown name.
bool drawAgentCase(const std::string& name, UIA::Picture& left, UIA::Picture& right);
// The A and M keyboards' 128 x 32 pages: mono-instance-none, mono-instance-two, mono-mixer.
const std::vector<std::string>& monoCaseNames();
// Builds the case's page and draws it (128 x 32). False for an unknown name.
bool drawMonoCase(const std::string& name, UIA::Picture& picture);

// The case's laid-out widget tree as text (OV/QWL/WidgetTreeText.h), of either kind; empty for an unknown name.
std::string agentCaseTree(const std::string& name);

} // namespace OV::ScreenPages
