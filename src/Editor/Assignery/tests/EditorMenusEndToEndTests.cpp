// The editor's menus and hand-over under Xvfb with openbox: a copied program with its Documentation folder, the
// desktop's opener (xdg-open) with a recording handler for PDF files, F1 and Ctrl+L typed with xdotool, and second
// starts that hand a file over.

#include "EditorTestSupport.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;
using namespace std::chrono_literals;

namespace {

class EditorMenusEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_session.ready())
            GTEST_SKIP() << "no X server for the test: " << m_session.why();
        for (const char* tool : {"xdotool", "wmctrl", "xdg-open", "xdg-mime"}) {
            if (TestSupport::findProgram(tool).empty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
        }
        if (!std::filesystem::exists(program("assignery")))
            GTEST_SKIP() << program("assignery") << " was not built";
        // The program copied beside its documents.
        const std::filesystem::path folder = m_world.root() / "program";
        std::filesystem::create_directories(folder / "Documentation");
        std::filesystem::copy_file(program("assignery"), folder / "assignery");
        manual = folder / "Documentation" / "Assignery Manual English.pdf";
        TestSupport::writeTextFile(manual, "%PDF-1.4\n");
        editor = (folder / "assignery").string();

        // The desktop's opener hands PDF files to a handler that writes each argument on a line of its own.
        record = m_world.root() / "opened.txt";
        const std::filesystem::path handler = m_world.root() / "record.sh";
        TestSupport::writeTextFile(handler, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                                record.string() + "'; done\n");
        ::chmod(handler.c_str(), 0755);
        const std::filesystem::path data = m_world.root() / "state";
        TestSupport::writeTextFile(data / "applications" / "ovrecord.desktop",
                                   "[Desktop Entry]\nType=Application\nName=Record\nExec=" + handler.string() +
                                       " %f\nMimeType=application/pdf;\n");
        TestSupport::writeTextFile(m_world.root() / "config" / "mimeapps.list",
                                   "[Default Applications]\napplication/pdf=ovrecord.desktop\n");
        m_world.environment()
            .set("XDG_DATA_DIRS", data.string())
            .unset("XDG_CURRENT_DESKTOP")
            .unset("DESKTOP_SESSION")
            .unset("OV_MESSAGEBOX");
    }

    std::string editorWindow() const {
        const std::string found = m_session.run("xdotool search --onlyvisible --name '^Orvanta Assignery$'").output;
        return found.substr(0, found.find('\n'));
    }
    std::string recorded() const { return TestSupport::readTextFile(record); }

    // Declared first: the X server outlives the programs on it.
    TestSupport::XvfbSession m_session{true, 1024, 768};
    EditorWorld m_world;
    std::string editor;
    std::filesystem::path manual;
    std::filesystem::path record;
};

TEST_F(EditorMenusEndToEnd, F1OpensTheManualCtrlLNeedsAPictureWithLabelsAndASecondStartHandsAConfigurationOver) {
    TestSupport::ProgramPeer first(m_session.display(), editor, {});
    std::string window;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(window = editorWindow()).empty(); }, kProgramDeadline));
    m_session.run("xdotool windowactivate --sync " + window);

    m_session.run("xdotool key --window " + window + " ctrl+l");
    // F1 until the handler has the manual: a key within 0.3 s of the one before is refused by the repeat guard.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            if (!recorded().empty())
                return true;
            m_session.run("xdotool key --window " + window + " F1");
            return TestSupport::waitUntil([&] { return !recorded().empty(); }, 1s);
        },
        kProgramDeadline));
    EXPECT_EQ(recorded(), manual.string() + "\n") << "the absolute path as one argument";

    // Second starts: a folder and a FIFO are not opened, a configuration is loaded and its folder stored.
    const std::filesystem::path bad = m_world.root() / "bad";
    std::filesystem::create_directories(bad / "Folder.qcc");
    ASSERT_EQ(::mkfifo((bad / "Fifo.qcc").c_str(), 0600), 0);
    const std::filesystem::path good = m_world.root() / "good";
    TestSupport::writeTextFile(good / "Configuration.qcc", "<ov-controller-midi-map version=\"3\"/>\n");
    for (const std::filesystem::path& path : {bad / "Folder.qcc", bad / "Fifo.qcc", good / "Configuration.qcc"}) {
        SCOPED_TRACE(path.string());
        TestSupport::ProgramPeer second(m_session.display(), editor, {path.string()});
        EXPECT_EQ(second.waitExit(kProgramDeadlineMs), 0);
    }
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !EditorWorld::readString("ConfigurationDir").empty(); }, kProgramDeadline));
    EXPECT_EQ(EditorWorld::readString("ConfigurationDir"), good.string());

    ASSERT_EQ(m_session.run("wmctrl -i -c " + window).status, 0);
    EXPECT_EQ(first.waitExit(kProgramDeadlineMs), 0);
    bool labels = false;
    EXPECT_TRUE(EditorWorld::readBool("ShowAllLabels", labels));
    // The toggle needs a shown device picture that has labels; the families' pictures come with their editors.
    EXPECT_TRUE(labels) << "Ctrl+L without a picture that shows labels leaves them on";
}

TEST(EditorCommandLine, AConfigurationNamedAtTheFirstStartIsLoadedAndItsFolderStored) {
    EditorWorld world;
    const std::filesystem::path folder = world.root() / "given";
    TestSupport::writeTextFile(folder / "Configuration.qcc", "<ov-controller-midi-map version=\"3\"/>\n");
    QHL2::IPCTesting::ChildProcess editor(program("assignery"), {(folder / "Configuration.qcc").string()});
    ASSERT_TRUE(editor.started());
    EXPECT_TRUE(
        TestSupport::waitUntil([] { return !EditorWorld::readString("ConfigurationDir").empty(); }, kProgramDeadline));
    EXPECT_EQ(EditorWorld::readString("ConfigurationDir"), folder.string());
    editor.kill(SIGTERM);
    editor.wait();
}

} // namespace
