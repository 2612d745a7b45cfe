/*
 * Maps an exception's code to a string literal, so what() allocates nothing and cannot throw; a
 * code without a case gets the general text.
 */
#include "ov/pic/Exception.h"

namespace ov::pic {

const char* Exception::what() const noexcept {
    switch (m_code) {
    case kMinIsEqualToMax:
        return "Min is equal to max";
    case kMinIsGreaterThanMax:
        return "Min is greater than max";
    case kIdAlreadyExists:
        return "ID already exists";
    case kIdDoesNotExist:
        return "ID does not exist";
    case kDataTypeMismatch:
        return "Data type mismatch";
    default:
        return "An unknown error occurred";
    }
}

} // namespace ov::pic
