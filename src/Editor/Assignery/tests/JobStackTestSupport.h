#pragma once

// The job stack's tests use numbered jobs on a stack of the editor's capacity.

#include "OV/Assignery/JobStack.h"

#include <memory>

namespace OV::AssigneryTesting {

struct NumberedJob {
    int number = 0;
};
using TestStack = JobStack<std::shared_ptr<NumberedJob>, 1024>;

} // namespace OV::AssigneryTesting
