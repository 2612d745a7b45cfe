// The page clipboard's two objects.

#include "OV/Editor/PageClipboard.h"

#include <pugixml.hpp>

namespace OV {

pugi::xml_document pageClipboardDocument;
std::string pageClipboardKey = "<undefined>";

} // namespace OV
