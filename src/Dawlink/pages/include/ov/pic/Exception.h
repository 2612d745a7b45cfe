#pragma once

// The page framework's error: a code from the table below and a detail text. what() answers the code's message
// only; the detail (": " and the id for a page or view that was not found, else empty) is read apart.

#include <cstdint>
#include <exception>
#include <string>

namespace ov::pic {

class Exception : public std::exception {
public:
    enum Code : std::int32_t {
        kMinIsEqualToMax = 0,     // "Min is equal to max"
        kMinIsGreaterThanMax = 1, // "Min is greater than max"
        kIdAlreadyExists = 2,     // "ID already exists"
        kIdDoesNotExist = 3,      // "ID does not exist"
        kDataTypeMismatch = 4,    // "Data type mismatch"
    };

    explicit Exception(std::int32_t code, std::string detail = {}) : m_code(code), m_detail(std::move(detail)) {}

    // The code's message; "An unknown error occurred" for a code outside the table.
    const char* what() const noexcept override;
    std::int32_t code() const noexcept { return m_code; }
    const std::string& detail() const noexcept { return m_detail; }

private:
    std::int32_t m_code;
    std::string m_detail;
};

} // namespace ov::pic
