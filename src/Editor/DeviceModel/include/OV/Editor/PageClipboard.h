#pragma once

// The page clipboard of the editor, one per process and shared by every model: the copied pages as an XML document,
// and the key of the page set they were copied from. Pages paste only into a page set of the same key; the first
// key, "<undefined>", is no page set's, so nothing pastes before the first copy. UI thread only.

#include <string>

namespace pugi {
class xml_document;
}

namespace OV {

extern pugi::xml_document pageClipboardDocument;
extern std::string pageClipboardKey;

} // namespace OV
