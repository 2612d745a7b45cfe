#pragma once

// Timer jobs: work done one step per tick of the event-timer manager, with an optional owner (a progress
// display) told when the job starts and ends and asked before each step. An aggregated job runs its children one
// after another on one node.

#include "OV/UIA/EventTarget.h"

#include <cstddef>
#include <list>

namespace OV::UIA {

class EventTimerManager;
class ProgressIndicator;
struct TimerNode;

class TimerJob : public EventTarget {
public:
    // In child mode the job belongs to an aggregated job: it never registers with the manager and never tells
    // the owner.
    explicit TimerJob(ProgressIndicator* owner = nullptr, bool childMode = false);
    // Removes a node that is still registered and detaches the owner.
    ~TimerJob() override;
    TimerJob(const TimerJob&) = delete;
    TimerJob& operator=(const TimerJob&) = delete;

    // The tick: one advance (and step while it goes on); always false.
    bool onEvent(uint32_t code, void* data) override;
    void onNotification(uint32_t, void*) override {}

    // Registers a node on the manager after one step and tells the owner; answers true. Restarting a running job
    // leaves it without owner.
    virtual bool start();
    // Once: marks the job finished and steps it.
    virtual void finish();
    // One unit of the job's work (the follow-up of a successful advance).
    virtual void step() = 0;
    // The work of one tick; true while the job goes on.
    virtual bool advance() = 0;
    // Tells the owner that the job ended and forgets it (not in child mode).
    virtual void detachOwner();

    // Removes the node and detaches the owner.
    void stop();
    // Runs the job inside the caller until advance answers false.
    void runToCompletion();

    ProgressIndicator* owner() const { return m_owner; }
    void setOwner(ProgressIndicator* owner) { m_owner = owner; }
    bool childMode() const { return m_childMode; }
    void setChildMode(bool childMode) { m_childMode = childMode; }
    bool finished() const { return m_finished; }
    bool running() const { return m_node != nullptr; }
    TimerNode* node() const { return m_node; }

protected:
    // The start procedure of the base (also run by the aggregated job for itself).
    bool startProcedure();

private:
    void removeOwnNode();

    ProgressIndicator* m_owner = nullptr;
    TimerNode* m_node = nullptr;
    EventTimerManager* m_manager = nullptr; // the manager that holds m_node
    bool m_busy = false;
    bool m_childMode = false;
    bool m_finished = false;
};

class AggregatedTimerJob : public TimerJob {
public:
    explicit AggregatedTimerJob(ProgressIndicator* owner = nullptr);
    // Deletes the children it owns.
    ~AggregatedTimerJob() override;

    // Appends a child, which takes the aggregate's owner and child mode. Null is ignored. With owned, the
    // aggregate deletes it.
    void addJob(TimerJob* job, bool owned);
    size_t count() const { return m_count; }
    // The current child, or null at the end.
    TimerJob* current() const;

    // False without children or when none of them starts; otherwise the first child that starts becomes current
    // and the aggregate registers itself.
    bool start() override;
    void finish() override;
    void step() override;
    bool advance() override;

private:
    struct Child {
        TimerJob* job = nullptr;
        bool owned = false;
    };
    // The first child from `from` on whose start answers true, or the end.
    std::list<Child>::iterator startFrom(std::list<Child>::iterator from);

    std::list<Child> m_children;
    size_t m_count = 0;
    std::list<Child>::iterator m_current = m_children.end();
};

} // namespace OV::UIA
