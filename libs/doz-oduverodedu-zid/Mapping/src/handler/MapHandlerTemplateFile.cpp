// The map handler's template collection file: loading, saving and reloading it through TemplateCollectionFile.

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateCollectionFile.h"

namespace OV::QHL2 {

bool MapHandler::loadTemplates() {
    return TemplateCollectionFile(*this).loadTemplates();
}

bool MapHandler::saveTemplates() {
    return TemplateCollectionFile(*this).saveTemplates();
}

bool MapHandler::reloadTemplatesIfChanged() {
    return TemplateCollectionFile(*this).reloadTemplatesIfChanged();
}

bool MapHandler::saveTemplatesWithoutWaiting() {
    return TemplateCollectionFile::withoutWaiting(*this).saveTemplates();
}

bool MapHandler::reloadTemplatesWithoutWaiting() {
    return TemplateCollectionFile::withoutWaiting(*this).reloadTemplatesIfChanged();
}

} // namespace OV::QHL2
