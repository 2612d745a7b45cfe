/*
 * Holds a page's texts, values and parameter bindings, runs the page's hooks when they change, and
 * emits m_changed, which a view showing the page follows to become dirty. A binding is recorded
 * even while its parameter is absent; the subscription follows once the page has a context and the
 * parameter is stored there. After attachTo, these changes belong on the context's worker, and
 * bindParameter moves itself there when called from another thread.
 */
#include "ov/pic/Page.h"

#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"

#include "OV/GP/Check.h"

#include <vector>

namespace ov::pic {

namespace {

// The tables and hooks of a page that belongs to a context change on the context's worker only.
void checkOnWorker(const Context* owner) {
    // A page without a context has no worker to be checked against, so it can be filled before it
    // is pushed.
    if (owner != nullptr)
        OV_DCHECK_RUNS_ON(*owner);
}

} // namespace

Page::Page(InternedString id) : m_id(id) {}

Page::~Page() = default;

bool Page::valueAdded(InternedString, const boost::any&) {
    return false;
}

// The answer decides whether setValue announces the change: with this default a replaced value is
// stored but causes no redraw.
bool Page::valueChanged(InternedString, const boost::any&) {
    return false;
}

void Page::setText(InternedString key, std::string text) {
    checkOnWorker(m_owner);
    const auto found = m_texts.find(key);
    if (found == m_texts.end()) {
        const std::string& stored = m_texts.emplace(key, std::move(text)).first->second;
        textAdded(key, stored);
        notifyChanged();
        return;
    }
    // An equal text ends here, without a hook call or a redraw.
    if (found->second == text)
        return;
    found->second = std::move(text);
    textChanged(key, found->second);
    notifyChanged();
}

void Page::setValue(InternedString key, boost::any value) {
    checkOnWorker(m_owner);
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        const boost::any& stored = m_values.emplace(key, std::move(value)).first->second;
        static_cast<void>(valueAdded(key, stored)); // a new value always redraws
        notifyChanged();
        return;
    }
    // The first value fixes the type for its key: after an int 5, a double 5.0 throws and the 5
    // stays.
    if (found->second.type() != value.type())
        throw Exception(Exception::kDataTypeMismatch);
    found->second = std::move(value);
    if (valueChanged(key, found->second))
        notifyChanged();
}

const std::string* Page::text(InternedString key) const {
    const auto found = m_texts.find(key);
    return found == m_texts.end() ? nullptr : &found->second;
}

const boost::any* Page::value(InternedString key) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &found->second;
}

void Page::bindParameter(const ParameterBinding& binding) {
    if (m_owner != nullptr && !m_owner->isCurrentThread()) {
        // The bindings and subscriptions of a page that belongs to a context change on its worker only.
        m_owner->bindOnWorker(*this, binding);
        return;
    }
    subscribeParameter(binding);
    m_bindings.insert(binding);
}

void Page::subscribeParameter(const ParameterBinding& binding) {
    if (m_owner == nullptr)
        return;
    const Parameter* parameter = m_owner->findParameter(binding.id);
    if (parameter == nullptr)
        return;
    // The old entry must go first, since emplace does not overwrite an existing key; after a
    // replacement it would still belong to the former parameter's subject.
    m_subscriptions.erase(binding);
    Subject<Value>::Listener listener;
    const InternedString id = binding.id;
    switch (binding.kind) {
    case ValueKind::Integer:
        listener = [this, id](const Value& value) {
            notifyChanged();
            parameterChanged(id, toInteger(value));
        };
        break;
    case ValueKind::Real:
        listener = [this, id](const Value& value) {
            notifyChanged();
            parameterChanged(id, toReal(value), false);
        };
        break;
    case ValueKind::Normalized:
        listener = [this, id, parameter](const Value& value) {
            // Maps the range onto 0 to 1: with -10..10 the scale is 1/20, so a value of 5 gives (5
            // + 10) / 20 = 0.75.
            const double normalized = (toReal(value) - toReal(parameter->minimum())) * parameter->scale();
            notifyChanged();
            parameterChanged(id, normalized, true);
        };
        break;
    default:
        return; // no listener for an unknown kind: the binding stays without a subscription
    }
    m_subscriptions.emplace(binding, parameter->subject().connect(std::move(listener)));
}

void Page::handleParameterAdded(const Parameter& parameter) {
    checkOnWorker(m_owner);
    // The hooks may bind further parameters, so the bindings of this id are taken before any hook runs.
    std::vector<ParameterBinding> matching;
    // The lowest possible kind sorts before the real ones, so the search lands on the first
    // binding of this id.
    for (auto at = m_bindings.lower_bound(ParameterBinding{parameter.id(), static_cast<ValueKind>(INT32_MIN)});
         at != m_bindings.end() && at->id == parameter.id(); ++at)
        matching.push_back(*at);
    // The hook runs once per binding, so an id bound as both Integer and Real gets parameterAdded
    // twice.
    for (const ParameterBinding& binding : matching) {
        subscribeParameter(binding);
        parameterAdded(parameter);
        notifyChanged();
    }
}

void Page::notifyChanged() {
    m_changed();
}

OV::GP::Connection Page::connectChanged(std::function<void()> slot) {
    return m_changed.connect(std::move(slot));
}

void Page::attachTo(Context& owner, OV::GP::Signal<void(const Parameter&)>& parameterSignal) {
    m_owner = &owner;
    // The slot captures this page, so the connection is held as a member and ends with it.
    m_contextConnection = OV::GP::ScopedConnection(
        parameterSignal.connect([this](const Parameter& parameter) { handleParameterAdded(parameter); }));
}

} // namespace ov::pic
