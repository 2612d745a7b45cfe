// The multi-unit dialog on the headless window system with a family master that keeps the dialog's callbacks as the
// editor's masters do: the page and window of each kind, which reports close which kind (also from another thread),
// the callbacks gone after run, and a call through a copy taken before the removal that comes too late.

#include "DialogTestSupport.h"
#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Assignery/IMultiInstanceDialog.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OV {
namespace {

using AssigneryTesting::DialogTestHost;

// A family master that stores the dialog's callbacks under its mutex and calls copies of them, from any thread.
class CallbackMaster : public EditorTesting::TestFamilyModel<QHL2::Spindra::DirixZ1::MapHandler> {
public:
    explicit CallbackMaster(std::uint32_t units) : TestFamilyModel(units) {}

    std::string getDisplayName() const override { return "Callback Family"; }
    void setInstancesChangedCallback(InstancesChangedCallback callback) override {
        std::lock_guard lock(m_mutex);
        m_changed = std::move(callback);
        ++settings;
    }
    void setInstanceCallback(InstanceCallback callback) override {
        std::lock_guard lock(m_mutex);
        m_attached = std::move(callback);
        ++settings;
    }
    InstancesChangedCallback changedCallback() const {
        std::lock_guard lock(m_mutex);
        return m_changed;
    }
    InstanceCallback attachedCallback() const {
        std::lock_guard lock(m_mutex);
        return m_attached;
    }
    // The reports as a master makes them: a copy of the callback, called outside the lock.
    void reportChange() const {
        if (const InstancesChangedCallback callback = changedCallback())
            callback();
    }
    void reportAttached(std::uint32_t unit) const {
        if (const InstanceCallback callback = attachedCallback())
            callback(unit);
    }

    int settings = 0;

private:
    mutable std::mutex m_mutex;
    InstancesChangedCallback m_changed;
    InstanceCallback m_attached;
};

class MultiInstanceDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.registered()); }

    DialogTestHost host;
};

TEST_F(MultiInstanceDialogs, EachKindShowsItsTitleMessageAndWindow) {
    struct Row {
        std::uint8_t kind;
        const char* title;
        const char* messageStart;
        UIA::WindowSize client;
    };
    const Row rows[] = {
        {0,
         "Device Name Changed",
         "The device name has been changed. Please unplug and reconnect the device.",
         {380, 130}},
        {1,
         "Device Conflict",
         "Warning: Two or more devices with the same name are currently connected.\n\nTo proceed",
         {380, 180}},
        {2,
         "Device Conflict",
         "Warning: Two or more devices of the same type\nare currently connected.\n\nTo proceed",
         {380, 180}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.kind));
        CallbackMaster master(2);
        IMultiInstanceDialog dialog(row.kind, &master, 0);
        std::string windowTitle;
        std::string title;
        std::string message;
        std::string tree;
        UIA::WindowSize client;
        bool open = false;
        host.script(
            dialog, {[&] {
                open = dialog.isOpen();
                windowTitle = AssigneryTesting::headless().options(dialog.nativeHandle()).title;
                client = dialog.size(UIA::kRectClient);
                const QWL::Widget& root = *dialog.getContent();
                tree = std::string(root.getId().view());
                for (const auto& child : root.getChildren())
                    tree += " " + std::string(child->getId().view()) + ":" +
                            std::string(child->getChildren()[0]->getId().view());
                title = dynamic_cast<const QWL::Label&>(*root.getChildren()[0]->getChildren()[0]).getText();
                message = dynamic_cast<const QWL::MultilineLabel&>(*root.getChildren()[1]->getChildren()[0]).getText();
                DialogTestHost::closeBox(dialog);
            }},
            [&] { dialog.run(); });
        EXPECT_TRUE(open);
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_EQ(windowTitle, "Callback Family");
        EXPECT_EQ(client, row.client);
        EXPECT_EQ(title, row.title);
        EXPECT_EQ(message.rfind(row.messageStart, 0), 0u) << message;
        EXPECT_EQ(message, IMultiInstanceDialog::messageOf(row.kind));
        EXPECT_EQ(tree, "MultiInstanceRoot Header:Title Body:Message2");
    }
}

TEST_F(MultiInstanceDialogs, OnlyTheReportsOfItsKindCloseTheDialogAlsoFromAnotherThread) {
    // Each report is made on the UI thread or on a thread of its own; "user" is the close box. The dialog must be
    // open after every report but the last.
    struct Row {
        const char* name;
        std::uint8_t kind;
        std::int32_t unit;
        std::vector<std::string> reports;
        bool fromThread;
    };
    const Row rows[] = {
        {"kind 2 waits for the user", 2, 0, {"changed", "attached 0", "user"}, false},
        {"kind 1 closes on a change", 1, 0, {"attached 0", "changed"}, false},
        {"kind 1 closes on a change from a device thread", 1, 0, {"changed"}, true},
        {"kind 0 waits for its unit", 0, 3, {"changed", "attached 1", "attached 3"}, false},
        {"kind 0 hears its unit from a device thread", 0, 3, {"attached 2", "attached 3"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallbackMaster master(2);
        IMultiInstanceDialog dialog(row.kind, &master, row.unit);
        std::vector<DialogTestHost::Step> steps;
        std::vector<bool> openAfter;
        for (std::size_t i = 0; i < row.reports.size(); ++i) {
            const std::string report = row.reports[i];
            steps.push_back([&, report] {
                const auto make = [&master, &dialog, report] {
                    if (report == "changed")
                        master.reportChange();
                    else if (report == "user")
                        DialogTestHost::closeBox(dialog);
                    else
                        master.reportAttached(std::uint32_t(std::stoul(report.substr(9))));
                };
                if (row.fromThread)
                    std::thread(make).join();
                else
                    make();
            });
            // The next step sees whether an earlier report closed it (the script then ends early); the last one must
            // close it, or run would not return before the guard.
            if (i + 1 < row.reports.size())
                steps.push_back([&] { openAfter.push_back(dialog.isOpen()); });
        }
        host.script(dialog, std::move(steps), [&] { dialog.run(); });
        EXPECT_FALSE(dialog.isOpen());
        ASSERT_EQ(openAfter.size(), row.reports.size() - 1) << "every report but the last left it open";
        for (const bool open : openAfter)
            EXPECT_TRUE(open);
    }
}

TEST_F(MultiInstanceDialogs, NoCallbackIsLeftAfterRunAndALateCallDoesNothing) {
    struct Row {
        std::uint8_t kind;
        int settings; // registrations and removals with the master
    };
    for (const Row row : {Row{0, 2}, Row{1, 2}, Row{2, 0}}) {
        SCOPED_TRACE(int(row.kind));
        CallbackMaster master(2);
        IMultiControllerSupport::InstancesChangedCallback lateChange;
        IMultiControllerSupport::InstanceCallback lateAttach;
        bool ran = false;
        {
            auto dialog = std::make_unique<IMultiInstanceDialog>(row.kind, &master, 0);
            host.script(*dialog, {[&] {
                ran = true;
                lateChange = master.changedCallback();
                lateAttach = master.attachedCallback();
                EXPECT_EQ(bool(lateChange), row.kind == 1);
                EXPECT_EQ(bool(lateAttach), row.kind == 0);
                DialogTestHost::closeBox(*dialog);
            }},
                        [&] { dialog->run(); });
            EXPECT_TRUE(ran) << "the dialog came up";
            EXPECT_FALSE(master.changedCallback());
            EXPECT_FALSE(master.attachedCallback());
            EXPECT_EQ(master.settings, row.settings);
        }
        // The dialog is gone: the copies a master took before the removal reach nothing.
        if (lateChange)
            lateChange();
        if (lateAttach)
            lateAttach(0);
    }
}

} // namespace
} // namespace OV
