#pragma once

// What the template and page list tests share: a Brakka Controller MK2 model whose page-set limits and unit count
// a test can set, an editor controller that owns it, a headless pane holding the templates bar and the page-set
// panels of a TemplatesAndPages over a controller manager of those controllers, and scripted pointer input.

#include "OV/TestSupport/ManagerTestSupport.h"

#include "OV/Assignery/TemplatesAndPages.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/WindowEvents.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::ListsTesting {

// What a test sets of a model: its unit count, which page sets it shows, the limit of every page set, and whether
// it offers the MIDI port choice.
struct ListSettings {
    std::uint32_t units = 1;
    std::vector<bool> visiblePageSets{true};
    std::optional<std::int64_t> maxPages;
    bool portChoice = false;
};

// A family model on its default templates; what the test sets overrides the family's answers.
template <class Family> class ListModelOf : public Family, public ListSettings {
public:
    explicit ListModelOf(std::uint32_t unit = 0) : Family(unit) { this->setUnitIndex(unit); }
    std::uint32_t getMaxUnitCount() const override { return units; }
    bool isPageSetVisible(std::uint32_t pageSet) const override {
        return pageSet < visiblePageSets.size() ? bool(visiblePageSets[pageSet]) : false;
    }
    bool isPageSetEnabled(std::uint32_t pageSet) const override { return isPageSetVisible(pageSet); }
    std::int64_t getMaxPageCount(std::uint32_t pageSet) const override {
        return maxPages ? *maxPages : Family::getMaxPageCount(pageSet);
    }
    bool offersMidiPortChoice() const override { return portChoice; }
};

using ListModel = ListModelOf<BrakkaMK2ModelBase>;

// An editor controller that owns its model.
class ListController : public IController {
public:
    explicit ListController(std::unique_ptr<Model> model) : m_model(std::move(model)) {}
    Model* getModel() override { return m_model.get(); }
    std::string getDisplayName() const override { return m_model->getDisplayName(); }
    std::string getName() const override { return getDisplayName(); }
    std::shared_ptr<ControllerWidget> createWidget() override { return nullptr; }
    std::weak_ptr<ControllerWidget> getWidget() const override { return {}; }
    std::string getPanelName() const override { return "ListPanel"; }
    std::shared_ptr<PreferencePanel> createPreferencePanel() override { return nullptr; }
    void showCalibrationDialog(std::uint32_t) override {}
    void changeUnit(std::uint32_t) override {}
    void getCalibrationText(std::uint8_t, std::int32_t, std::string&) override {}
    void getJogCalibrationText(std::uint8_t, bool, std::string&) override {}
    bool hasHeaderAction() const override { return false; }
    bool isHeaderActionEnabled() const override { return false; }
    void runHeaderAction() override {}
    void setMainWindow(IMainWindowServices*) override {}
    void setPictureMakers(const DevicePictureMakers*) override {}

private:
    std::unique_ptr<Model> m_model;
};

// The lists in a 600 x 700 pane: the templates bar on the left, the page-set panels on the right.
class ListStage {
public:
    // units controllers of the family, one per unit.
    template <class Family = BrakkaMK2ModelBase> static ListStage of(std::uint32_t units = 1) {
        return ListStage(units, [](std::uint32_t unit) {
            auto model = std::make_unique<ListModelOf<Family>>(unit);
            ListSettings* settings = model.get();
            return std::make_pair(std::unique_ptr<Model>(std::move(model)), settings);
        });
    }
    static std::pair<std::unique_ptr<Model>, ListSettings*> mk2(std::uint32_t unit) {
        auto model = std::make_unique<ListModel>(unit);
        ListSettings* settings = model.get();
        return {std::move(model), settings};
    }
    using ModelFactory = std::function<std::pair<std::unique_ptr<Model>, ListSettings*>(std::uint32_t unit)>;
    explicit ListStage(std::uint32_t units = 1, const ModelFactory& make = {}) {
        for (std::uint32_t unit = 0; unit < units; ++unit) {
            auto [owned, settings] = make ? make(unit) : mk2(unit);
            settings->units = units;
            models.push_back(owned.get());
            allSettings.push_back(settings);
            manager->addController(std::make_unique<ListController>(std::move(owned)));
        }
        host = std::make_shared<QWL::Bar>();
        host->initBar(QWL::kDirectionLeftToRight, nullptr);
        templatesArea = std::make_shared<QWL::Bar>();
        templatesArea->initBar(QWL::kDirectionTopToBottom, nullptr);
        templatesArea->setSize({300, 700});
        host->addChild(templatesArea, "TemplatesArea");
        pagesArea = std::make_shared<QWL::Bar>();
        pagesArea->initBar(QWL::kDirectionTopToBottom, nullptr);
        host->addChild(pagesArea, "PagesArea");
        host->setFlexChild(pagesArea.get());
        hooks.saveTemplate = [this](std::uint64_t index) { exported.push_back(index); };
        hooks.openTemplate = [this](bool) { ++opens; };
        lists = std::make_unique<TemplatesAndPages>([this] { return manager.get(); }, *host, hooks);
        lists->buildTemplatesBar(*templatesArea);
        templatesArea->setFlexChild(lists->templatesBarWidgets().templatesBar.get());
        lists->buildPagePanels(*pagesArea);
        lists->watchModel(&model());
        pane.setSize(600, 700);
        pane.setRootWidget(host, "MainWidget");
        refresh();
    }
    ~ListStage() { lists->watchModel(nullptr); }

    Model& model(std::size_t unit = 0) const { return *models.at(unit); }
    ListSettings& settings(std::size_t unit = 0) const { return *allSettings.at(unit); }
    TemplateList& templateList() const { return *lists->getTemplateList(); }
    PageList& pageList(std::uint32_t pageSet = 0) const { return *lists->getPageList(pageSet); }
    // What the main widget runs when the model or its template changed, then a pane update.
    void refresh() {
        lists->syncTemplateListSelection(false);
        lists->refreshTemplateOptions();
        lists->showTemplateProperties();
        lists->showFactoryTemplateCount();
        lists->rebuildPageSetPanels(false);
        settle();
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    // Adds templates named "T<n>" until the model holds count of them, and selects the first.
    void fillTemplates(std::uint64_t count) {
        for (std::uint64_t n = model().getTemplateCount(); n < count; ++n)
            model().addTemplate("T" + std::to_string(n));
        for (std::uint64_t n = 0; n < count; ++n)
            model().setTemplateName(n, "T" + std::to_string(n));
        model().selectTemplate(0);
        settle();
    }
    std::vector<std::string> templateNames() const {
        std::vector<std::string> names;
        for (std::uint64_t n = 0; n < model().getTemplateCount(); ++n)
            names.push_back(model().getTemplateName(n));
        return names;
    }

    // The row widget that shows the item, or null.
    ListBar* rowShowing(EditingRowList& list, std::uint64_t item) const {
        const std::int64_t k = std::int64_t(item) - list.firstShownItem();
        const auto& rows = list.getRows().getChildren();
        if (k < 0 || k >= list.getUsedRows() || k >= std::int64_t(rows.size()))
            return nullptr;
        return static_cast<ListBar*>(rows[std::size_t(k)].get());
    }
    // The centre of a widget in pane coordinates.
    static QWL::Point centreOf(const QWL::Widget& widget) {
        const QWL::Rect r = widget.getAbsoluteRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A point of the list (list coordinates) a little below the top of the row that shows the item.
    QWL::Point topOfRow(EditingRowList& list, std::uint64_t item) const {
        const ListBar* row = rowShowing(list, item);
        const QWL::Rect r = row->getAbsoluteRect();
        const QWL::Point origin = list.getAbsolutePosition();
        return {r.left - origin.x + 4, r.top - origin.y + 2};
    }

    void press(QWL::Point at, std::uint32_t modifiers = 0, std::int32_t button = UIA::kMouseButtonLeft,
               std::int32_t kind = UIA::kMousePress) {
        UIA::MouseEventData move{at.x, at.y, 0, 0, 0};
        pane.onEvent(UIA::kPointerMoveEventCode, &move);
        UIA::MouseEventData data{at.x, at.y, modifiers, button, kind};
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void release(QWL::Point at, std::int32_t button = UIA::kMouseButtonLeft) {
        UIA::MouseEventData data{at.x, at.y, 0, button, UIA::kMouseRelease};
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void click(QWL::Point at, std::uint32_t modifiers = 0, std::int32_t button = UIA::kMouseButtonLeft) {
        press(at, modifiers, button);
        release(at, button);
        settle();
    }
    void doubleClick(QWL::Point at) {
        click(at);
        press(at, 0, UIA::kMouseButtonLeft, UIA::kMouseDoubleClick);
        release(at);
        settle();
    }
    bool key(std::uint32_t code) {
        UIA::KeyDownEventData data{code};
        const bool taken = pane.onEvent(UIA::kKeyDownEventCode, &data);
        settle();
        return taken;
    }
    bool type(const std::string& text) { return pane.onEvent(UIA::kTextEventCode, const_cast<char*>(text.c_str())); }

    EditorTesting::EditorWorld world;
    std::shared_ptr<EditorTesting::FakeServiceProbe::State> probe =
        std::make_shared<EditorTesting::FakeServiceProbe::State>();
    std::unique_ptr<ControllerManager> manager = EditorTesting::makeManager(probe);
    std::vector<Model*> models;
    std::vector<ListSettings*> allSettings;
    TemplatesAndPages::Hooks hooks;
    std::shared_ptr<QWL::Bar> host, templatesArea, pagesArea;
    std::unique_ptr<TemplatesAndPages> lists;
    QWL::Pane pane;
    std::vector<std::uint64_t> exported;
    int opens = 0;
};

// The marked rows as a list.
inline std::vector<std::uint64_t> marksOf(const EditingRowList& list) {
    return {list.marks().begin(), list.marks().end()};
}

// The labels of a menu's items, "-" for a separator and a trailing " (off)" for a disabled item.
inline std::vector<std::string> labelsOf(const QWL::MenuBar& menu) {
    std::vector<std::string> labels;
    for (const QWL::MenuItem& item : menu.items)
        labels.push_back(item.kind == QWL::kMenuItemSeparator ? "-" : item.label + (item.enabled ? "" : " (off)"));
    return labels;
}

} // namespace OV::ListsTesting
