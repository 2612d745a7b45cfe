// The map handler's template collection file: loading, saving and reloading it through TemplateCollectionFile.

#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateCollectionFile.h"

namespace OV::QHL2 {

namespace {

constexpr const char* kTemplateLogChannel = "Templates";

} // namespace

bool MapHandler::loadTemplates() {
    return TemplateCollectionFile(*this).loadTemplates();
}

bool MapHandler::saveTemplates() {
    TemplateCollectionFile file(*this);
    const bool saved = file.saveTemplates();
    return reportedSave(saved, file.failure());
}

bool MapHandler::reloadTemplatesIfChanged() {
    return TemplateCollectionFile(*this).reloadTemplatesIfChanged();
}

bool MapHandler::saveTemplatesWithoutWaiting() {
    TemplateCollectionFile file = TemplateCollectionFile::withoutWaiting(*this);
    const bool saved = file.saveTemplates();
    return reportedSave(saved, file.failure());
}

bool MapHandler::reportedSave(bool saved, const std::string& failure) {
    {
        const std::lock_guard guard(saveFailureMutex);
        if (saved || failure == saidSaveFailure) {
            if (saved)
                saidSaveFailure.clear();
            return saved;
        }
        saidSaveFailure = failure;
    }
    // The change stays marked and is written by a later save (the next unplug, the end of the program).
    if (isLogEnabled(kLogError, kTemplateLogChannel))
        logPrint(kLogError, "%s: the templates of %s were not saved: %s\n", kTemplateLogChannel, deviceName.c_str(),
                 failure.c_str());
    if (templatesNotSavedCallback)
        templatesNotSavedCallback(failure);
    return false;
}

bool MapHandler::reloadTemplatesWithoutWaiting() {
    return TemplateCollectionFile::withoutWaiting(*this).reloadTemplatesIfChanged();
}

} // namespace OV::QHL2
