/*
 * A handle to a node of the shared intern pool: creating one interns the text, and reading goes
 * straight to the node without a lock.
 */
#include "OV/GP/InternedString.h"

#include "OV/GP/InternPool.h"

#include <cstring>

namespace OV::GP {

InternedString InternedString::fromText(const char* text, std::size_t length) {
    return InternedString(internPool().intern(text, length));
}

InternedString InternedString::fromString(const std::string& text) {
    return fromText(text.data(), text.size());
}

InternedString InternedString::empty() {
    static const InternedString emptyText(internPool().internExternal("", 0));
    return emptyText;
}

CharSequence<char> InternedString::view() const {
    return {m_node->text, m_node->length};
}

std::uint64_t InternedString::hash() const {
    return m_node->hash;
}

// Null equals nothing, not even an empty text. An interned text with a zero byte inside never
// matches, since strlen stops at the first one.
bool InternedString::equals(const char* text) const {
    if (text == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(text);
    return m_node->length == length && (length == 0 || std::memcmp(m_node->text, text, length) == 0);
}

} // namespace OV::GP
