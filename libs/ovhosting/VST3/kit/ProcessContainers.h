#pragma once

// The event list and parameter-change containers of one block, with a room fixed at construction: filling and
// clearing them never allocates (the audio thread does both), and what does not fit is refused.

#include "FObject.h"
#include "pluginterfaces/base/smartpointer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Steinberg::Vst {

class EventList final : public FObject, public IEventList {
public:
    explicit EventList(int32 capacity);

    OV_FOBJECT_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override;
    FClassID isA() const override { return "EventList"; }

    int32 PLUGIN_API getEventCount() override { return m_count; }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override;
    // kResultFalse when the list is full.
    tresult PLUGIN_API addEvent(Event& e) override;
    void clear() { m_count = 0; }
    const Event* at(int32 index) const {
        return index >= 0 && index < m_count ? &m_events[std::size_t(index)] : nullptr;
    }

private:
    std::vector<Event> m_events;
    int32 m_count = 0;
};

// The points of one parameter in one block, ordered by sample offset (a point at an offset that has one replaces
// its value).
class ParameterValueQueue final : public FObject, public IParamValueQueue {
public:
    explicit ParameterValueQueue(int32 pointCapacity);

    OV_FOBJECT_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override;
    FClassID isA() const override { return "ParameterValueQueue"; }

    ParamID PLUGIN_API getParameterId() override { return m_id; }
    int32 PLUGIN_API getPointCount() override { return m_count; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // kResultFalse when the queue is full.
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    void reset(ParamID id) {
        m_id = id;
        m_count = 0;
    }

private:
    struct Point {
        int32 offset;
        ParamValue value;
    };
    std::vector<Point> m_points;
    int32 m_count = 0;
    ParamID m_id = kNoParamId;
};

class ParameterChanges final : public FObject, public IParameterChanges {
public:
    // Room for queueCapacity parameters of pointCapacity points each.
    ParameterChanges(int32 queueCapacity, int32 pointCapacity);

    OV_FOBJECT_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override;
    FClassID isA() const override { return "ParameterChanges"; }

    int32 PLUGIN_API getParameterCount() override { return m_count; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    // The parameter's queue, a new one when it has none and room remains, else null.
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;
    void clear() { m_count = 0; }

private:
    std::vector<IPtr<ParameterValueQueue>> m_queues;
    int32 m_count = 0;
};

} // namespace Steinberg::Vst
