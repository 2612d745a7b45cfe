// The resource container: where resources come from, the font and picture caches, and the library's start and end.

#include "OV/QWL/ManagerContainer.h"

#include "OV/GP/Assert.h"
#include "OV/GP/FileStream.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/RegularAllocator.h"
#include "OV/GP/ResourceStream.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"
#include "platform/fonts/FontFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <tuple>

namespace OV::QWL {

namespace {

// Holds the library's one resource container, finds resource streams and caches the fonts and
// pictures made from them. Streams come from a skin folder or from the linked resources; the first
// request decides which, and the container then keeps to it. getFont() makes a font at once,
// whereas makeLazyPicture() only hands out a recipe that reaches pictureAtScale() and
// loadPictureInto() when the picture is resolved. Init_QWL() has to run first: before it, and
// after shutdownWidgetLibrary(), instance() returns null and lazy pictures resolve to null.
std::unique_ptr<ManagerContainer> g_container;
bool g_initialised = false;
bool g_designMode = false;

struct ResourceKind {
    const char* folder;
    const char* linkedType;
};
// Indexed by the resource type number, as are the stream counters, so the order of the rows has to
// follow the type constants.
constexpr ResourceKind kResourceKinds[3] = {
    {"pictures", "PICTURE"},
    {"stylesheets", "STYLESHEET"},
    {"fonts", "TTFd"},
};

// The upper limit is the number of rows in kResourceKinds; a new row needs a new limit.
bool validType(std::int32_t type) {
    return type >= 0 && type < 3;
}

// The overload with an error code does not throw for a path that can't be examined; the answer is
// then false.
bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The tuple holds references into the description, so it must not outlive it. The face cache is
// left out: getFont() sets its own, so requests that differ only there share one font.
auto fontKey(const UIA::FontDescription& d) {
    return std::tie(d.name, d.resourceNumber, d.size, d.styleFlags);
}

// Contains the properties that loadPictureInto() applies to a picture, so one file used with two
// different borders gets two cache entries.
auto propertiesKey(const UIA::PictureProperties& p) {
    return std::make_tuple(p.kind(), p.frameLayout(), p.frameCount(), p.fixedFlags(), p.fixedTop(), p.fixedBottom(),
                           p.fixedLeft(), p.fixedRight());
}

// An installed font of the description's family, bold and italic as its flags say. Its faces are known to the face
// cache by their files, so that the bold and the regular face of one family stay apart.
std::unique_ptr<UIA::Font> makeFamilyFont(UIA::FontDescription description) {
    const std::optional<std::filesystem::path> file =
        Platform::findFontFile(description.name, (description.styleFlags & UIA::kFontStyleBold) != 0,
                               (description.styleFlags & UIA::kFontStyleItalic) != 0);
    if (!file)
        return nullptr;
    GP::FileStream stream;
    try {
        if (!stream.fileStorage()->open(*file, GP::kStorageRead, GP::kFileNoLock))
            return nullptr;
    } catch (const std::filesystem::filesystem_error&) {
        // An exception while opening counts as a missing font, the same as a plain failure.
        return nullptr;
    }
    description.name = file->string();
    return std::make_unique<UIA::Font>(stream, description);
}

// Rounds to the nearest pixel, halves away from zero: 3 pixels at scale 1.5 are 4.5 and become 5,
// 5 pixels at 1.25 are 6.25 and become 6.
std::int32_t scaledBorder(std::int32_t pixels, float scale) {
    return static_cast<std::int32_t>(std::lround(static_cast<double>(pixels) * scale));
}

} // namespace

bool FontDescriptionOrder::operator()(const UIA::FontDescription& a, const UIA::FontDescription& b) const {
    return fontKey(a) < fontKey(b);
}

bool PicturePropertiesOrder::operator()(const UIA::PictureProperties& a, const UIA::PictureProperties& b) const {
    return propertiesKey(a) < propertiesKey(b);
}

bool ManagerContainer::PictureKeyOrder::operator()(const PictureKey& a, const PictureKey& b) const {
    if (a.first != b.first)
        return a.first < b.first;
    return PicturePropertiesOrder()(a.second, b.second);
}

// Size 12, no style flags and resource number 1. The number is not 0, so getFont() makes this font
// by number and not from a named stream. Folding also starts from this description and compares
// its result with it.
const UIA::FontDescription& defaultFontDescription() {
    static const UIA::FontDescription description{std::string(), 1, 12, 0, nullptr};
    return description;
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

void Init_QWL() {
    // A second start without a shutdown in between is an assertion failure.
    if (g_initialised)
        GP::assertionFailed("Init_QWL", 27, nullptr);
    GP::DA::regionNodePool().start();
    g_container.reset();
    // instance() still returns null while the constructor runs, because the pointer is set only
    // once the container is complete.
    g_container = std::make_unique<ManagerContainer>();
    g_initialised = true;
}

void shutdownWidgetLibrary() {
    // The pointer is cleared before the container goes, so that nothing reaches it while it is destroyed.
    std::unique_ptr<ManagerContainer> container = std::move(g_container);
    container.reset();
    // The pool is stopped after the container is gone, the reverse of the start, and only if it
    // was started. A shutdown without a start therefore does nothing.
    if (g_initialised)
        GP::DA::regionNodePool().stop();
    g_initialised = false;
}

bool isWidgetLibraryInitialised() {
    return g_initialised;
}

void setDesignMode(bool designMode) {
    g_designMode = designMode;
}

bool isDesignMode() {
    return g_designMode;
}

// The container keeps ownership. Callers have to test for null, as lazy pictures and computed
// styles can ask outside the library's lifetime.
ManagerContainer* ManagerContainer::instance() {
    return g_container.get();
}

ManagerContainer::ManagerContainer() : m_styleSheets(std::make_unique<StyleSheetList>(*this)) {}

ManagerContainer::~ManagerContainer() {
    // The sheets hold fonts and pictures of the caches: they go first.
    m_styleSheets.reset();
    m_pictures.clear();
    m_fonts.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Resources

void ManagerContainer::decideSource() {
    // Linked resources are the answer unless design mode is on and a skin folder exists. Since
    // this runs once per container, design mode has to be set before the first resource request.
    m_source = kSourceLinked;
    if (!isDesignMode())
        return;
    const std::filesystem::path programFolder =
        m_programFolder ? *m_programFolder : GP::moduleHandle().path.parent_path();
    std::error_code error;
    // The program's folder comes before the current directory; the first "skin" folder that exists
    // is taken and the other is not consulted.
    for (const std::filesystem::path& candidate :
         {programFolder / "skin", std::filesystem::current_path(error) / "skin"}) {
        if (!candidate.empty() && isDirectory(candidate)) {
            m_skinFolder = candidate;
            m_source = kSourceSkin;
            return;
        }
    }
}

std::shared_ptr<GP::Stream> ManagerContainer::getResourceStream(std::string_view name, std::int32_t type,
                                                                bool reportMissing) {
    if (!validType(type))
        return nullptr;
    if (m_source == kSourceUndecided)
        decideSource();
    if (m_source != kSourceSkin)
        return getStreamFromGPResources(name, type, reportMissing);

    // Names use either separator; on disk they are "/". Each part is joined as text, so that a name starting with
    // a separator stays inside the type's folder as the lookup intends.
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string path = m_skinFolder.string() + "/" + kResourceKinds[type].folder + "/" + relative;
    auto stream = std::make_shared<GP::FileStream>();
    bool opened = false;
    try {
        // A directory is ruled out first, since some systems let one be opened for reading. An
        // empty name is such a case: its path is the type's folder itself.
        opened = !isDirectory(path) && stream->fileStorage()->open(path, GP::kStorageRead, GP::kFileNoLock);
    } catch (const std::filesystem::filesystem_error&) {
        opened = false;
    }
    if (opened) {
        // Only streams that really opened are counted; failed requests leave the counter alone.
        ++m_openedStreams[type];
        return stream;
    }
    if (reportMissing)
        reportWidgetLibraryError(
            fmt::format("QWL::ManagerContainer::getResourceStream - can't find resource: {0}", path));
    return nullptr;
}

std::shared_ptr<GP::Stream> ManagerContainer::getStreamFromGPResources(std::string_view name, std::int32_t type,
                                                                       bool reportMissing) {
    if (!validType(type))
        return nullptr;
    auto stream = std::make_shared<GP::ResourceStream>();
    // The module's resource of the matching type is tried first, then the embedded data, which is
    // looked up by name alone.
    if (stream->openNamedResource(GP::moduleHandle(), name, kResourceKinds[type].linkedType) ||
        stream->openEmbedded(name)) {
        ++m_openedStreams[type];
        return stream;
    }
    if (reportMissing)
        reportWidgetLibraryError(
            fmt::format("QWL::ManagerContainer::getStreamFromGPResources - can't load linked resource {}", name));
    return nullptr;
}

// Before the first resource request the source is undecided, and the answer is the one for linked
// resources.
std::string ManagerContainer::skinSourceName() const {
    return m_source == kSourceSkin ? m_skinFolder.string() : std::string("(linked resources)");
}

std::uint64_t ManagerContainer::openedStreams(std::int32_t type) const {
    return validType(type) ? m_openedStreams[type] : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Fonts and pictures

UIA::Font* ManagerContainer::getFont(const UIA::FontDescription& description) {
    // This adds an entry even if the font can't be made, with a null pointer in it. Such a
    // description therefore still shows up when the resource index goes through m_fonts.
    std::shared_ptr<UIA::Font>& font = m_fonts[description];
    if (font)
        return font.get();
    UIA::FontDescription made = description;
    made.faceCache = &UIA::freeTypeLibrary();
    std::unique_ptr<UIA::Font> created;
    // The family flag is looked at first, then the number, and the name is read as a resource only
    // when both are absent. A description with number 1 thus ignores its name unless the family
    // flag is set.
    if ((made.styleFlags & kFontStyleFamily) != 0) {
        created = makeFamilyFont(made);
    } else if (made.resourceNumber != 0) {
        created = std::make_unique<UIA::Font>(made);
    } else if (const std::shared_ptr<GP::Stream> stream = getResourceStream(made.name, kFontResource, true)) {
        created = std::make_unique<UIA::Font>(*stream, made);
    }
    // A font without glyphs (a missing resource, a file that is no font) is not kept: the next request tries
    // again.
    if (created && created->glyphSet())
        font = std::move(created);
    // The cache keeps ownership; callers get a plain pointer, or null if no usable font could be
    // made.
    return font.get();
}

LazyPicture ManagerContainer::makeLazyPicture(const std::string& name, const UIA::PictureProperties& properties) {
    // Name and properties are copied into the recipe, and the container is looked up only when it
    // runs. A LazyPicture that outlives the container thus gives null instead of reaching a
    // destroyed object.
    return LazyPicture([name, properties](float scale) -> std::shared_ptr<UIA::Picture> {
        ManagerContainer* container = ManagerContainer::instance();
        return container != nullptr ? container->pictureAtScale(name, properties, scale) : nullptr;
    });
}

std::shared_ptr<UIA::Picture> ManagerContainer::pictureAtScale(const std::string& name,
                                                               const UIA::PictureProperties& properties, float scale) {
    // The scale enters the key only through the scaled name.
    PictureKey key{UIA::scaledPictureName(name, scale), properties};
    if (const auto cached = m_pictures.find(key); cached != m_pictures.end())
        return cached->second;
    std::shared_ptr<UIA::Picture> slot;
    loadPictureInto(slot, key.first, properties, scale);
    // A failed load is not cached, so the next request reads the file again.
    if (slot)
        m_pictures.emplace(std::move(key), slot);
    return slot;
}

void ManagerContainer::loadPictureInto(std::shared_ptr<UIA::Picture>& slot, const std::string& name,
                                       const UIA::PictureProperties& properties, float scale) {
    // A missing file is reported only at scale 1; at other scales the load ends without a message.
    const std::shared_ptr<GP::Stream> stream = getResourceStream(name, kPictureResource, scale == 1.0f);
    // Without a stream the slot stays as it was: empty on a first load, the previous picture on a
    // reload.
    if (!stream)
        return;
    stream->setByteOrder(GP::kNativeByteOrder);
    // On a reload the existing object is filled again, so everyone who shares it sees the new
    // pixels.
    if (!slot)
        slot = std::make_shared<UIA::Picture>();
    if (!slot->load(*stream, true)) {
        slot.reset();
        return;
    }
    slot->setFrameLayout(properties.frameLayout());
    slot->setFrameCount(static_cast<std::int32_t>(properties.frameCount()));
    // Borders are given in pixels of scale 1 and must grow with the picture; the frame count does
    // not depend on the scale.
    slot->setFixedTop(scaledBorder(properties.fixedTop(), scale));
    slot->setFixedBottom(scaledBorder(properties.fixedBottom(), scale));
    slot->setFixedLeft(scaledBorder(properties.fixedLeft(), scale));
    slot->setFixedRight(scaledBorder(properties.fixedRight(), scale));
    slot->setVerticalFixed((properties.fixedFlags() & UIA::kFixedTopBottom) != 0);
    slot->setHorizontalFixed((properties.fixedFlags() & UIA::kFixedLeftRight) != 0);
    slot->computePartMasks();
}

void ManagerContainer::reloadPictures(float scale) {
    // Pictures linked into the program never change: only a skin folder's files are read again.
    if (m_source != kSourceSkin)
        return;
    // The loop header has no increment, because erasing invalidates the current iterator and
    // returns the next one.
    for (auto entry = m_pictures.begin(); entry != m_pictures.end();) {
        loadPictureInto(entry->second, entry->first.first, entry->first.second, scale);
        // A picture that no longer reads is dropped, so that the next request tries again.
        entry = entry->second ? std::next(entry) : m_pictures.erase(entry);
    }
}

} // namespace OV::QWL
