/*
 * Turns a family name and two style flags into a font file path by building a fontconfig query,
 * letting the configuration's rules and the defaults fill it in, and reading the file from the
 * best match. Each step that fails ends the search with an empty result.
 */
#include "platform/fonts/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace OV::Platform {

namespace {

struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// The configuration is read once; fontconfig keeps it current itself when it is asked for a match.
FcConfig* configuration() {
    // A failed load is kept too: later calls get null again and do not retry.
    static const std::unique_ptr<FcConfig, ConfigRelease> config(FcInitLoadConfigAndFonts());
    return config.get();
}

} // namespace

std::optional<std::filesystem::path> findFontFile(const std::string& family, bool bold, bool italic) {
    FcConfig* config = configuration();
    if (config == nullptr)
        return std::nullopt;
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configuration's rules run before the defaults, which fill only what is still unset;
    // FcFontMatch expects both to be done.
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern))
        return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return std::nullopt;
    // The string belongs to match, so it is copied into the path before match is destroyed, and is
    // not freed here.
    return std::filesystem::path(reinterpret_cast<const char*>(file));
}

} // namespace OV::Platform
