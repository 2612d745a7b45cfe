#pragma once

// The demo's "lists" page: scroll bars, sliders and an eased scroll, each printing its position changes.

#include "OV/QWL/Bar.h"

#include <memory>

namespace OV::QwlDemo {

std::shared_ptr<QWL::Bar> listsPage();

} // namespace OV::QwlDemo
