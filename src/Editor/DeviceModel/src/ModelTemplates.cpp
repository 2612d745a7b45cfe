// The templates of a device model: listing, selecting, adding, deleting, duplicating, moving and naming them, and
// template files and XML. Every change of the current template rebuilds the selection by control id before the
// signals go out, so that the selection never holds another template's settings.

#include "OV/Editor/Model.h"

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QHL2/TemplateListXml.h"

#include <pugixml.hpp>

namespace OV {

namespace {

constexpr const char* kUnnamedTemplate = "<unnamed>";
constexpr const char* kReplacementTemplate = "Template 1";
constexpr const char* kCopySuffix = " copy";

} // namespace

template <class Change> void Model::changeCurrentTemplate(Change&& change) {
    const uint32_t section = selectionSection();
    saveSection(section);
    const std::vector<SelectionList> others = takeAllSelections();
    change();
    rebuildAfterTemplateChange(section, others);
}

uint64_t Model::getTemplateCount() const {
    return getMapHandler().getTemplateCount();
}

std::string Model::getTemplateName(uint64_t index) const {
    std::string name;
    getMapHandler().getTemplateName(index, name);
    return name;
}

std::string Model::getTemplateDisplayName(uint64_t index) const {
    std::string name = getTemplateName(index);
    return name.empty() ? std::string(kUnnamedTemplate) : name;
}

uint64_t Model::getSelectedTemplateIndex() const {
    return getMapHandler().getCurrentTemplateIndexLocked();
}

std::string Model::getSelectedTemplateName() const {
    return getTemplateDisplayName(getSelectedTemplateIndex());
}

void Model::selectTemplate(uint64_t index) {
    if (index == getSelectedTemplateIndex())
        return;
    changeCurrentTemplate([&] { getMapHandler().selectTemplate(index, false); });
    templateChanged(false);
}

void Model::selectNextTemplate() {
    changeCurrentTemplate([&] { getMapHandler().nextTemplate(false); });
    templateChanged(false);
}

void Model::selectPreviousTemplate() {
    changeCurrentTemplate([&] { getMapHandler().previousTemplate(false); });
    templateChanged(false);
}

std::string Model::budgetRefusal() const {
    return m_addedTemplateCheck ? m_addedTemplateCheck(*this, nullptr) : std::string();
}

bool Model::addTemplate(const std::string& name, std::string* refusal) {
    const auto refuse = [refusal](std::string why) {
        if (refusal != nullptr)
            *refusal = std::move(why);
        return false;
    };
    QHL2::MapHandler& handler = getMapHandler();
    if (handler.getTemplateCount() >= QHL2::kMaxTemplatesPerController)
        return refuse(QHL2::templateListFullMessage());
    // The template is checked as it is once added and made current (which gives it more to write than a fresh one):
    // the list as it now is, and a template the configuration cannot hold goes again.
    const std::vector<SelectionList> taken = takeAllSelections();
    const uint64_t previousIndex = getSelectedTemplateIndex();
    const bool added = handler.addTemplate(name, true);
    if (std::string why = added ? budgetRefusal() : std::string(); !why.empty()) {
        handler.deleteTemplate(handler.getCurrentTemplateIndexLocked());
        handler.selectTemplate(previousIndex, false);
        rebuildEverySection(taken);
        return refuse(std::move(why));
    }
    rebuildEverySection(taken);
    templateListChanged();
    templateChanged(false);
    return added;
}

void Model::deleteSelectedTemplate(const std::set<uint64_t>& indices) {
    changeCurrentTemplate([&] {
        QHL2::MapHandler& handler = getMapHandler();
        const uint64_t count = handler.getTemplateCount();
        // Only indices of templates count: the list must never end up empty.
        const auto doomed = static_cast<uint64_t>(std::distance(indices.begin(), indices.lower_bound(count)));
        // A full list makes room for the replacement by deleting its last template, which is doomed anyway.
        const bool makeRoom = doomed >= count && count >= QHL2::kMaxTemplatesPerController;
        if (makeRoom)
            handler.deleteTemplate(count - 1);
        if (doomed >= count)
            handler.addTemplate(kReplacementTemplate, true);
        for (auto index = indices.rbegin(); index != indices.rend(); ++index)
            if (*index < count && !(makeRoom && *index == count - 1))
                handler.deleteTemplate(*index);
    });
    templateListChanged();
    templateChanged(false);
}

bool Model::duplicateTemplates(const std::set<uint64_t>& indices, std::string* refusal) {
    bool all = true;
    if (!indices.empty()) {
        uint64_t position = *indices.rbegin() + 1;
        for (auto index = indices.begin(); index != indices.end(); ++index) {
            const std::string name = getTemplateName(*index) + kCopySuffix;
            const bool last = std::next(index) == indices.end();
            if (!QHL2::duplicateTemplate(getMapHandler(), *index, position, name, false, last))
                continue;
            // A copy is checked once made, with the list as it now is; one the configuration cannot hold goes again.
            if (std::string why = budgetRefusal(); !why.empty()) {
                getMapHandler().deleteTemplate(position);
                if (refusal != nullptr)
                    *refusal = std::move(why);
                all = false;
                break;
            }
            ++position;
        }
    }
    templateListChanged();
    templateChanged(false);
    return all;
}

void Model::moveTemplate(uint64_t from, uint64_t to) {
    if (from == to)
        return;
    const uint32_t section = selectionSection();
    saveSection(section);
    getMapHandler().moveTemplate(from, to);
    reselectByName(previousSelection[section], section);
    templateListChanged();
    templateChanged(false);
}

void Model::setTemplateName(uint64_t index, const std::string& name) {
    getMapHandler().setTemplateName(index, name.empty() ? std::string(kUnnamedTemplate) : name);
    templateChanged(false);
}

bool Model::openTemplateFile(const std::filesystem::path& path, bool asNewTemplate, bool flag, std::string* refusal) {
    QHL2::MapHandler& handler = getMapHandler();
    const std::vector<SelectionList> taken = takeAllSelections();
    const uint64_t previousIndex = getSelectedTemplateIndex();
    if (asNewTemplate && !handler.addTemplate(std::string(), true)) {
        // A full list takes no further template; the current one is not replaced either.
        rebuildEverySection(taken);
        if (refusal != nullptr)
            *refusal = QHL2::templateListFullMessage();
        return false;
    }
    bool ok = QHL2::TemplateCollectionFile(handler).importTemplateFromFile(path);
    // A new template is checked once read, with the list as it now is: one the configuration cannot hold goes again.
    if (std::string why = ok && asNewTemplate ? budgetRefusal() : std::string(); !why.empty()) {
        ok = false;
        if (refusal != nullptr)
            *refusal = std::move(why);
    }
    if (!ok && asNewTemplate) {
        // A file that cannot be read adds no empty template: the one made for it goes again.
        handler.deleteTemplate(handler.getCurrentTemplateIndexLocked());
        handler.selectTemplate(previousIndex, false);
    }
    rebuildEverySection(taken);
    if (!ok)
        return false;

    editingSuspended = true;
    try {
        if (asNewTemplate)
            templateListChanged();
        templateChanged(false);
    } catch (...) {
        editingSuspended = false;
        throw;
    }
    editingSuspended = false;
    onSelectionContentChanged(flag ? SelectionContentUpdateScope::Assignments : SelectionContentUpdateScope::Templates);
    return true;
}

bool Model::saveTemplateFile(uint64_t index, const std::filesystem::path& path) {
    const bool saved = QHL2::TemplateCollectionFile(getMapHandler()).exportTemplateToFile(index, path);
    onSelectionContentChanged(SelectionContentUpdateScope::Assignments);
    return saved;
}

void Model::readTemplateXml(pugi::xml_node element, uint32_t index) {
    changeCurrentTemplate([&] { QHL2::readTemplateXml(getMapHandler(), element, index); });
}

void Model::writeTemplateXml(pugi::xml_node element, uint32_t index) {
    QHL2::writeTemplateXml(getMapHandler(), element, index);
    onSelectionContentChanged(SelectionContentUpdateScope::Templates);
}

bool Model::readTemplatesXml(pugi::xml_node element) {
    QHL2::TemplateReadBudget budget = QHL2::TemplateReadBudget::unlimited();
    return readTemplatesXml(element, budget);
}

bool Model::readTemplatesXml(pugi::xml_node element, QHL2::TemplateReadBudget& budget) {
    const std::vector<SelectionList> taken = takeAllSelections();
    const bool changed = QHL2::readTemplatesXml(getMapHandler(), element, false, budget);
    rebuildEverySection(taken);
    if (changed)
        templateChanged(false);
    return changed;
}

void Model::writeTemplatesXml(pugi::xml_node element) {
    QHL2::writeTemplatesXml(getMapHandler(), element);
}

} // namespace OV
