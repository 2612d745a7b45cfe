#pragma once

// How much a template file, a one-template file or the editor's configuration file may hold, as one rule that their
// writers and readers share: a writer that would pass a limit refuses and keeps the old file, so that a save never
// produces a file that its own reader refuses, and a reader refuses a file past a limit before it builds anything
// from it, so that a crafted file costs bounded memory and time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::QHL2 {

class ControllerMap;
class MapHandler;

// The most templates a controller's list holds. The devices show a template's number in two digits, and the largest
// default template (about 440 KB as text) 128 times still fits a template collection file: adding a template past
// this is refused, and a list read from a file with more is refused whole.
inline constexpr size_t kMaxTemplatesPerController = 128;
// What a user is told when a full list refuses a further template.
std::string templateListFullMessage();
// The most pages a page collection of a template read from a file holds: the devices show page numbers in two digits
// (a screen keeps the page count in six bits). A template with more is not written; reading stops there.
inline constexpr size_t kMaxPagesPerCollection = 256;

// The memory a template takes in the model, in bytes: its assignments, its pages and theirs (those that its file
// element holds), each at the size of its object.
uint64_t templateModelBytes(const ControllerMap& map);

// The bytes and elements a file may hold. A template written by this library takes more than 30 bytes per element
// (every default template does), so the element limit of a sixteenth of the byte limit never refuses what the byte
// limit allows, and still bounds the XML tree a crafted file of empty elements would make.
struct XmlFileLimits {
    uint64_t maxBytes = 0;
    uint64_t maxElements = 0;

    static constexpr XmlFileLimits forBytes(uint64_t bytes) { return {bytes, bytes / 16}; }
};

// The bytes and the element starts ("<" and a name) of a text that passes in pieces, as a writer prints it or a
// reader holds it: both count the same text alike.
class XmlSizeCount {
public:
    void add(std::string_view text);
    uint64_t bytes() const { return m_bytes; }
    uint64_t elements() const { return m_elements; }
    bool fits(const XmlFileLimits& limits) const {
        return m_bytes <= limits.maxBytes && m_elements <= limits.maxElements;
    }
    // The count of a whole text.
    static XmlSizeCount of(std::string_view text);

private:
    uint64_t m_bytes = 0;
    uint64_t m_elements = 0;
    bool m_openPending = false; // the last piece ended with "<"
};

// The cost of reading templates from a file, in bytes of the model built: every template the reader makes is charged
// what it built (templateModelBytes) as soon as its element is read, so that a file of elements that each build much
// from little text (an empty template or page element builds a whole default one) is refused once it has cost its
// budget, however many such elements it holds. The budget grows with the file's bytes, not its elements, so that
// elements the reader skips pay for nothing. A template written by this library costs about one byte of model per
// byte of its text (its assignments take about their own size as text), well within kModelBytesPerFileByte; the
// writers check the same budget, so that a save never writes what its reader would refuse.
class TemplateReadBudget {
public:
    // The model bytes each byte of the file may pay for, and what any file may cost (a handful of default
    // templates read from nearly empty elements).
    static constexpr uint64_t kModelBytesPerFileByte = 4;
    static constexpr uint64_t kBaseBytes = uint64_t(16) << 20;

    explicit TemplateReadBudget(uint64_t fileBytes) : m_allowance(kBaseBytes + fileBytes * kModelBytesPerFileByte) {}
    // A budget that refuses nothing (an element read apart from a file).
    static TemplateReadBudget unlimited() { return TemplateReadBudget(UINT64_MAX / kModelBytesPerFileByte / 2); }

    // Charges bytes; false once the budget is spent.
    bool charge(uint64_t bytes) {
        m_spent += bytes;
        return m_spent <= m_allowance;
    }
    uint64_t spent() const { return m_spent; }
    bool exhausted() const { return m_spent > m_allowance; }

private:
    uint64_t m_allowance;
    uint64_t m_spent = 0;
};

// What writers tell when a file would pass a limit: empty when it does not. The file's size as counted while it
// was printed:
std::string fileSizeRefusal(const XmlSizeCount& written, const XmlFileLimits& limits);
// One template against the limits of reading it back: the pages of every collection.
std::string templateRefusal(const ControllerMap& map);
// The handler's templates against the limits of reading them back, charged to the budget of the written file as
// the reader charges them: the count of the list, the pages of every collection, the model's cost.
std::string templateListRefusal(MapHandler& handler, TemplateReadBudget& budget);

} // namespace OV::QHL2
