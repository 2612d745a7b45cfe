#pragma once

// The resources compiled into the agent for its keyboards' displays: the pages' style sheets, their fonts and
// pictures (resources.list beside this library, made by tools/resgen when the agent is built).

#include "OV/GP/ResourceLists.h"

#include <span>

namespace OV::dawcontrol::hw::gui {

// The generated table, in registration order (lists 1 style sheets, 2 TrueType fonts, 3 pictures).
std::span<const GP::EmbeddedResource> embeddedResourceTable();
// Always empty: device screens show their pictures pixel for pixel.
std::span<const GP::EmbeddedResource> embeddedScaleTwinTable();

// Puts every entry into the embedded resource registry under its name, type and number, at most once per process.
// An entry whose name, or type and number, is taken is reported on standard error and skipped. Without a font
// under the widget library's default number ("TTFd" 1, the editor's) the displays' main font is registered there
// too.
void registerDisplayResources();

} // namespace OV::dawcontrol::hw::gui
