#include "OV/GP/Localizer.h"

namespace OV::GP {

const std::string& Localizer::translate(const char* english) {
    if (english == nullptr)
        return empty_;
    const auto cached = cache_.find(english);
    if (cached != cache_.end())
        return cached->second;
    return cache_.emplace(english, std::string(table_.lookup(english))).first->second;
}

Localizer& applicationStrings() {
    static Localizer localizer("application");
    return localizer;
}

Localizer& libraryStrings() {
    static Localizer localizer("lib");
    return localizer;
}

} // namespace OV::GP
