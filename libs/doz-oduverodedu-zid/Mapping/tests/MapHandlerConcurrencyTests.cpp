/*
 * Checks the order in which a ReadWriteLock lets threads in, what its guards release, and that one
 * handler withstands events, edits and queries from three threads at once. The lock tests show a
 * fault partly by hanging, since a lock left held blocks the next one taken. The order test relies
 * on sleeps to bring its threads to the lock in sequence. In the handler test the threads share
 * the handler and one atomic flag, and results are judged after all of them have joined.
 */
#include "MappingTestSupport.h"

#include "OV/QHL2/ReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

using namespace std::chrono_literals;

// Has a mutex of its own, so that writing to the log neither depends on the lock under test nor
// changes who may enter it.
class OrderLog {
public:
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_entries.push_back(entry);
    }
    // Returns a copy made under the mutex, which the caller can compare while other threads go on
    // adding.
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

TEST(ReadWriteLock, WaitingWriterBarsNewReaders) {
    ReadWriteLock lock;
    OrderLog log;
    // Both read locks are taken before the writer starts. Asked for later, the second would wait
    // behind the writer while the writer waited for the first, and neither would move.
    lock.lockRead();
    lock.lockRead(); // two readers in

    std::thread writer([&] {
        WriteLockGuard guard(lock);
        log.add("writer in");
        // Leaves a gap between the two entries in which the third reader would show up if the
        // writer did not hold the lock alone.
        std::this_thread::sleep_for(20ms);
        log.add("writer out");
    });
    std::this_thread::sleep_for(100ms); // the writer has entered and waits for the readers
    std::thread reader([&] {
        ReadLockGuard guard(lock);
        log.add("third reader in");
    });
    // Long enough for the third reader to get in if it could. Only readers hold the lock at this
    // point, so an empty log means the waiting writer is what keeps it out.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(log.entries().empty());

    // Both must go before the joins: the writer waits for the last reader, and the third reader
    // waits for the writer.
    lock.unlockRead();
    lock.unlockRead();
    writer.join();
    reader.join();
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"writer in", "writer out", "third reader in"}));
}

TEST(ReadWriteLock, GuardsReleaseOnlyWhatTheyTook) {
    ReadWriteLock lock;
    {
        ReadLockGuard reader(lock);
        reader.unlock();
        reader.unlock(); // nothing more to release
        // Would block for good if the reader still held its lock. At the end of the block the
        // writer guard is destroyed first, then the reader guard, which has nothing left to give
        // back.
        WriteLockGuard writer(lock);
    }
    try {
        WriteLockGuard writer(lock);
        // Unwinding destroys the writer guard before the handler below is entered.
        throw std::runtime_error("passing through");
    } catch (const std::runtime_error&) {
    }
    ReadLockGuard again(lock); // not left locked by the exception
}

// A reader, a writer and the device's event thread on one handler at the same time. Run it under
// ThreadSanitizer (OV_SANITIZE=thread) to check that every shared field is guarded or atomic.
TEST(MapHandlerThreads, ReaderWriterAndEventThread) {
    // Declared ahead of the handler, which keeps a pointer to it, so that it is destroyed after
    // the handler.
    FakeController proxy;
    TestHandler handler(
        [] {
            return std::make_unique<TestTemplate>(1, 3, [](TestTemplate& t) {
                Assignment& gate = t.add(KindButton, "Gate", ControlClass::Button | 1);
                gate.setBehavior(IButtonAssignment::BehaviorGate, true);
                t.add(KindKnob, "Knob", ControlClass::Knob | 0).midiNumber = 7;
                Assignment& pad = t.add(KindPadTrigger, "Pad", ControlClass::PadTrigger | 0);
                pad.setMessageType(MsgNote);
            });
        },
        &proxy);
    handler.bringOnline();
    // Gives index 1 a template, since the threads below alternate between 0 and 1.
    handler.addTemplate("Second", false);

    constexpr int kRounds = 300;
    std::atomic<bool> failed{false};

    std::thread events([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Pressed in even rounds and released in odd ones, so each round brings a real change
            // of state.
            Message buttons = buttonMessage({{1, i % 2 == 0}});
            handler.onButtonEvents(buttons);
            Message encoders = valueMessage(Codes::EncoderEvents, {{0, float(i % 10) / 10.0f}});
            handler.onEncoderEvents(encoders);
            Message pads = padMessage({{0, 1, 0.7f}, {0, 3, 0.0f}});
            handler.onPadEvents(pads);
            // Controller 7 is the number of "Knob", which encoder 0 also moves and the writer
            // thread renames, so all three paths meet on one assignment.
            Message midi = midiMessage(0, {packMidiWord(0xB0, 7, uint32_t(i % 128))});
            handler.onMidiIn(midi);
        }
    });
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            Assignment copy;
            // Copying and writing back are two separate calls, and an event may change the live
            // assignment in between.
            if (handler.getAssignmentCopyById("Knob", copy)) {
                copy.name = "Knob " + std::to_string(i);
                handler.setAssignment(copy, false);
            }
            handler.nextPage(0, false);
            handler.selectTemplate(size_t(i % 2), false);
            handler.setIntProperty(PropertyKey::VelocityCurve, uint32_t(i % 8), PropertyFlagLocked);
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i) {
            Assignment copy;
            std::string name;
            std::vector<std::string> pages;
            // "PageKnob" and the three pages must be found whichever template and page the writer
            // has just made current. The other queries are made for their access alone and their
            // results are dropped.
            if (!handler.getAssignmentCopyById("PageKnob", copy))
                failed = true;
            handler.getTemplateName(size_t(i % 2), name);
            handler.getCollectionPageNames(0, pages);
            if (pages.size() != 3)
                failed = true;
            handler.hasAssignmentForControl(ControlClass::Knob | 0);
            handler.getIntProperty(PropertyKey::VelocityCurve, PropertyFlagLocked);
            handler.isModified();
        }
    });
    events.join();
    writer.join();
    reader.join();
    EXPECT_FALSE(failed.load());
    EXPECT_FALSE(proxy.takeSent().empty());
}

} // namespace
