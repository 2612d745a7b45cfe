#pragma once

// The library started for one test, a skin folder to put sheets, pictures and fonts in, and a styled tree.

#include "OV/GP/ResourceLists.h"
#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/StyleSheetTestSupport.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <filesystem>
#include <memory>
#include <string>

namespace OV::QWL::Testing {

// Init_QWL for the life of the object (declare it first, so that it outlives every widget of the test).
class LibraryScope {
public:
    explicit LibraryScope(bool designMode = false) {
        GP::registerEmbeddedResources();
        setDesignMode(designMode);
        Init_QWL();
    }
    ~LibraryScope() {
        shutdownWidgetLibrary();
        setDesignMode(false);
    }
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;

    ManagerContainer& container() const { return *ManagerContainer::instance(); }
    StyleSheet& mainSheet() const { return container().styleSheets().mainSheet(); }
};

// A program folder with a "skin" beside the program; design mode takes its resources from it.
class SkinFolder {
public:
    SkinFolder() {
        std::filesystem::create_directories(m_folder / "skin" / "pictures");
        std::filesystem::create_directories(m_folder / "skin" / "stylesheets");
        std::filesystem::create_directories(m_folder / "skin" / "fonts");
    }
    std::filesystem::path program() const { return m_folder.path(); }
    std::filesystem::path skin() const { return m_folder / "skin"; }
    void writeSheet(const std::string& name, const std::string& text) const {
        TestSupport::writeTextFile(skin() / "stylesheets" / name, text);
    }
    // A width x height PNG of one colour, with a 1-pixel frame of another when given.
    void writePicture(const std::string& name, std::int32_t width, std::int32_t height, std::uint32_t colour,
                      std::uint32_t frame = 0) const {
        UIA::Picture picture;
        picture.setSize(width, height, true);
        picture.fill(colour);
        if (frame != 0)
            picture.drawRect(0, 0, width, height, frame);
        std::filesystem::create_directories((skin() / "pictures" / name).parent_path());
        UIA::writePNGFile(picture, skin() / "pictures" / name);
    }

private:
    TestSupport::ScratchFolder m_folder;
};

// The library in design mode with resources from a skin folder.
class SkinnedLibrary {
public:
    SkinnedLibrary() : m_library(true) { m_library.container().setProgramFolder(m_skin.program()); }
    const SkinFolder& skin() const { return m_skin; }
    ManagerContainer& container() const { return m_library.container(); }

private:
    SkinFolder m_skin;
    LibraryScope m_library;
};

// A pane with a root of type "Root" under the id "root"; sheets are loaded into the main sheet from text.
struct StyledTree {
    explicit StyledTree(Size size = {60, 40}) {
        pane.setSize(size.width, size.height);
        root = NamedWidget::make("Root");
        pane.setRootWidget(root, "root");
    }
    // The sheet replaces the main sheet's rules; the tree restyles.
    bool load(const std::string& text) {
        const bool parsed = ManagerContainer::instance()->styleSheets().mainSheet().loadText(text);
        root->markStyleDirty();
        settle();
        return parsed;
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    ComputedStyle& styleOf(const Widget& widget) const {
        return ManagerContainer::instance()->styleSheets().computedStyleFor(widget);
    }

    Pane pane;
    std::shared_ptr<NamedWidget> root;
};

} // namespace OV::QWL::Testing
