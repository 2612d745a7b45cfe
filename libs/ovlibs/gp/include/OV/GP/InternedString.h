#pragma once

// Interned strings: every distinct text is stored once in a process-wide pool, and an InternedString is a handle to
// that stored copy. Equal texts give the same handle, so handles compare by identity and hash by a stored number.
// Handles stay valid until the process exits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace OV::GP {

// A text view: pointer and length, not necessarily terminated.
template <typename Char> using CharSequence = std::basic_string_view<Char>;

struct InternNode;

class InternedString {
public:
    // Interns a copy of the text (any bytes, zero bytes included).
    static InternedString fromText(const char* text, std::size_t length);
    static InternedString fromString(const std::string& text);
    // The handle of the empty text.
    static InternedString empty();

    // The stored text, valid for the life of the process.
    CharSequence<char> view() const;
    // The stored CityHash64 of the text.
    std::uint64_t hash() const;
    // True when the stored text has the zero-terminated text's length and bytes.
    bool equals(const char* text) const;

    // The pool node this handle refers to; equal handles refer to the same node.
    const InternNode* node() const { return m_node; }

    friend bool operator==(InternedString a, InternedString b) { return a.m_node == b.m_node; }

private:
    explicit InternedString(const InternNode* node) : m_node(node) {}
    const InternNode* m_node;
};

// Hash functor for containers keyed by interned strings: the stored hash.
struct InternedStringHash {
    std::size_t operator()(InternedString s) const { return static_cast<std::size_t>(s.hash()); }
};

} // namespace OV::GP

template <> struct std::hash<OV::GP::InternedString> : OV::GP::InternedStringHash {};
