#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"

#include "OV/GP/StringUtils.h"

#include <stdexcept>

namespace OV::BRKCOMMON::HOSTING {

namespace {

inline char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool isAsciiOnly(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The next element of a path from position at on; the root "/" is an element of its own, repeated separators
// count as one and a trailing separator leaves an empty last element.
std::string_view nextElement(std::string_view path, std::size_t& at, bool& done) {
    if (at == 0 && !path.empty() && path[0] == '/') {
        at = path.find_first_not_of('/');
        if (at == std::string_view::npos) {
            at = path.size();
            done = true;
        }
        return path.substr(0, 1);
    }
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view element = path.substr(at, end - at);
    if (end == path.size()) {
        done = true;
    } else {
        at = path.find_first_not_of('/', end);
        if (at == std::string_view::npos) {
            at = path.size(); // the trailing separator's empty element comes next
        }
    }
    return element;
}

// Elements compared as UTF-16 strings: the lenient conversion of each, needed only where a byte is not ASCII.
int compareElements(std::string_view a, std::string_view b) {
    if (isAsciiOnly(a) && isAsciiOnly(b)) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const std::u16string wa = OV::GP::toWide(a);
    const std::u16string wb = OV::GP::toWide(b);
    const int c = wa.compare(wb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int PluginPathLess::compare(std::string_view a, std::string_view b) {
    // Fast path: where the first differing bytes are both ASCII and neither is a separator, both paths share every
    // element boundary before them, and these bytes decide the element that holds them.
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    if (i < common) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca < 0x80 && cb < 0x80 && ca != '/' && cb != '/')
            return ca < cb ? -1 : 1;
    } else if (a.size() == b.size()) {
        return 0;
    }
    std::size_t atA = 0, atB = 0;
    bool doneA = a.empty(), doneB = b.empty();
    while (!doneA && !doneB) {
        const std::string_view ea = nextElement(a, atA, doneA);
        const std::string_view eb = nextElement(b, atB, doneB);
        if (const int c = compareElements(ea, eb); c != 0)
            return c;
    }
    if (doneA && doneB)
        return 0;
    return doneA ? -1 : 1;
}

bool PluginCollectionDetail::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ua = static_cast<signed char>(upperAscii(a[i]));
        const auto ub = static_cast<signed char>(upperAscii(b[i]));
        if (ua != ub)
            return ua < ub;
    }
    return a.size() < b.size();
}

PluginCollection::const_iterator PluginCollection::insert(PluginDescriptorPtr descriptor) {
    if (!descriptor)
        throw std::invalid_argument("PluginCollection::insert: null descriptor");
    return m_container.insert(std::move(descriptor)).first;
}

void PluginCollection::insertAll(const std::vector<PluginDescriptorPtr>& descriptors) {
    for (const auto& descriptor : descriptors)
        if (!descriptor)
            throw std::invalid_argument("PluginCollection::insertAll: null descriptor");
    m_container.insert(descriptors.begin(), descriptors.end());
}

} // namespace OV::BRKCOMMON::HOSTING
