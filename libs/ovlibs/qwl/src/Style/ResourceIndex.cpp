// The resource manifest and its copy batch: every style sheet, picture and font the loaded sheets use.

#include "OV/GP/Stream.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"

#include <fmt/format.h>

#include <set>
#include <string>

namespace OV::QWL {

namespace {

// A double quote, "%", a line break or another control byte would end the name's batch line or YAML entry early
// (or expand as a batch variable).
bool breaksItsLine(const std::string& name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '%')
            return true;
    }
    return false;
}

class IndexWriter {
public:
    IndexWriter(GP::Stream& manifest, GP::Stream& batch) : m_manifest(manifest), m_batch(batch) {}

    // Writes the entry and its batch line; a name that would break its line is reported instead and takes no
    // number.
    void write(const std::string& name, const char* type, const char* folder, std::int32_t& counter) {
        if (breaksItsLine(name)) {
            reportWidgetLibraryError(
                fmt::format("QWL::ManagerContainer::dumpResourceIndex - resource name not written: {0}", name));
            return;
        }
        put(m_manifest,
            fmt::format("{0}:\n  file: {2}/{0}\n  type: {1}\n  index: {3}", name, type, folder, counter++) + "\n");
        put(m_batch, fmt::format("copy \"{1}\\{0}\" \"skin_copy\\{1}\\{0}\"", name, folder) + "\n");
    }
    void lineFeed() { put(m_manifest, "\n"); }

private:
    static void put(GP::Stream& stream, const std::string& text) { stream.writeBytes(text.data(), text.size()); }

    GP::Stream& m_manifest;
    GP::Stream& m_batch;
};

} // namespace

void ManagerContainer::dumpResourceIndex(GP::Stream& manifest, GP::Stream& batch) const {
    IndexWriter writer(manifest, batch);
    static const GP::InternedString image = StyleProperty::name("image");
    static const GP::InternedString dyeMask = StyleProperty::name("dye-mask");

    std::int32_t sheetCounter = 1;
    std::set<std::string> pictures;
    for (const auto& [name, sheet] : m_styleSheets->sheets()) {
        writer.write(name, "STYLESHEET", "stylesheets", sheetCounter);
        for (const std::string& imported : sheet->imported())
            writer.write(imported, "STYLESHEET", "stylesheets", sheetCounter);
        for (const GP::InternedString property : {image, dyeMask}) {
            const auto entries = sheet->ruleIndex().find(property);
            if (entries == sheet->ruleIndex().end())
                continue;
            for (const StyleSheet::tRuleEntry& entry : entries->second) {
                const auto* text = std::get_if<std::string>(&entry.declaration.value);
                if (entry.declaration.kind == Property::kUrl && text != nullptr && !text->empty())
                    pictures.insert(*text);
            }
        }
    }
    writer.lineFeed();

    std::int32_t pictureCounter = 1;
    for (const std::string& name : pictures)
        writer.write(name, "PICTURE", "pictures", pictureCounter);
    writer.lineFeed();

    std::set<std::string> fonts;
    for (const auto& entry : m_fonts) {
        if (entry.first.resourceNumber == 0 && (entry.first.styleFlags & kFontStyleFamily) == 0)
            fonts.insert(entry.first.name);
    }
    std::int32_t fontCounter = 1;
    for (const std::string& name : fonts)
        writer.write(name, "TTFd", "fonts", fontCounter);
}

} // namespace OV::QWL
