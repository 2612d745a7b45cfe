/*
 * Fills and reads the event and parameter containers of one block. Room is made in the
 * constructors, and after that a count says how many slots are in use, so adding writes into an
 * existing slot. A caller asks ParameterChanges for a parameter's queue, then adds points to that
 * queue, which keeps them sorted. Clearing lowers the count and leaves old contents in place.
 */
#include "ProcessContainers.h"

namespace Steinberg::Vst {

namespace {

// The fallback names FObject explicitly: a plain queryInterface call would be virtual and come
// straight back here without end.
template <class Interface, class Object> tresult answerInterface(Object* self, const TUID queried, void** object) {
    if (FUnknownPrivate::iidEqual(queried, Interface::iid)) {
        self->addRef();
        *object = static_cast<Interface*>(self);
        return kResultOk;
    }
    return self->FObject::queryInterface(queried, object);
}

} // namespace

// The vector is sized, not just reserved, so m_events.size() is the capacity; a negative capacity
// gives a list that refuses every event.
EventList::EventList(int32 capacity) : m_events(std::size_t(capacity > 0 ? capacity : 0)) {}

tresult PLUGIN_API EventList::queryInterface(const TUID queried, void** object) {
    return answerInterface<IEventList>(this, queried, object);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e) {
    if (index < 0 || index >= m_count)
        return kInvalidArgument;
    e = m_events[std::size_t(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e) {
    if (std::size_t(m_count) >= m_events.size())
        return kResultFalse;
    m_events[std::size_t(m_count++)] = e;
    return kResultOk;
}

ParameterValueQueue::ParameterValueQueue(int32 pointCapacity)
    : m_points(std::size_t(pointCapacity > 0 ? pointCapacity : 0)) {}

tresult PLUGIN_API ParameterValueQueue::queryInterface(const TUID queried, void** object) {
    return answerInterface<IParamValueQueue>(this, queried, object);
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= m_count)
        return kInvalidArgument;
    sampleOffset = m_points[std::size_t(index)].offset;
    value = m_points[std::size_t(index)].value;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // Searching from the back makes points that arrive in order cheap. With offsets 0, 32, 64, a
    // new 40 stops at index 2, and 64 moves up to index 3.
    int32 at = m_count;
    while (at > 0 && m_points[std::size_t(at - 1)].offset > sampleOffset)
        --at;
    if (at > 0 && m_points[std::size_t(at - 1)].offset == sampleOffset) {
        m_points[std::size_t(at - 1)].value = value;
        index = at - 1;
        return kResultOk;
    }
    // Checked after the replacement above, so a full queue still takes a new value for an offset
    // it holds.
    if (std::size_t(m_count) >= m_points.size())
        return kResultFalse;
    // Runs from the end down, so no point is overwritten before it has been moved.
    for (int32 i = m_count; i > at; --i)
        m_points[std::size_t(i)] = m_points[std::size_t(i - 1)];
    m_points[std::size_t(at)] = {sampleOffset, value};
    ++m_count;
    index = at;
    return kResultOk;
}

ParameterChanges::ParameterChanges(int32 queueCapacity, int32 pointCapacity) {
    m_queues.reserve(std::size_t(queueCapacity > 0 ? queueCapacity : 0));
    for (int32 i = 0; i < queueCapacity; ++i)
        m_queues.push_back(owned(new ParameterValueQueue(pointCapacity)));
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID queried, void** object) {
    return answerInterface<IParameterChanges>(this, queried, object);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    return index >= 0 && index < m_count ? m_queues[std::size_t(index)] : nullptr;
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    for (int32 i = 0; i < m_count; ++i) {
        if (m_queues[std::size_t(i)]->getParameterId() == id) {
            index = i;
            return m_queues[std::size_t(i)];
        }
    }
    if (std::size_t(m_count) >= m_queues.size())
        return nullptr;
    index = m_count;
    ParameterValueQueue* queue = m_queues[std::size_t(m_count++)].get();
    // A reused slot still carries the id and points of an earlier block, since clear() leaves the
    // queues alone.
    queue->reset(id);
    return queue;
}

} // namespace Steinberg::Vst
