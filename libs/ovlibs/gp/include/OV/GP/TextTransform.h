#pragma once

// Shortening of labels to a width in pixels. A TextTransform knows nothing about fonts: the caller passes the width
// and two callbacks, one that measures a text and one that tells how many bytes of a text's beginning fit into a
// width. Texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OV::UIA {
class Font;
}

namespace OV::GP {

// Width of a zero-terminated UTF-8 text.
using TextMeasure = std::function<std::int32_t(const char* text)>;
// Number of bytes of a zero-terminated UTF-8 text's beginning that fit into a width.
using TextFit = std::function<std::size_t(const char* text, std::int32_t width)>;

enum TextTransformKind : std::int32_t {
    kTextTransformNone = 0,
    kTextTransformCutEnd = 1,             // longest head plus marker
    kTextTransformCutStart = 2,           // marker plus longest tail
    kTextTransformCutPath = 3,            // first folder, marker, last parts of a path
    kTextTransformCutPathFolderNames = 4, // the same after naming a well-known leading folder
    kTextTransformSqueeze = 5,            // drop blanks, punctuation, doubles, letter pairs, vowels, then cut
    kTextTransformAbbreviateWords = 6,    // camel-case the words, then shorten each word
    kTextTransformReplaceAbbreviate = 7,  // the replacement list, then kind 6
    kTextTransformCutMiddle = 8,          // head, marker, tail
    kTextTransformBalancedMiddle = 9,     // head, shrinking marker, tail with a balance rule
};

// (text to find, text to put in its place); found without regard to case.
using TextReplacement = std::pair<std::string, std::string>;

class TextTransform {
public:
    // Kind 0, empty marker, no replacements.
    TextTransform() = default;
    TextTransform(std::int32_t kind, std::string marker);

    // Answers whether the kind changed.
    bool setKind(std::int32_t kind);
    std::int32_t kind() const { return m_kind; }
    const std::string& marker() const { return m_marker; }

    // The replacement list used by kind 7, applied in order.
    void setReplacements(std::vector<TextReplacement> replacements) { m_replacements = std::move(replacements); }
    const std::vector<TextReplacement>& replacements() const { return m_replacements; }

    // The text shortened to width. An empty text stays empty; a text that fits comes back unchanged (kind 5 with a
    // width of 0 or less gives the empty text). Kinds outside 1 to 9 change nothing.
    // Throws std::out_of_range ("Invalid UTF-8 sequence encountered while trying to encode UTF-32 character") when a
    // kind steps over malformed UTF-8, and std::bad_function_call when it needs a callback that is missing.
    std::string transform(const std::string& text, std::int32_t width, const TextMeasure& measure,
                          const TextFit& fit) const;

    // transform with the font's own measurement: the width of the whole text, and the bytes that fit without the
    // character that crosses the width. Defined by the UI layer (OV/UIA/TextTransform.h), whose programs link it.
    std::string apply(const std::string& text, const UIA::Font& font, std::int32_t width) const;

private:
    std::int32_t m_kind = kTextTransformNone;
    std::string m_marker;
    std::vector<TextReplacement> m_replacements;
};

// The well-known folders that path labels show by name: each folder path maps to "[" + its last component + "]".
// The table is ordered by path text, so a folder is tried before the folders inside it.
class FolderLabelTable {
public:
    // Folder paths as UTF-8; one trailing separator is removed, and empty paths are left out.
    explicit FolderLabelTable(const std::vector<std::string>& folders);

    // The text with its leading folder replaced by the folder's label: the first folder in table order that the
    // text starts with, ending at a separator or at the end of the text. Other texts come back unchanged.
    std::string replaceLeadingFolder(const std::string& text) const;

    const std::map<std::string, std::string>& labels() const { return m_labels; }

    // The table of the user's common files, home, documents, music and pictures folders, built on first use.
    // A folder that cannot be named is left out.
    static const FolderLabelTable& knownFolders();

private:
    std::map<std::string, std::string> m_labels;
};

} // namespace OV::GP
