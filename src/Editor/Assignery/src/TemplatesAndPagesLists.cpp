// The template and page lists of TemplatesAndPages: filling and wiring rows, marking by click, row drags, dropped
// template files, the edit and context menus and the list commands.

#include "OV/Assignery/TemplatesAndPages.h"

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/Localizer.h"
#include "OV/GP/MessageBox.h"
#include "OV/GP/StringUtils.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/DragDrop.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>

namespace OV {

namespace {

// Returns a reference to the translated text, so a caller that wants to change it must take a copy
// first, as newTemplate does.
const std::string& translated(const char* english) {
    return GP::applicationStrings().translate(english);
}

// Row states the row filler sets on a row and its two children.
void setRowSelected(ListBar& row, bool current) {
    // The row and its two children each hold their own selected state, so all three are set
    // together; otherwise the number or the name would look different from its row.
    row.setSelected(current);
    row.leftLabel().setSelected(current);
    row.rightEdit().setSelected(current);
}

// The letter of page-set 1's rows: A for the first page, then the following code points (numbers past the
// basic plane's letters, which a page set never comes near).
std::string pageLetter(std::uint64_t index) {
    // The limit keeps 65 + index at or below 0xD7FF. The next code unit, 0xD800, begins the
    // surrogates, which cannot stand alone in UTF-16 and so could not be turned into UTF-8.
    constexpr std::uint64_t kLastLetterIndex = 0xD7FF - 65;
    if (index > kLastLetterIndex)
        return std::to_string(index + 1);
    // Index 0 gives A and index 25 gives Z. Index 26 gives 65 + 26 = 91, which is "[", because the
    // letters do not start over as AA.
    return GP::toUtf8(std::u16string(1, char16_t(65 + index)));
}

// Every connection of the row's five signals goes: the row may have shown another item before.
void unwireRow(ListBar& row) {
    // Without this a refilled row would keep its old handlers beside the new ones, and one click
    // would also select the item the row showed before.
    row.nameCommitted.disconnectAll();
    row.clicked.disconnectAll();
    row.contextMenuRequested.disconnectAll();
    row.markClicked.disconnectAll();
    row.wheelMoved.disconnectAll();
}

void showNumber(QWL::Button& label, const std::string& text) {
    // The text must be set before the label is sized, as the size is taken from it.
    label.setText(text);
    label.sizeToText();
}

// A drop names its point in the window's coordinates (a drag request's point is the widget's own): the row under
// it is found from the list's own.
QWL::Point dropPointIn(const QWL::Widget& list, const UIA::DragDropReceiveEventData& drop) {
    // A list whose origin is (100, 40) turns a drop at (130, 95) into its own point (30, 55),
    // which is what rowAtPoint expects.
    const QWL::Point& origin = list.getAbsolutePosition();
    return {drop.x - origin.x, drop.y - origin.y};
}

} // namespace

// Marks a list command as running for as long as it is in scope, on every way out of the function.
// syncTemplateListSelection reads the flag and then leaves the marks to the command.
class TemplatesAndPages::CommandScope {
public:
    explicit CommandScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // The end clears the flag and does not restore an earlier value, so scopes must not be nested:
    // the inner one would end the outer one's protection too early.
    ~CommandScope() { m_flag = false; }
    // A copy would clear the flag when it ends, while the first scope is still running, so copying
    // is ruled out.
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    bool& m_flag;
};

// Values count from 0, so 3 is "Linear". From 7 on the fallback text is given, which also keeps
// the array from being read past its end.
const char* velocityCurveName(std::uint32_t value) {
    static const char* const names[] = {"Soft 3", "Soft 2", "Soft 1", "Linear", "Hard 1", "Hard 2", "Hard 3"};
    return value < 7 ? names[value] : "<Invalid>";
}

// Ports count from 1, unlike the curves and shift modes, so 0 gives the fallback text.
const char* midiPortName(std::uint32_t value) {
    return value == 1 ? "Internal" : value == 2 ? "External" : "<Invalid>";
}

const char* shiftModeName(std::uint32_t value) {
    return value == 0 ? "Gate" : value == 1 ? "Toggle" : "<Invalid>";
}

// Wraps one template in the same root element and version as a configuration. copyMarked then
// looks for the template as a child of that root.
void writeTemplateCopy(Model& model, std::uint64_t index, pugi::xml_document& document) {
    pugi::xml_node root = document.append_child(ControllerManager::kConfigurationRoot);
    root.append_attribute("version") = ControllerManager::kConfigurationVersion;
    model.writeTemplateXml(root, std::uint32_t(index));
}

TemplatesAndPages::TemplatesAndPages(std::function<ControllerManager*()> manager, QWL::Widget& host, Hooks hooks)
    : m_manager(std::move(manager)), m_host(host), m_hooks(std::move(hooks)) {}

TemplatesAndPages::~TemplatesAndPages() = default;

// The manager is asked for anew on each call and nothing is kept, so handlers connected earlier
// act on the model selected when they run. Null comes back when there is no manager function, no
// manager or no selected model, and callers must check for it.
Model* TemplatesAndPages::selectedModel() const {
    const ControllerManager* manager = m_manager ? m_manager() : nullptr;
    return manager != nullptr ? manager->getSelectedModel() : nullptr;
}

IController* TemplatesAndPages::selectedController() const {
    const ControllerManager* manager = m_manager ? m_manager() : nullptr;
    return manager != nullptr ? manager->getSelectedController() : nullptr;
}

bool TemplatesAndPages::isTemplateList(const EditingRowList* list) const {
    // The null check must stay: a template list that is gone also locks to null, and two nulls
    // would compare as equal.
    return list != nullptr && list == m_templates.lock().get();
}

// Turns a bare pointer back into an owned list, but only if it is one of the page lists in use
// now. A null pointer, the template list and a page list that has been replaced all give null.
// Menu and click handlers rely on this to drop commands for a list that is no longer shown.
std::shared_ptr<PageList> TemplatesAndPages::findPageList(const QWL::VectorBase* list) const {
    for (std::uint32_t pageSet = 0; pageSet < kPageSetCount; ++pageSet) {
        std::shared_ptr<PageList> pages = getPageList(pageSet);
        if (pages != nullptr && pages.get() == list)
            return pages;
    }
    return nullptr;
}

// --- rows ---

std::uint64_t TemplatesAndPages::templateRowCount() const {
    const Model* model = selectedModel();
    return model != nullptr ? model->getTemplateCount() : 0;
}

// Fills one row for the template at this index. Rows are reused for other items, so everything
// that depends on the index is set again here, handlers included.
void TemplatesAndPages::setupTemplateRow(ListBar& row, std::uint64_t index) {
    Model* model = selectedModel();
    const std::shared_ptr<TemplateList> list = m_templates.lock();
    if (model == nullptr || list == nullptr)
        return;
    const bool current = index == model->getSelectedTemplateIndex();
    setRowSelected(row, current);
    // The current template's row is never shown as marked for editing, even when it is among the
    // marks, so its selected look is the only one it has.
    row.setProperty(WidgetPropertyNames::editingActive, !current && list->isMarked(index) ? "true" : "false");
    showNumber(row.leftLabel(), std::to_string(index + 1));
    // A row being renamed keeps what the user typed.
    if (!row.isRenaming())
        row.rightEdit().setText(model->getTemplateName(index), false);

    unwireRow(row);
    // The handler captures the index and not the model, and looks up the model when the name is
    // committed. It is therefore right only until the row is filled again, when unwireRow drops
    // it.
    row.nameCommitted.connect([this, index](const std::string& text) {
        if (Model* m = selectedModel())
            m->setTemplateName(index, text);
    });
    row.clicked.connect([this, index] {
        if (Model* m = selectedModel())
            m->selectTemplate(index);
    });
    row.contextMenuRequested.connect([this] { showTemplateContextMenu(); });
    row.markClicked.connect([this, index](bool extend) { markTemplateRowByClick(index, extend); });
    TemplateList* rawList = list.get();
    row.wheelMoved.connect([rawList](UIA::MouseWheelEventData* e) { rawList->onWheel(e); });
    row.setRowDrag(
        [](const GP::Point&) { return true; },
        [rawList, index] { rawList->startRowDrag(UIA::DragDropSupport::kDropEffectMove, std::int32_t(index)); });
}

// Works like setupTemplateRow, but takes the current page and the names from the list and not from
// the model. The selected look is set before the model is checked, so it is right even when no
// model is there.
void TemplatesAndPages::setupPageRow(PageList& list, ListBar& row, std::uint64_t index) {
    const bool current = index == list.getCurrentPage();
    setRowSelected(row, current);
    Model* model = selectedModel();
    if (model == nullptr)
        return;
    const std::uint32_t pageSet = list.getPageSet();
    // A template that has the shift mode property, or a page set that is not visible, makes the
    // rows fixed: they show no marks and cannot be dragged. The value is captured when the row is
    // filled, so a change needs a refill.
    const bool editable =
        !model->templateProperties().hasProperty(QHL2::PropertyKey::ShiftMode, 0) && model->isPageSetVisible(pageSet);
    // Only page set 1 is lettered; the others are numbered from 1, so index 0 reads "A" there and
    // "1" elsewhere.
    if (pageSet == 1)
        showNumber(row.leftLabel(), pageLetter(index));
    else
        row.leftLabel().setText(std::to_string(index + 1));
    // The index is checked against the names because the row may be filled while the list holds
    // fewer of them. A row being renamed keeps the text being typed.
    if (!row.isRenaming() && index < list.getPageNames().size())
        row.rightEdit().setText(list.getPageNames()[index], false);
    row.setProperty(WidgetPropertyNames::editingActive,
                    editable && !current && list.isMarked(index) ? "true" : "false");

    unwireRow(row);
    row.nameCommitted.connect([this, pageSet, index](const std::string& text) {
        if (Model* m = selectedModel())
            m->setPageName(pageSet, std::uint32_t(index), text);
    });
    row.clicked.connect([this, pageSet, index] {
        if (Model* m = selectedModel())
            m->selectPage(pageSet, index);
    });
    // The handlers hold the list weakly, so a row that is still wired does not keep a dropped list
    // alive.
    const std::weak_ptr<PageList> weakList = std::static_pointer_cast<PageList>(list.shared_from_this());
    // A page set limited to one page has nothing to add or delete, so its rows get no context
    // menu. No limit is given as -1, which becomes the largest unsigned number in the cast and
    // passes the test.
    if (std::uint64_t(model->getMaxPageCount(pageSet)) >= 2)
        row.contextMenuRequested.connect([this, weakList, index] { showPageContextMenu(weakList, index); });
    row.markClicked.connect([this, weakList, index](bool extend) { markPageRowByClick(weakList, index, extend); });
    row.wheelMoved.connect([this](UIA::MouseWheelEventData* e) {
        if (m_hooks.pageWheel)
            m_hooks.pageWheel(e);
    });
    PageList* rawList = &list;
    row.setRowDrag(
        [editable](const GP::Point&) { return editable; },
        [rawList, index] { rawList->startRowDrag(UIA::DragDropSupport::kDropEffectMove, std::int32_t(index)); });
}

void TemplatesAndPages::markTemplateRowByClick(std::uint64_t row, bool extend) {
    if (const std::shared_ptr<TemplateList> list = m_templates.lock()) {
        list->markByClick(row, extend);
        list->requestLayout();
    }
}

void TemplatesAndPages::markPageRowByClick(const std::weak_ptr<PageList>& weakList, std::uint64_t row, bool extend) {
    // Locking alone would only show that the list still exists. Going through findPageList also
    // makes sure it is still one of the lists in use.
    const std::shared_ptr<PageList> list = findPageList(weakList.lock().get());
    if (list == nullptr)
        return;
    list->markByClick(row, extend);
    list->requestLayout();
}

// --- drags ---

std::int64_t TemplatesAndPages::dropTargetRow(UIA::DragDropReceiveEventData* drop, std::int32_t source,
                                              QWL::VectorBase& list) {
    if (drop == nullptr)
        return -1;
    // rowAtPoint counts from the first row on screen, so the scroll position is added to get the
    // item. If the list starts at item 4 and the drop is on shown row 2, the target is item 6.
    const std::int32_t shown = list.rowAtPoint(dropPointIn(list, *drop));
    std::int64_t target = shown < 0 ? -1 : std::int64_t(list.firstShownItem()) + shown;
    // Taking the dragged row out moves the rows below it up by one, so a target further down is
    // lowered. Dragging row 2 onto row 5 gives 4; dragging row 5 onto row 2 leaves 2.
    if (target > source)
        --target;
    // This covers a drop beside the rows and a drop that changes nothing. The row just below the
    // source counts as the latter: source 2 onto row 3 is lowered to 2. The effect is set to none
    // to tell the drag's source that nothing was moved.
    if (target < 0 || target == source) {
        drop->effect = UIA::DragDropSupport::kDropEffectNone;
        return -1;
    }
    drop->effect = UIA::DragDropSupport::kDropEffectMove;
    return target;
}

void TemplatesAndPages::dropTemplateRow(UIA::DragDropReceiveEventData* drop, std::int32_t source) {
    const std::shared_ptr<TemplateList> list = m_templates.lock();
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr)
        return;
    const std::int64_t target = dropTargetRow(drop, source, *list);
    // Returning here also keeps -1 from reaching the casts below, which would turn it into a huge
    // index.
    if (target < 0)
        return;
    model->moveTemplate(std::uint64_t(source), std::uint64_t(target));
    list->requestLayout();
}

void TemplatesAndPages::dropPageRow(UIA::DragDropReceiveEventData* drop, std::int32_t draggedRow, PageList& list) {
    Model* model = selectedModel();
    if (model == nullptr)
        return;
    const std::int64_t target = dropTargetRow(drop, draggedRow, list);
    if (target < 0)
        return;
    model->movePage(list.getPageSet(), std::uint64_t(draggedRow), std::uint64_t(target));
    // The page list keeps its own names and current page, which setupPageRow reads, so it is
    // reloaded from the model after the move; the template list only needs a new layout.
    list.reload(*model);
}

// Answers each move of a file drag over the template list. It accepts only when a dragged path
// fits the file type of the selected model and the pointer is over a row, and it shows the drop
// indicator at that row. endTemplateFileDrag must follow, so that the next drag does not start
// with this one's answer.
bool TemplatesAndPages::acceptTemplateFileDrag(UIA::DragDropRequestEventData* request) {
    const std::shared_ptr<TemplateList> list = m_templates.lock();
    Model* model = selectedModel();
    if (request == nullptr || list == nullptr || model == nullptr)
        return false;
    const GP::FileType* type = findRegisteredFileType(model->kind);
    const auto [paths, isFileList] = UIA::dragDropFileListOf(request->data);
    if (type == nullptr || !isFileList)
        return false;
    // A move whose data names no paths (a source that hands them with the first move only) keeps the drag's first
    // answer.
    if (!paths.empty() || !m_fileDragMatches)
        m_fileDragMatches = std::any_of(paths.begin(), paths.end(),
                                        [type](const std::string& path) { return type->matchesPath(path); });
    // By now the optional has a value: when it was empty, the condition above filled it. A first
    // move without paths stores false, and a later move that does name paths works the answer out
    // again.
    if (!*m_fileDragMatches)
        return false;
    const std::int32_t row = list->rowAtPoint({request->x, request->y});
    // Leaving the rows hides the indicator but keeps the stored match, so the drag is accepted
    // again when it comes back over a row.
    if (row < 0) {
        list->hideDropIndicator();
        return false;
    }
    list->showDropIndicator(row);
    return QWL::acceptDrag(list.get(), request, UIA::DragDropSupport::kDropEffectCopy);
}

bool TemplatesAndPages::dropTemplateFiles(UIA::DragDropReceiveEventData* drop, const std::vector<std::string>& paths) {
    const std::shared_ptr<TemplateList> list = m_templates.lock();
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr)
        return false;
    const GP::FileType* type = findRegisteredFileType(model->kind);
    if (type == nullptr)
        return false;
    std::vector<std::string> templates;
    // A mixed drop is not refused as a whole: files of other types are left out and the rest are
    // opened.
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(templates),
                 [type](const std::string& path) { return type->matchesPath(path); });
    if (templates.empty())
        return false;
    const std::int32_t shown = drop != nullptr ? list->rowAtPoint(dropPointIn(*list, *drop)) : -1;
    // A missing drop event or a drop beside the rows gives -1, and the opened templates then stay
    // at the end of the list.
    const std::int64_t target = shown < 0 ? -1 : std::int64_t(list->firstShownItem()) + shown;
    for (const std::string& path : templates) {
        // The first file that fails to open ends the loop. Templates opened before it stay, and
        // the function still returns true, since the drop held files meant for this list.
        if (!model->openTemplateFile(path, true, false))
            break;
        // A file is opened as the last template, so its index is read again from the count each
        // time round. Moving it to the target row is a separate step after that.
        const std::uint64_t appended = model->getTemplateCount() - 1;
        if (target >= 0 && std::uint64_t(target) != appended) {
            model->moveTemplate(appended, std::uint64_t(target));
            list->requestLayout();
        }
    }
    return true;
}

void TemplatesAndPages::endTemplateFileDrag() {
    // Resetting to no value, and not to false, makes the next drag's first move work out its own
    // answer.
    m_fileDragMatches.reset();
    if (const std::shared_ptr<TemplateList> list = m_templates.lock())
        list->hideDropIndicator();
}

// --- menus ---

void TemplatesAndPages::fillTemplateEditMenu(QWL::ButtonMenu& menu) {
    QWL::MenuBar& items = *menu.getMenu();
    // The menu is filled again on each call, so the old items go first. The clearing has to be
    // here because fillTemplateListMenu only appends.
    items.items.clear();
    items.addItem(translated("New"), [this] { newTemplate(); });
    items.addItem(translated("Open"), [this] {
        if (m_hooks.openTemplate)
            m_hooks.openTemplate(true);
    });
    items.addSeparator();
    // Adds nothing when there is no model or list, so New, Open and the separator are what is left
    // in that case.
    fillTemplateListMenu(items);
}

void TemplatesAndPages::fillTemplateListMenu(QWL::MenuBar& menu) {
    Model* model = selectedModel();
    const std::shared_ptr<TemplateList> list = m_templates.lock();
    if (model == nullptr || list == nullptr)
        return;
    // Menu items can outlive the list they were made for, so each holds it weakly, and the command
    // checks it again when chosen.
    const std::weak_ptr<EditingRowList> target = std::static_pointer_cast<EditingRowList>(list);
    menu.addItem(translated("Export"), [this, target] { onTemplateListMenuCommand(target); });
    menu.addItem(translated("Duplicate"), [this, target] { duplicateMarked(target); });
    const std::uint32_t units = model->getMaxUnitCount();
    // Copy To needs a second unit of the same device. The model's own unit and units without a
    // controller are left out, so the submenu can come out empty.
    if (units >= 2) {
        std::shared_ptr<QWL::MenuBar> copyTo = menu.addSubMenu(translated("Copy To"));
        const std::string name = model->getDisplayName();
        for (std::uint32_t unit = 0; unit < units; ++unit) {
            if (unit == model->getUnitIndex())
                continue;
            // The manager is used without a check because selectedModel above has already got a
            // model from it.
            IController* controller = m_manager()->findControllerByDisplayName(name, unit);
            if (controller == nullptr)
                continue;
            // Units count from 0 inside and from 1 in the menu, so unit 1 is shown with " - 2"
            // after the device's name.
            copyTo->addItem(name + " - " + std::to_string(unit + 1),
                            [this, target, controller] { copyMarked(target, controller); });
        }
    }
    // Offered only with exactly one mark on a connected device that supports it, and then greyed
    // out unless the model has the focus.
    if (model->supportsStandaloneDefault() && model->isConnected() && list->marks().size() == 1) {
        QWL::MenuItem* item = menu.addItem(translated("Set as Standalone Default"), [this] {
            if (Model* m = selectedModel(); m != nullptr && m_hooks.askStandaloneDefault)
                m_hooks.askStandaloneDefault(*m);
        });
        item->enabled = model->isFocused();
    }
    QWL::MenuItem* remove = menu.addItem(translated("Delete"), [this, target] { deleteMarked(target); });
    const std::uint64_t count = model->getTemplateCount();
    // At least one template must remain. With three templates, two marks allow deleting and three
    // do not. The test on the count is needed as well, because one template and no marks would
    // pass the second test alone.
    remove->enabled = count > 1 && list->marks().size() < count;
}

void TemplatesAndPages::fillPageListMenu(QWL::MenuBar& menu, std::uint32_t pageSet) {
    menu.items.clear();
    IController* controller = selectedController();
    Model* model = controller != nullptr ? controller->getModel() : nullptr;
    const std::shared_ptr<PageList> list = getPageList(pageSet);
    if (model == nullptr || list == nullptr)
        return;
    const std::uint64_t count = list->getPageNames().size();
    // No limit is given as -1 and becomes the largest unsigned number here, so count < maximum
    // then always holds and the items that add pages stay enabled.
    const auto maximum = std::uint64_t(model->getMaxPageCount(pageSet));
    const std::weak_ptr<EditingRowList> target = std::static_pointer_cast<EditingRowList>(list);
    menu.addItem(translated("New"), [this, pageSet, count] { newPage(pageSet, count); })->enabled = count < maximum;
    menu.addItem(translated("Duplicate"), [this, target] { duplicateMarked(target); })->enabled = count < maximum;
    menu.addSeparator();
    // The controller is passed only because copyMarked needs one for templates; for pages it works
    // on the selected model and ignores it.
    menu.addItem(translated("Copy"), [this, target, controller] { copyMarked(target, controller); });
    menu.addItem(translated("Paste"), [this, target, controller] { pastePages(target, controller); })->enabled =
        model->canPastePages(pageSet) && count < maximum;
    menu.addItem(translated("Delete"), [this, target] { deleteMarked(target); })->enabled =
        count > 1 && list->marks().size() < count;
}

void TemplatesAndPages::popUp(const std::shared_ptr<QWL::MenuBar>& filled, QWL::VectorBase& list) {
    auto popup = std::make_shared<QWL::PopupMenu>(true);
    popup->initPopupMenu("TemplateEditStyle");
    // The popup takes over the items and not the bar they were filled into, so that bar may end
    // with the caller.
    popup->getMenu()->items = filled->items;
    const QWL::Pane* pane = m_host.getPane();
    const QWL::Point pointer = pane != nullptr ? pane->getLastPointer() : QWL::Point{};
    const QWL::Point& origin = m_host.getAbsolutePosition();
    // The pointer is in the pane's coordinates and the popup is a child of the host, so the host's
    // origin is taken off. The extra 6 puts the anchor up and to the left of the pointer: pointer
    // (200, 150) with origin (40, 30) gives (154, 114).
    popup->setAnchorPoint({pointer.x - origin.x - 6, pointer.y - origin.y - 6});
    m_host.addChild(popup, "pContextMenu");
    list.requestLayout();
}

void TemplatesAndPages::showTemplateContextMenu() {
    const std::shared_ptr<TemplateList> list = m_templates.lock();
    if (list == nullptr || selectedModel() == nullptr)
        return;
    auto items = std::make_shared<QWL::MenuBar>();
    fillTemplateListMenu(*items);
    popUp(items, *list);
}

void TemplatesAndPages::showPageContextMenu(const std::weak_ptr<PageList>& weakList, std::uint64_t) {
    const std::shared_ptr<PageList> list = findPageList(weakList.lock().get());
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr)
        return;
    // With a fixed number of pages or a hidden page set, no menu is shown at all, rather than one
    // with greyed items.
    if (!model->isPageCountEditable() || !model->isPageSetVisible(list->getPageSet()))
        return;
    auto items = std::make_shared<QWL::MenuBar>();
    fillPageListMenu(*items, list->getPageSet());
    popUp(items, *list);
}

// --- commands ---

// An add the list or the configuration file's budget refused: said with the model's message.
void TemplatesAndPages::showRefusal(const std::string& message) {
    GP::showMessageBox(message.c_str(), message.size(), GP::kMessageBoxButtonsOk, GP::kMessageBoxResultOk,
                       GP::kMessageBoxIconWarning, nullptr);
}

void TemplatesAndPages::newTemplate() {
    Model* model = selectedModel();
    if (model == nullptr)
        return;
    std::string name = translated("Template %1%");
    // The placeholder becomes the number the new template will have: with four templates the name
    // ends in 5. A translation without the placeholder is used unchanged.
    if (const std::size_t at = name.find("%1%"); at != std::string::npos)
        name.replace(at, 3, std::to_string(model->getTemplateCount() + 1));
    if (std::string message; !model->addTemplate(name, &message)) {
        showRefusal(message);
        return;
    }
    if (const std::shared_ptr<TemplateList> list = m_templates.lock()) {
        // The marks are set after the add, from the index the model now reports as selected, so
        // that a later menu command works on that template and not on the rows marked before.
        list->setMarked(std::int64_t(model->getSelectedTemplateIndex()));
        list->requestLayout();
    }
    if (const std::shared_ptr<PageList> pages = getPageList(0)) {
        pages->setMarked(std::int64_t(model->getSelectedPageIndex(0)));
        pages->requestLayout();
    }
}

void TemplatesAndPages::newPage(std::uint32_t pageSet, std::uint64_t pageCount) {
    Model* model = selectedModel();
    if (model == nullptr)
        return;
    // The page count is the index just past the last page, so the model is asked what a page at
    // that place would be called. The count is the one from when the menu was filled.
    if (std::string message; !model->addPage(pageSet, model->getPageName(pageSet, std::uint32_t(pageCount)), &message))
        showRefusal(message);
}

void TemplatesAndPages::onTemplateListMenuCommand(const std::weak_ptr<EditingRowList>& weakList) {
    const std::shared_ptr<EditingRowList> list = weakList.lock();
    if (list == nullptr || selectedModel() == nullptr || !isTemplateList(list.get()))
        return;
    CommandScope command(m_commandInProgress);
    // Looping over a copy matters, because the save hook is outside code: if it changed the list's
    // marks, iterating over the set itself could break.
    const std::set<std::uint64_t> marks = list->marks();
    for (const std::uint64_t index : marks)
        if (m_hooks.saveTemplate)
            m_hooks.saveTemplate(index);
}

void TemplatesAndPages::duplicateMarked(const std::weak_ptr<EditingRowList>& weakList) {
    const std::shared_ptr<EditingRowList> list = weakList.lock();
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr || list->marks().empty())
        return;
    CommandScope command(m_commandInProgress);
    const std::set<std::uint64_t> marks = list->marks();
    // The set is sorted, so its last element is the lowest marked row on screen. The check for
    // empty marks above makes reading it valid.
    const std::uint64_t last = *marks.rbegin();
    if (isTemplateList(list.get())) {
        if (std::string message; !model->duplicateTemplates(marks, &message))
            showRefusal(message);
        list->setMarked(-1);
        model->selectTemplate(last + 1);
    } else if (const std::shared_ptr<PageList> pages = findPageList(list.get())) {
        if (std::string message; !model->duplicatePages(pages->getPageSet(), marks, &message)) {
            showRefusal(message);
            return;
        }
        // The old marks are cleared before the copies are selected and marked, so that a following
        // command works on the copies and not on the rows they came from.
        list->setMarked(-1);
        model->selectPage(pages->getPageSet(), last + 1);
    } else {
        return;
    }
    // The copies stand as one block right after the last marked row. With marks 1 and 3, last is
    // 3, row 4 is selected and rows 4 and 5 are marked, even though the originals were apart.
    for (std::uint64_t row = last + 1; row <= last + marks.size(); ++row)
        list->addMark(row);
    list->requestLayout();
}

void TemplatesAndPages::copyMarked(const std::weak_ptr<EditingRowList>& weakList, IController* target) {
    const std::shared_ptr<EditingRowList> list = weakList.lock();
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr)
        return;
    CommandScope command(m_commandInProgress);
    const std::set<std::uint64_t> marks = list->marks();
    if (const std::shared_ptr<PageList> pages = findPageList(list.get())) {
        // Pages are handed to the model to be pasted later with pastePages, so the target
        // controller plays no part. Without marks the call is skipped.
        if (!marks.empty())
            model->copyPages(pages->getPageSet(), marks);
        return;
    }
    Model* targetModel = target != nullptr ? target->getModel() : nullptr;
    if (!isTemplateList(list.get()) || targetModel == nullptr)
        return;
    for (const std::uint64_t index : marks) {
        // Each template gets a fresh document. With a shared one, child() would find the first
        // template every time and copy it again and again.
        pugi::xml_document document;
        writeTemplateCopy(*model, index, document);
        pugi::xml_node copy = document.document_element().child("midi-map");
        // If the model wrote no such element, this template is skipped and the others are still
        // copied.
        if (copy)
            targetModel->readTemplateXml(copy, std::uint32_t(-1));
    }
}

void TemplatesAndPages::pastePages(const std::weak_ptr<EditingRowList>& weakList, IController*) {
    const std::shared_ptr<PageList> list = findPageList(weakList.lock().get());
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr)
        return;
    CommandScope command(m_commandInProgress);
    const std::uint32_t pageSet = list->getPageSet();
    const std::uint64_t before = model->getPageCount(pageSet);
    // The menu greys out Paste by the same test, but things may have changed between filling the
    // menu and choosing the item, so it is asked again.
    if (!model->canPastePages(pageSet))
        return;
    // Pages go in after the last marked row, or at the top when nothing is marked: marks 1 and 2
    // give row 3.
    const std::uint64_t row = list->marks().empty() ? 0 : *list->marks().rbegin() + 1;
    if (std::string message; !model->pastePages(pageSet, row, &message)) {
        showRefusal(message);
        return;
    }
    const std::uint64_t after = model->getPageCount(pageSet);
    // Stops before the subtraction below, which is unsigned and would wrap round to a huge number
    // if the count had gone down.
    if (after <= before)
        return;
    list->setMarked(-1);
    model->selectPage(pageSet, row);
    // The difference in page counts tells how many were pasted. Going from 5 pages to 7 with row 3
    // marks rows 3 and 4.
    for (std::uint64_t r = row; r < row + (after - before); ++r)
        list->addMark(r);
    list->requestLayout();
}

void TemplatesAndPages::deleteMarked(const std::weak_ptr<EditingRowList>& weakList) {
    const std::shared_ptr<EditingRowList> list = weakList.lock();
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr || list->marks().empty())
        return;
    CommandScope command(m_commandInProgress);
    const bool templates = isTemplateList(list.get());
    const std::shared_ptr<PageList> pages = templates ? nullptr : findPageList(list.get());
    // A list that is neither the template list nor a page list in use has no items to delete, so
    // the command ends before any question is asked.
    if (!templates && pages == nullptr)
        return;
    // The copy fixes what is deleted: the list's own marks are cleared further down, before the
    // model gets this set.
    const std::set<std::uint64_t> marks = list->marks();
    // A single item is deleted without asking. Cancelling returns before the marks are cleared, so
    // the user finds the selection as it was.
    if (marks.size() > 1) {
        const std::string& question = translated(
            templates ? "You are about to delete multiple\ntemplates. Are you sure you would\nlike to "
                        "proceed ?"
                      : "You are about to delete multiple\npages. Are you sure you would\nlike to proceed ?");
        if (GP::showMessageBox(question.c_str(), question.size(), GP::kMessageBoxButtonsOkCancel,
                               GP::kMessageBoxResultOk, 0, nullptr) != GP::kMessageBoxResultOk)
            return;
    }
    list->setMarked(-1);
    if (templates)
        model->deleteSelectedTemplate(marks);
    else
        model->deletePages(pages->getPageSet(), marks);
}

// Makes the list follow the model's current template. A guarded call does nothing while a
// CommandScope is active, because marking the single current row would wipe out the marks a
// command such as duplicateMarked is setting. An unguarded call goes through even then.
void TemplatesAndPages::syncTemplateListSelection(bool guarded) {
    if (guarded && m_commandInProgress)
        return;
    const std::shared_ptr<TemplateList> list = m_templates.lock();
    Model* model = selectedModel();
    if (list == nullptr || model == nullptr)
        return;
    const std::uint64_t current = model->getSelectedTemplateIndex();
    list->setMarked(std::int64_t(current));
    list->setCurrentRow(std::int32_t(current), false, true, false);
    // Scrolling comes last, once the row is marked and current, so that a template selected from
    // outside the list is also brought into view.
    list->scrollRowIntoView(current);
}

} // namespace OV
