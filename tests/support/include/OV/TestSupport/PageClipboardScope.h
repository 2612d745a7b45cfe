#pragma once

// The editor's page clipboard is one per process: a test that copies pages keeps this scope for its run, so that the
// clipboard is as the test found it for every test after it in the same process (the first key "<undefined>" and an
// empty document, in a fresh one).

#include "OV/Editor/PageClipboard.h"

#include <pugixml.hpp>

#include <string>

namespace OV::Testing {

class PageClipboardScope {
public:
    PageClipboardScope() : m_key(pageClipboardKey) { m_document.reset(pageClipboardDocument); }
    ~PageClipboardScope() {
        pageClipboardKey = m_key;
        pageClipboardDocument.reset(m_document);
    }
    PageClipboardScope(const PageClipboardScope&) = delete;
    PageClipboardScope& operator=(const PageClipboardScope&) = delete;

private:
    std::string m_key;
    pugi::xml_document m_document;
};

} // namespace OV::Testing
