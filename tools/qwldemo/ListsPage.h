#pragma once

// The demo's "lists" page: scroll bars, sliders, an eased scroll, menus and a long list, each printing its changes.

#include "OV/QWL/Bar.h"

#include <memory>

namespace OV::QwlDemo {

std::shared_ptr<QWL::Bar> listsPage();

} // namespace OV::QwlDemo
