#pragma once

// The widget library's resources: the style sheets, the fonts and pictures they name, and where all of them come
// from: the resources linked into the program or, for the program's designers, a "skin" folder on disk. One
// container exists between Init_QWL and shutdownWidgetLibrary; everything here belongs to the UI thread.

#include "OV/QWL/LazyPicture.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/PictureProperties.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace OV::GP {
class Stream;
}
namespace OV::UIA {
class Picture;
}

namespace OV::QWL {

class StyleSheetList;

// Kinds of resources, by their index in every lookup.
enum ResourceType : std::int32_t {
    kPictureResource = 0,
    kStyleSheetResource = 1,
    kFontResource = 2,
};

// Where the container takes its resources from; decided at the first request.
enum ResourceSource : std::int32_t {
    kSourceUndecided = 0,
    kSourceLinked = 1,
    kSourceSkin = 2,
};

// Font style flag of a font installed on the system, looked up by its family name.
inline constexpr std::int32_t kFontStyleFamily = 0x8;

// The order of the font cache: name, resource number, size, style flags.
struct FontDescriptionOrder {
    bool operator()(const UIA::FontDescription& a, const UIA::FontDescription& b) const;
};

// The order of the picture cache: the properties field by field.
struct PicturePropertiesOrder {
    bool operator()(const UIA::PictureProperties& a, const UIA::PictureProperties& b) const;
};

// The font every widget uses without a "font" declaration: resource 1, size 12, no style flags.
const UIA::FontDescription& defaultFontDescription();

class ManagerContainer {
public:
    ManagerContainer();
    ~ManagerContainer();
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;

    // The container between Init_QWL and shutdownWidgetLibrary, else null.
    static ManagerContainer* instance();

    StyleSheetList& styleSheets() { return *m_styleSheets; }

    // --- resources ---

    // The named resource of the type from the skin folder or the linked resources; null when it cannot be opened
    // (reported when asked).
    std::shared_ptr<GP::Stream> getResourceStream(std::string_view name, std::int32_t type, bool reportMissing);
    std::shared_ptr<GP::Stream> getStreamFromGPResources(std::string_view name, std::int32_t type, bool reportMissing);
    // The skin folder when resources come from it, else "(linked resources)".
    std::string skinSourceName() const;
    std::int32_t resourceSource() const { return m_source; }
    // Streams opened so far, per resource type.
    std::uint64_t openedStreams(std::int32_t type) const;

    // The folder whose "skin" sub-folder design mode looks at first; the program's own folder unless replaced
    // before the first resource request.
    void setProgramFolder(std::filesystem::path folder) { m_programFolder = std::move(folder); }

    // --- fonts and pictures ---

    // The cached font of the description, made on first use; null while none could be made.
    UIA::Font* getFont(const UIA::FontDescription& description);
    // A picture per scale of the named resource with the properties; nothing is loaded yet.
    LazyPicture makeLazyPicture(const std::string& name, const UIA::PictureProperties& properties);
    // The picture for the scale ("@2x" names for scales other than 1), cached once loaded; null when missing.
    std::shared_ptr<UIA::Picture> pictureAtScale(const std::string& name, const UIA::PictureProperties& properties,
                                                 float scale);
    // (Re)loads one picture into the slot; a failed read empties it, a missing resource leaves it.
    void loadPictureInto(std::shared_ptr<UIA::Picture>& slot, const std::string& name,
                         const UIA::PictureProperties& properties, float scale);
    // Reloads every cached picture of a skin folder in place at the scale; linked pictures stay as decoded.
    void reloadPictures(float scale);

    // --- manifest ---

    // The YAML list of every style sheet, picture and font in use and the batch lines that copy them into a
    // "skin_copy" folder. A name that would break out of its line is written to neither and reported.
    void dumpResourceIndex(GP::Stream& manifest, GP::Stream& batch) const;

private:
    using PictureKey = std::pair<std::string, UIA::PictureProperties>;
    struct PictureKeyOrder {
        bool operator()(const PictureKey& a, const PictureKey& b) const;
    };

    void decideSource();

    std::unique_ptr<StyleSheetList> m_styleSheets;
    std::int32_t m_source = kSourceUndecided;
    std::filesystem::path m_skinFolder;
    std::optional<std::filesystem::path> m_programFolder;
    std::map<UIA::FontDescription, std::shared_ptr<UIA::Font>, FontDescriptionOrder> m_fonts;
    std::map<PictureKey, std::shared_ptr<UIA::Picture>, PictureKeyOrder> m_pictures;
    std::uint64_t m_openedStreams[3] = {0, 0, 0};
};

} // namespace OV::QWL
