#pragma once

// The design tool over a small inspected tree: the library started, a settings folder of its own, the inspected
// pane with its widgets and the tool in a pane of its own that records the file dialogs it is asked for.

#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/DesignWidget.h"
#include "OV/QWL/DesignWidgetInspectors.h"
#include "OV/QWL/DesignWidgetTree.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::QWL::Testing {

// A pane whose save dialogs are recorded and answered with `answer` (cancelled when empty).
class DialogPane : public Pane {
public:
    struct Request {
        bool save;
        std::string title;
        std::string initialPath;
    };
    void openFileDialog(bool save, const std::string& title, const std::string& initialPath,
                        FileDialogCallback callback) override {
        requests.push_back({save, title, initialPath});
        if (answer && callback)
            callback(*answer);
    }

    std::vector<Request> requests;
    std::optional<std::string> answer;
};

inline std::shared_ptr<Bar> designTestBar(std::int32_t direction = kDirectionTopToBottom) {
    auto bar = std::make_shared<Bar>();
    bar->initBar(direction, nullptr);
    return bar;
}

// root ("root", a bar) holds "chain" (a bar of bars down to the label "deep" at depth 5 of the tree view), the
// empty label "leaf" and the inactive button "off".
struct DesignFixture {
    DesignFixture() {
        inspected.setSize(300, 200);
        root = designTestBar();
        Bar* level = root.get();
        const char* const ids[] = {"chain", "middle", "inner"};
        for (const char* id : ids) {
            auto bar = designTestBar();
            level->addChild(bar, id);
            level = bar.get();
        }
        deep = std::make_shared<Label>();
        deep->initLabel("deep text", nullptr);
        level->addChild(deep, "deep");
        leaf = std::make_shared<Label>();
        leaf->initLabel("leaf text", nullptr);
        root->addChild(leaf, "leaf");
        off = std::make_shared<Button>();
        off->initTextPanel("off", nullptr);
        off->setActive(false);
        root->addChild(off, "off");
        inspected.setRootWidget(root, "root");

        designPane.setSize(400, 600);
        tool = std::make_shared<DesignWidget>(root);
        designPane.setRootWidget(tool, "DesignWidget");
        settle();
        // Only the process's first tool fills its tree on its first layout; the others as a refresh would.
        if (tree().visibleNodes().empty())
            tree().refresh();
        settle();
    }

    void settle() {
        for (Pane* pane : {&inspected, static_cast<Pane*>(&designPane)}) {
            GP::Region dirty;
            pane->update(dirty);
        }
    }

    DETAIL::DesignWidgetTree& tree() const { return tool->getTree(); }
    // The shown row of the visible node at the index (the list is not scrolled in these tests).
    DETAIL::DesignWidgetTreeNode& row(std::size_t index) const {
        return static_cast<DETAIL::DesignWidgetTreeNode&>(*tree().getRows().getChildren().at(index));
    }
    // The visible node whose widget is the given one.
    DETAIL::DesignWidgetTree::NodeType* nodeOf(const Widget& widget) const {
        for (auto* node : tree().visibleNodes())
            if (node->payload.lock().get() == &widget)
                return node;
        return nullptr;
    }
    std::size_t rowIndexOf(const Widget& widget) const {
        const auto& nodes = tree().visibleNodes();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]->payload.lock().get() == &widget)
                return i;
        return nodes.size();
    }

    Platform::Testing::SettingsTestFolder settings;
    LibraryScope library;
    Pane inspected;
    std::shared_ptr<Bar> root;
    std::shared_ptr<Label> deep;
    std::shared_ptr<Label> leaf;
    std::shared_ptr<Button> off;
    DialogPane designPane;
    std::shared_ptr<DesignWidget> tool;
};

} // namespace OV::QWL::Testing
