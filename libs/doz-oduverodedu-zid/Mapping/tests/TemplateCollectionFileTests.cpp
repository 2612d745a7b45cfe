// The template collection file: naming, loading, saving, reloading, the lock file, links planted in the shared
// folder, one-template files, and savers and readers in several processes.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/TemplateLock.h"
#include "OV/TestSupport/FileSizeLimit.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;

// A handler whose name and unit number can be chosen, since both go into the name of the template
// file.
class UnitHandler : public BoxHandler {
public:
    UnitHandler(std::string name, uint32_t unit) : BoxHandler(std::move(name)), m_unit(unit) {}
    uint32_t getUnitIndex() const override { return m_unit; }

private:
    uint32_t m_unit;
};

// A private program-data folder for the test; the template folder lies below it.
class TemplateFolderTest : public ::testing::Test {
protected:
    // Set in the constructor so that it is in place before a test body asks for templateFolder()
    // for the first time. Without it the tests would work in the real program-data folder.
    TemplateFolderTest() { environment.set("OV_PROGRAMDATA_DIR", scratch.path().string()); }

    fs::path folder() const { return templateFolder(); }
    fs::path fileOf(MapHandler& handler) { return TemplateCollectionFile(handler).templateFilePath(); }
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // when this returns.
    static void write(const fs::path& path, const std::string& content) { std::ofstream(path) << content; }

    ScratchFolder scratch;
    ScopedEnvironment environment;
};

// Runs body in a child process; answers its pid. The child ends with the body's result as exit status.
pid_t inChild(const std::function<int()>& body) {
    // The child leaves through _exit(), which runs no destructors and no exit handlers, so the
    // scratch folder and the test report stay with the parent. A failed check in the child is not
    // reported by GoogleTest either: the body has to return a number for it, and only the low
    // eight bits arrive.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    return pid;
}

int exitStatus(pid_t pid) {
    // Also reaps the child, so its pid no longer names a process afterwards. A child ended by a
    // signal gives 128 plus the signal number, for example 137 for SIGKILL, which keeps it apart
    // from the small codes the bodies return; -1 means that the wait itself failed.
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Gives every template name and every own control name the same tag, so that a file mixing two saves shows.
void tagAll(BoxHandler& handler, const std::string& tag) {
    for (size_t i = 0; i < handler.getTemplateCount(); ++i) {
        handler.setTemplateName(i, tag);
        for (Assignment* a : handler.at(i).assignments())
            a->name = tag;
    }
    // The control names are set directly in the assignments, and saveTemplates() writes nothing
    // for a handler that is not marked.
    handler.markModified();
}

// The tag of a consistent handler, or "" when its names differ.
std::string consistentTag(BoxHandler& handler) {
    // The name of template 0 is the measure for the rest. An empty first name also gives "", so
    // tags must not be empty.
    std::string tag;
    handler.getTemplateName(0, tag);
    for (size_t i = 0; i < handler.getTemplateCount(); ++i) {
        std::string name;
        handler.getTemplateName(i, name);
        if (name != tag)
            return "";
        for (const Assignment* a : handler.at(i).assignments())
            if (a->name != tag)
                return "";
    }
    return tag;
}

// Temporary files of saves that are still running or were cut short.
size_t leftoverCount(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().extension() == ".tmp" ? 1 : 0;
    return count;
}

bool hasLeftovers(const fs::path& folder) {
    return leftoverCount(folder) != 0;
}

// --- naming ---

TEST_F(TemplateFolderTest, FileAndLockPathsFollowTheDeviceName) {
    // Unit 0 gets the plain name and a higher unit a suffix, so "Box" with unit 2 becomes
    // "Box-2.qcs". What follows the dot in "A.B" gives way to the file extension. An empty name,
    // ".." or a name with a slash gives no path at all, because as part of a path it would name no
    // file or lead out of the template folder.
    struct Case {
        const char* device;
        uint32_t unit;
        const char* file; // "" for no file
    };
    for (const Case& c :
         {Case{"Box", 0, "Box.qcs"}, Case{"Box", 2, "Box-2.qcs"}, Case{"A.B", 0, "A.qcs"}, Case{"", 0, ""},
          Case{"", 3, ""}, Case{"..", 0, ""}, Case{"../Box", 0, ""}, Case{"a/b", 0, ""}}) {
        UnitHandler handler(c.device, c.unit);
        const fs::path path = fileOf(handler);
        if (*c.file == '\0') {
            EXPECT_TRUE(path.empty()) << c.device;
            continue;
        }
        EXPECT_EQ(path, folder() / c.file) << c.device;
    }
    EXPECT_EQ(lockFilePath(folder() / "A.qcs"), folder() / "A.lock");
}

TEST_F(TemplateFolderTest, FolderBelongsToTheGroupAndNobodyElse) {
    struct stat status {};
    ASSERT_EQ(stat(folder().c_str(), &status), 0);
    // The mask drops the file type bits. 0770 gives owner and group full access and others none,
    // and the leading 2 is the set-group-ID bit, which makes files created in the folder belong to
    // the folder's group.
    EXPECT_EQ(status.st_mode & 07777, 02770u);
}

// --- loading ---

TEST_F(TemplateFolderTest, NoFileGivesTheDefaultTemplates) {
    BoxHandler handler;
    // The second template shows that loading really resets the handler: it has to be gone
    // afterwards, although there was no file to read.
    handler.addTemplate("Extra", true);
    TemplateCollectionFile file(handler);
    EXPECT_FALSE(file.hasTemplateFile());
    EXPECT_TRUE(file.loadTemplates());
    EXPECT_EQ(handler.getTemplateCount(), 1u);
    EXPECT_EQ(handler.fileTime(), 0u);
    EXPECT_TRUE(file.reloadTemplatesIfChanged()); // both times 0: nothing read
    EXPECT_EQ(handler.getTemplateCount(), 1u);

    BoxHandler unnamed("");
    unnamed.addTemplate("Extra", true);
    // A device without a name has no file path. The load answers false, and yet the handler ends
    // with the default template.
    EXPECT_FALSE(TemplateCollectionFile(unnamed).loadTemplates());
    EXPECT_EQ(unnamed.getTemplateCount(), 1u);
}

TEST_F(TemplateFolderTest, InvalidFilesGiveDefaultsAndUnparsableFilesAreRefused) {
    const std::string valid = fileText(fs::path(OV_TEST_DATA_DIR) / "templates" / "every-kind-with-values.qcs");
    // Two outcomes are kept apart. Content that parses but has the wrong version, root or device
    // type counts as loaded and gives the default template. Content that does not parse answers
    // false and must not cost the user the templates in memory.
    struct Case {
        const char* name;
        std::string content;
        bool result;
        bool defaults; // false: the templates in memory stay
    };
    const std::vector<Case> cases = {
        {"Version2", R"(<ov-controller-midi-map version="2"><midi-map type="TestBox"/></ov-controller-midi-map>)", true,
         true},
        {"NoVersion", R"(<ov-controller-midi-map><midi-map type="TestBox"/></ov-controller-midi-map>)", true, true},
        {"OtherRoot", R"(<root version="1"><midi-map type="TestBox"/></root>)", true, true},
        {"NoReadableTemplate", R"(<ov-controller-midi-map version="1"><midi-map type="X"/></ov-controller-midi-map>)",
         true, true},
        {"Truncated", valid.substr(0, valid.size() / 2), false, false},
        {"Empty", "", false, false},
    };
    for (const Case& c : cases) {
        BoxHandler handler;
        // A changed name and a second template make the outcomes visible: two templates with
        // "Mine" first when memory was kept, one called "Template 1" when the defaults came in.
        handler.setTemplateName(0, "Mine");
        handler.addTemplate("Extra", false);
        write(fileOf(handler), c.content);
        EXPECT_EQ(TemplateCollectionFile(handler).loadTemplates(), c.result) << c.name;
        EXPECT_EQ(handler.getTemplateCount(), c.defaults ? 1u : 2u) << c.name;
        std::string name;
        handler.getTemplateName(0, name);
        EXPECT_EQ(name, c.defaults ? "Template 1" : "Mine") << c.name;
    }
}

// --- saving and reloading ---

TEST_F(TemplateFolderTest, SaveWritesOnlyWhatChangedAndKeepsTheMarkOnFailure) {
    BoxHandler handler;
    TemplateCollectionFile file(handler);
    // A handler without changes saves successfully by doing nothing, so no file appears yet.
    EXPECT_TRUE(file.saveTemplates());
    EXPECT_FALSE(file.hasTemplateFile());

    handler.setTemplateName(0, "Saved");
    ASSERT_TRUE(handler.isModified());
    EXPECT_TRUE(file.saveTemplates());
    EXPECT_TRUE(file.hasTemplateFile());
    EXPECT_FALSE(handler.isModified());
    EXPECT_FALSE(fs::exists(lockFilePath(fileOf(handler))));
    const uint64_t savedTime = handler.fileTime();
    EXPECT_NE(savedTime, 0u);
    EXPECT_TRUE(file.saveTemplates()); // nothing changed since
    EXPECT_EQ(handler.fileTime(), savedTime);

    // With the folder gone the save cannot write. The modified mark and the remembered file time
    // must both stay, since the mark is what makes a later save try again.
    fs::remove_all(folder());
    handler.setTemplateName(0, "Lost?");
    EXPECT_FALSE(file.saveTemplates());
    EXPECT_TRUE(handler.isModified());
    EXPECT_EQ(handler.fileTime(), savedTime);
}

// The file reaches the disk in large blocks: a collection of several blocks is saved byte for byte as the XML library
// prints it, declaration first.
TEST_F(TemplateFolderTest, SavedFileIsExactlyThePrintedDocument) {
    BoxHandler handler;
    // A new handler already has one template, so adding 127 makes 128. With the second page for
    // each, the file grows beyond the 512 KiB checked below and has to be written in more than one
    // piece.
    for (int i = 1; i < 128; ++i)
        handler.addTemplate("Template " + std::to_string(i + 1), false);
    for (size_t i = 0; i < handler.getTemplateCount(); ++i)
        handler.at(i).pages().addPage("Page 2", false, 0);
    ASSERT_TRUE(handler.saveTemplates());

    pugi::xml_document expected;
    pugi::xml_node root = expected.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    writeTemplatesXml(handler, root);
    const std::string saved = fileText(fileOf(handler));
    EXPECT_GT(saved.size(), 512u * 1024u);
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\"?>\n<ov-controller-midi-map version=\"1\">\n", 0), 0u);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of more than half a
    // megabyte.
    EXPECT_TRUE(saved == documentText(expected));
}

TEST_F(TemplateFolderTest, ReloadReadsWhatAnotherWriterSavedAndOnlyThat) {
    BoxHandler writer;
    BoxHandler reader;
    TemplateCollectionFile writerFile(writer);
    TemplateCollectionFile readerFile(reader);
    writer.setTemplateName(0, "First");
    ASSERT_TRUE(writerFile.saveTemplates());
    ASSERT_TRUE(readerFile.loadTemplates());
    std::string name;
    reader.getTemplateName(0, name);
    EXPECT_EQ(name, "First");

    // The address serves as evidence: a load replaces the template objects, so the same pointer
    // afterwards means that nothing was read.
    const ControllerMap* loaded = reader.getCurrentTemplate();
    EXPECT_TRUE(readerFile.reloadTemplatesIfChanged());
    EXPECT_EQ(reader.getCurrentTemplate(), loaded); // unchanged file: nothing read

    writer.setTemplateName(0, "Second");
    ASSERT_TRUE(writerFile.saveTemplates());
    EXPECT_TRUE(readerFile.reloadTemplatesIfChanged());
    reader.getTemplateName(0, name);
    EXPECT_EQ(name, "Second");

    // A file that disappears counts as a change as well. The reader remembers a time other than 0
    // while a file that does not exist has time 0, so the reload drops both templates and returns
    // to the default.
    fs::remove(fileOf(writer));
    reader.addTemplate("Extra", true);
    EXPECT_TRUE(readerFile.reloadTemplatesIfChanged());
    EXPECT_EQ(reader.getTemplateCount(), 1u);
    reader.getTemplateName(0, name);
    EXPECT_EQ(name, "Template 1");
}

// --- the lock file ---

TEST_F(TemplateFolderTest, LockLeftByAnEndedWriterIsRemovedAtOnce) {
    BoxHandler handler;
    handler.setTemplateName(0, "Stored");
    ASSERT_TRUE(TemplateCollectionFile(handler).saveTemplates());
    // A child that has ended and been reaped supplies a pid that did belong to a process but no
    // longer names a running one.
    const pid_t ended = inChild([] { return 0; });
    ASSERT_EQ(exitStatus(ended), 0);
    const fs::path lock = lockFilePath(fileOf(handler));
    write(lock, std::to_string(ended));

    uint64_t pid = 0;
    EXPECT_TRUE(readLockFilePid(lock, pid));
    EXPECT_EQ(pid, static_cast<uint64_t>(ended));
    BoxHandler reader;
    const auto start = std::chrono::steady_clock::now();
    // The handler would be willing to wait five seconds. Finishing in less than one shows that the
    // left-over file was recognised at once and not waited out.
    EXPECT_TRUE(TemplateCollectionFile(reader, 5s).loadTemplates());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(fs::exists(lock));
    std::string name;
    reader.getTemplateName(0, name);
    EXPECT_EQ(name, "Stored");
}

TEST_F(TemplateFolderTest, LockFileContentAloneDelaysNobody) {
    BoxHandler handler;
    const fs::path lock = lockFilePath(fileOf(handler));
    // The first content is the pid of this test, a process that is certainly alive. Judging by the
    // number alone would make the load wait; what counts is whether someone holds the lock on the
    // file.
    for (const std::string& content : {std::to_string(getpid()), std::string("no number")}) {
        write(lock, content);
        uint64_t pid = 0;
        EXPECT_EQ(readLockFilePid(lock, pid), content != "no number");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(TemplateCollectionFile(handler, 5s).loadTemplates());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << content;
    }
}

TEST_F(TemplateFolderTest, HeldLockDelaysReadersForABoundedTimeOnly) {
    BoxHandler handler;
    handler.setTemplateName(0, "Stored");
    ASSERT_TRUE(TemplateCollectionFile(handler).saveTemplates());
    const fs::path path = fileOf(handler);

    // The child sends one byte through the pipe once it has tried to take the lock, and the
    // parent's read blocks until then. This puts the load below after the locking without any
    // guessed pause.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = inChild([&] {
        // The lock lives in this local object, so the body must not return while the parent still
        // needs the lock held.
        TemplateLock lock = TemplateLock::forWriting(path, 1s);
        const char byte = lock.isHeld() ? '1' : '0';
        if (::write(ready[1], &byte, 1) != 1)
            return 2;
        pause(); // until killed: the kernel releases the lock then
        return 0;
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    uint64_t pid = 0;
    EXPECT_TRUE(readLockFilePid(lockFilePath(path), pid));
    EXPECT_EQ(pid, static_cast<uint64_t>(holder));

    BoxHandler reader;
    const auto start = std::chrono::steady_clock::now();
    // The reader waits its full 300 ms and then goes ahead without the lock. The lower limit below
    // proves that it waited, the upper one that it did not wait for the holder.
    EXPECT_TRUE(TemplateCollectionFile(reader, 300ms).loadTemplates());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);
    std::string name;
    reader.getTemplateName(0, name);
    EXPECT_EQ(name, "Stored"); // read anyway: the file is always whole

    // SIGKILL gives the child no chance to tidy up, so its lock file stays behind. Waiting for the
    // child makes sure that it is really gone, and the lock with it, before the next load is
    // timed.
    kill(holder, SIGKILL);
    exitStatus(holder);
    close(ready[0]);
    close(ready[1]);
    const auto after = std::chrono::steady_clock::now();
    EXPECT_TRUE(TemplateCollectionFile(reader, 5s).loadTemplates());
    EXPECT_LT(std::chrono::steady_clock::now() - after, 1s); // the killed holder blocks nobody
}

TEST_F(TemplateFolderTest, LinksPlantedAtTheLockAndTemplatePathsLeaveTheirTargetsUntouched) {
    BoxHandler handler;
    const fs::path path = fileOf(handler);
    const fs::path lockTarget = scratch / "lock-target";
    const fs::path fileTarget = scratch / "file-target";
    write(lockTarget, "precious lock");
    write(fileTarget,
          R"(<ov-controller-midi-map version="1"><midi-map type="TestBox" name="Foreign"/></ov-controller-midi-map>)");
    // Known permissions on both targets make it visible if a save changes the mode of a file it
    // reaches through a link.
    fs::permissions(lockTarget, fs::perms(0640));
    fs::permissions(fileTarget, fs::perms(0640));
    const std::string fileContent = fileText(fileTarget);

    // A symbolic link or a hard link, at the lock file or at the template file, each alone.
    using Plant = void (*)(const fs::path&, const fs::path&);
    const Plant symbolic = [](const fs::path& target, const fs::path& at) { fs::create_symlink(target, at); };
    const Plant hard = [](const fs::path& target, const fs::path& at) { fs::create_hard_link(target, at); };
    for (const auto& [what, plant, atLock] : {std::tuple{"symbolic link at the lock file", symbolic, true},
                                              std::tuple{"hard link at the lock file", hard, true},
                                              std::tuple{"symbolic link at the template file", symbolic, false},
                                              std::tuple{"hard link at the template file", hard, false}}) {
        SCOPED_TRACE(what);
        const fs::path at = atLock ? lockFilePath(path) : path;
        plant(atLock ? lockTarget : fileTarget, at);

        // The handler needs a pending change, because a save with nothing to write answers true
        // without touching either path.
        handler.setTemplateName(0, "Mine");
        EXPECT_FALSE(TemplateCollectionFile(handler).saveTemplates());
        EXPECT_TRUE(handler.isModified()) << "the change is kept for a later save";
        EXPECT_EQ(fileText(lockTarget), "precious lock");
        EXPECT_EQ(fileText(fileTarget), fileContent);
        EXPECT_EQ(fs::status(lockTarget).permissions(), fs::perms(0640));
        EXPECT_EQ(fs::status(fileTarget).permissions(), fs::perms(0640));
        // symlink_status() looks at the link itself, whereas exists() on the path would follow it
        // to the target.
        EXPECT_TRUE(fs::exists(fs::symlink_status(at))) << "the planted link is left where it is";

        // Clears both places so that each kind of link is tried alone. Removing a hard link takes
        // away just this name, and the target keeps its content for the next round.
        fs::remove(at);
        fs::remove(path);
        fs::remove(lockFilePath(path));
    }

    // Links at the template file are no template file when loading: defaults.
    fs::create_symlink(fileTarget, path);
    BoxHandler reader;
    EXPECT_TRUE(TemplateCollectionFile(reader).loadTemplates());
    std::string name;
    reader.getTemplateName(0, name);
    // Had the load followed the link, the name would be "Foreign" from the target file.
    EXPECT_EQ(name, "Template 1");
}

// --- through the handler's own operations ---

std::string templateName(MapHandler& handler, size_t index = 0) {
    std::string name;
    handler.getTemplateName(index, name);
    return name;
}

TEST_F(TemplateFolderTest, HandlerLoadsSavesAndReloadsItsFile) {
    BoxHandler writer;
    writer.setTemplateName(0, "First");
    writer.addTemplate("Second", true);
    EXPECT_TRUE(writer.saveTemplates());
    EXPECT_TRUE(fs::is_regular_file(fileOf(writer)));
    EXPECT_FALSE(writer.isModified());

    BoxHandler reader;
    EXPECT_TRUE(reader.loadTemplates());
    EXPECT_EQ(reader.getTemplateCount(), 2u);
    EXPECT_EQ(templateName(reader, 0), "First");
    // The second template was added as the current one, and that choice travels through the file
    // too.
    EXPECT_EQ(reader.getCurrentTemplateIndexLocked(), 1u);
    EXPECT_NE(reader.fileTime(), 0u);

    writer.setTemplateName(1, "Renamed");
    ASSERT_TRUE(writer.saveTemplates());
    EXPECT_TRUE(reader.reloadTemplatesIfChanged());
    EXPECT_EQ(templateName(reader, 1), "Renamed");
}

// The device-state operations run on the thread that delivers device events. A writer that holds the lock file
// (here through a descriptor of its own) delays neither the service's reload nor the editor's save.
TEST_F(TemplateFolderTest, DeviceEventsNeverWaitForTheLockFile) {
    using Clock = std::chrono::steady_clock;
    BoxHandler writer;
    writer.setTemplateName(0, "First");
    ASSERT_TRUE(writer.saveTemplates());

    BoxHandler service;
    service.setInService(true);
    service.onConnectionStateChanged(true); // connecting in the service reloads the file
    EXPECT_EQ(templateName(service), "First");

    writer.setTemplateName(0, "Second");
    ASSERT_TRUE(writer.saveTemplates());
    {
        // The lock counts for the descriptor and not for the process, so it also stands in the way
        // of handlers in this same test.
        TemplateLock held = TemplateLock::forWriting(fileOf(writer), 1s);
        ASSERT_TRUE(held.isHeld());
        auto start = Clock::now();
        service.onConnectionStateChanged(true);
        // The lock stays held for the whole block, so a reload that waited for it would run far
        // past this limit. It gives up at once and keeps the templates it has.
        EXPECT_LT(Clock::now() - start, 50ms);
        start = Clock::now();
        service.onDeviceStateChanged(true); // the device comes on while connected: another reload
        EXPECT_LT(Clock::now() - start, 50ms);
        EXPECT_EQ(templateName(service), "First"); // the writer is at work: nothing read
    }
    service.onConnectionStateChanged(true);
    EXPECT_EQ(templateName(service), "Second"); // read once the writer has let go

    BoxHandler editor;
    editor.onConnectionStateChanged(true);
    editor.onDeviceStateChanged(true);
    editor.setTemplateName(0, "Edited");
    {
        TemplateLock held = TemplateLock::forWriting(fileOf(writer), 1s);
        ASSERT_TRUE(held.isHeld());
        const auto start = Clock::now();
        // Unlike the reload, the save is not dropped when the lock is taken: it writes at once
        // without the lock, as the check at the end confirms by reading "Edited" back.
        editor.onDeviceStateChanged(false);     // the device goes off while connected: the editor saves
        EXPECT_LT(Clock::now() - start, 500ms); // far below the bounded wait of 2 s: no wait at all
        EXPECT_FALSE(editor.isModified());
    }
    BoxHandler check;
    ASSERT_TRUE(check.loadTemplates());
    EXPECT_EQ(templateName(check), "Edited");
}

// A save at unplug refused by a full disk is said once with its reason, however often it is tried again while the
// disk is full; the change stays marked, and the next unplug or the save at the end writes it once there is room.
TEST_F(TemplateFolderTest, ASaveRefusedByAFullDiskIsSaidOnceAndWrittenLaterWhenThereIsRoom) {
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "written at exit" : "written at the next unplug");
        BoxHandler editor;
        std::vector<std::string> said;
        editor.setTemplatesNotSavedCallback([&said](const std::string& reason) { said.push_back(reason); });
        editor.setTemplateName(0, "First");
        ASSERT_TRUE(editor.saveTemplates());
        const std::string old = fileText(fileOf(editor));
        editor.onConnectionStateChanged(true);
        editor.onDeviceStateChanged(true);
        editor.setTemplateName(0, "Edited");
        {
            // While this object lives, writing a file fails with "File too large", which takes the
            // place of a full disk. The limit ends with the block, so the saves after it have room
            // again.
            const TestSupport::FileSizeLimit full;
            ASSERT_TRUE(full.isSet());
            // Two unplugs mean two refused saves, but one message. Each round ends with the device
            // on again, so that the next switch to off is a real change and triggers another save.
            for (int unplug = 0; unplug < 2; ++unplug) {
                editor.onDeviceStateChanged(false);
                editor.onDeviceStateChanged(true);
            }
        }
        ASSERT_EQ(said.size(), 1u) << "said once";
        EXPECT_NE(said[0].find("File too large"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(fileOf(editor).filename().string()), std::string::npos) << said[0];
        EXPECT_TRUE(editor.isModified());
        // The refused saves must leave the earlier file as it was and take their temporary files
        // away.
        EXPECT_EQ(fileText(fileOf(editor)), old);
        EXPECT_FALSE(hasLeftovers(folder()));

        if (atExit)
            EXPECT_TRUE(editor.saveTemplates());
        else
            editor.onDeviceStateChanged(false);
        EXPECT_FALSE(editor.isModified());
        BoxHandler check;
        ASSERT_TRUE(check.loadTemplates());
        EXPECT_EQ(templateName(check), "Edited");
        EXPECT_EQ(said.size(), 1u);
        // The second round starts without a file again, as the first did.
        fs::remove(fileOf(editor));
    }
}

// --- one-template files ---

TEST_F(TemplateFolderTest, ExportCarriesTheFileNameAndImportReplacesTheCurrentTemplate) {
    BoxHandler handler;
    handler.current().own("Play").name = "Start";
    // The value is there to be left out: the exported text must hold no <last> element.
    handler.current().own("Play").lastValue = 99;
    TemplateCollectionFile file(handler);
    const fs::path exported = scratch / "My Set.qcs";
    ASSERT_TRUE(file.exportTemplateToFile(0, exported));
    // The exported file names its template after the file, "My Set" here, but the template in
    // memory must keep its own name. The empty name further down checks the same for a template
    // without one.
    EXPECT_EQ(handler.current().templateName(), "Template 1");
    EXPECT_FALSE(file.exportTemplateToFile(3, scratch / "none.qcs"));
    pugi::xml_document document;
    ASSERT_TRUE(validateTemplateFileStrict(exported, document));
    EXPECT_STREQ(document.document_element().child(kTemplateElement).attribute("name").value(), "My Set");
    EXPECT_EQ(fileText(exported).find("<last>"), std::string::npos); // without values

    handler.setTemplateName(0, "");
    ASSERT_TRUE(file.exportTemplateToFile(0, scratch / "Other.qcs"));
    EXPECT_EQ(handler.current().templateName(), "");

    // A file for another device type and a file that does not exist must both be refused before
    // the current template is replaced, which the unchanged pointer shows.
    const ControllerMap* before = handler.getCurrentTemplate();
    write(scratch / "foreign.qcs",
          R"(<ov-controller-midi-map version="1"><midi-map type="Other" name="F"/></ov-controller-midi-map>)");
    EXPECT_FALSE(file.importTemplateFromFile(scratch / "foreign.qcs"));
    EXPECT_FALSE(file.importTemplateFromFile(scratch / "missing.qcs"));
    EXPECT_EQ(handler.getCurrentTemplate(), before);

    // Clears the mark left by the renaming above, so that the mark checked at the end can only
    // come from the import.
    handler.takeModifiedFlag();
    ASSERT_TRUE(file.importTemplateFromFile(exported));
    EXPECT_EQ(handler.current().templateName(), "My Set");
    EXPECT_EQ(handler.current().own("Play").name, "Start");
    EXPECT_EQ(handler.getTemplateCount(), 1u);
    EXPECT_TRUE(handler.isModified());
}

// --- several processes ---

// Savers and reloaders in separate processes; one more saver is killed in the middle of saves. The file always
// parses strictly and holds exactly one save's content.
TEST_F(TemplateFolderTest, SaversReloadersAndAKilledSaverNeverSeeAMixedOrBrokenFile) {
    constexpr int kSavers = 2;
    constexpr int kRounds = 25;
    constexpr int kReaders = 2;
    const auto bigHandler = [](size_t templates) {
        auto handler = std::make_unique<BoxHandler>();
        // A new handler already holds one template, so counting from 1 gives the requested number;
        // bigHandler(1) adds none.
        for (size_t i = 1; i < templates; ++i)
            handler->addTemplate("t", false);
        return handler;
    };
    {
        // A first save before any child starts, so the readers find a whole file from their first
        // round on.
        auto first = bigHandler(20);
        tagAll(*first, "init");
        ASSERT_TRUE(TemplateCollectionFile(*first).saveTemplates());
    }
    const fs::path path = fileOf(*bigHandler(1));

    std::vector<pid_t> savers;
    for (int s = 0; s < kSavers; ++s)
        savers.push_back(inChild([&, s] {
            auto handler = bigHandler(20);
            TemplateCollectionFile file(*handler);
            for (int round = 0; round < kRounds; ++round) {
                // The tag is different for each save, for example "saver1-7", so a file put
                // together from two saves could not pass as consistent.
                tagAll(*handler, "saver" + std::to_string(s) + "-" + std::to_string(round));
                if (!file.saveTemplates())
                    return 1;
            }
            return 0;
        }));
    std::vector<pid_t> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.push_back(inChild([&] {
            BoxHandler handler;
            TemplateCollectionFile file(handler);
            for (int round = 0; round < kRounds * 2; ++round) {
                pugi::xml_document document;
                // Reads the file without taking the lock, at whatever moment the savers have
                // reached. It can only succeed each time if a new file takes the old one's place
                // in a single step. The return codes 1, 3 and 4 tell which check failed in which
                // kind of child.
                if (!validateTemplateFileStrict(path, document))
                    return 3;
                if (!file.reloadTemplatesIfChanged() || consistentTag(handler).empty())
                    return 4;
            }
            return 0;
        }));

    // A saver of a large collection, killed at random moments: the file stays whole, and the saves leave at most
    // the temporary file of the one cut short.
    std::mt19937 random(12345);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const pid_t victim = inChild([&] {
            // Ten times as many templates as the other savers have, which makes each save longer
            // and a kill in the middle of one more likely.
            auto handler = bigHandler(200);
            TemplateCollectionFile file(*handler);
            for (int round = 0;; ++round) {
                tagAll(*handler, "victim-" + std::to_string(round));
                file.saveTemplates();
            }
            return 0;
        });
        // Between 150 and 249 ms. The generator has a fixed seed, so the pauses are the same in
        // each run, though the point reached in a save still varies.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 100));
        kill(victim, SIGKILL);
        exitStatus(victim);
        // Besides the one cut short, at most the temporaries of the savers still at work.
        EXPECT_LE(leftoverCount(folder()), 1u + kSavers) << "after kill " << attempt;
        pugi::xml_document document;
        ASSERT_TRUE(validateTemplateFileStrict(path, document)) << "after kill " << attempt;
    }

    for (pid_t saver : savers)
        EXPECT_EQ(exitStatus(saver), 0);
    for (pid_t reader : readers)
        EXPECT_EQ(exitStatus(reader), 0);

    BoxHandler last;
    ASSERT_TRUE(TemplateCollectionFile(last).loadTemplates());
    // The last writer may have been a saver or a victim, so the test asks for one common tag and
    // not for a certain one.
    EXPECT_FALSE(consistentTag(last).empty());
    // The next save clears what the killed saver left.
    tagAll(last, "final");
    ASSERT_TRUE(TemplateCollectionFile(last).saveTemplates());
    EXPECT_FALSE(hasLeftovers(folder()));
}

} // namespace
} // namespace OV::QHL2
