#include "Utf8Steps.h"

#include <boost/regex/pending/unicode_iterator.hpp>

namespace OV::GP::Utf8Steps {

namespace {

using Iterator = boost::u8_to_u32_iterator<const char*>;

// An iterator at position that checks the whole text's bounds: it refuses to start inside a sequence or to run past
// a sequence cut short at the end.
Iterator checkedAt(std::string_view text, std::size_t position) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    return Iterator(begin + position, begin, end);
}

} // namespace

std::size_t next(std::string_view text, std::size_t position) {
    Iterator iterator = checkedAt(text, position);
    (void)*iterator; // decoding validates the whole sequence
    ++iterator;
    return static_cast<std::size_t>(iterator.base() - text.data());
}

std::size_t previous(std::string_view text, std::size_t position) {
    Iterator iterator = checkedAt(text, position);
    --iterator;
    (void)*iterator;
    return static_cast<std::size_t>(iterator.base() - text.data());
}

std::vector<std::size_t> boundaries(std::string_view text) {
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    for (std::size_t position = 0; position < text.size(); position = next(text, position))
        offsets.push_back(position);
    offsets.push_back(text.size());
    return offsets;
}

std::size_t count(std::string_view text, std::size_t position) {
    std::size_t codePoints = 0;
    for (; position < text.size(); position = next(text, position))
        ++codePoints;
    return codePoints;
}

} // namespace OV::GP::Utf8Steps
