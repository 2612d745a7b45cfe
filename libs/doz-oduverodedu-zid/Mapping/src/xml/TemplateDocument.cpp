/*
 * Keeps one text under two parsers and moves from the compact one to the library when the first
 * gives up. Both parse calls remember where the bytes are, so that parseWithLibrary can start over
 * at once or later from finish. Afterwards m_isCompact decides which tree root answers from.
 */
#include "TemplateDocument.h"

namespace OV::QHL2 {

bool TemplateDocument::parse(std::string_view bytes) {
    m_bytes = bytes;
    m_buffer = nullptr;
    m_isCompact = m_compact.parseInSteps(bytes);
    return m_isCompact || parseWithLibrary();
}

bool TemplateDocument::parseInPlace(std::string& buffer) {
    m_bytes = buffer;
    m_buffer = &buffer;
    m_isCompact = m_compact.parseInSteps(buffer);
    return m_isCompact || parseWithLibrary();
}

bool TemplateDocument::parseWithLibrary() {
    m_isCompact = false;
    // Parsing in place overwrites the buffer and leaves the tree pointing into it, so the buffer
    // must outlive the document. Its text is still intact here because the compact parser worked
    // on a copy.
    const pugi::xml_parse_result result =
        m_buffer != nullptr
            ? m_library.load_buffer_inplace(m_buffer->data(), m_buffer->size(), pugi::parse_full, pugi::encoding_auto)
            : m_library.load_buffer(m_bytes.data(), m_bytes.size(), pugi::parse_full, pugi::encoding_auto);
    m_libraryParsed = static_cast<bool>(result);
    return m_libraryParsed;
}

bool TemplateDocument::finish() {
    if (!m_isCompact)
        return m_libraryParsed;
    m_compact.parseRest();
    return !m_compact.failed() || parseWithLibrary();
}

XmlNode TemplateDocument::root() const {
    if (m_isCompact)
        return m_compact.documentElement();
    return m_library.document_element();
}

} // namespace OV::QHL2
