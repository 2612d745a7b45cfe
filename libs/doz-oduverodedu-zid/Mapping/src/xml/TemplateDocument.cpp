#include "TemplateDocument.h"

namespace OV::QHL2 {

bool TemplateDocument::parse(std::string_view bytes) {
    m_isCompact = m_compact.parse(bytes);
    if (m_isCompact)
        return true;
    return static_cast<bool>(m_library.load_buffer(bytes.data(), bytes.size(), pugi::parse_full, pugi::encoding_auto));
}

bool TemplateDocument::parseInPlace(std::string& buffer) {
    m_isCompact = m_compact.parse(buffer);
    if (m_isCompact)
        return true;
    return static_cast<bool>(
        m_library.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_full, pugi::encoding_auto));
}

XmlNode TemplateDocument::root() const {
    if (m_isCompact)
        return m_compact.documentElement();
    return m_library.document_element();
}

} // namespace OV::QHL2
