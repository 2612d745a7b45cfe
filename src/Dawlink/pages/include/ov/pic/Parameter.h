#pragma once

// Page parameters: named numeric values with a range, set by the device side and shown by the pages that bind to
// them. A parameter keeps its current value in a subject, whose signal tells the bound pages of each change.

#include "ov/pic/Ids.h"

#include "OV/GP/Signal.h"

#include <boost/variant.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace ov::pic {

// A value, minimum or maximum: a double (alternative 0) or a 64-bit integer (alternative 1).
using Value = boost::variant<double, std::int64_t>;

// The double as is; an integer converted to double.
double toReal(const Value& value);
// The integer as is; a double truncated toward zero, saturated at the 64-bit limits, and 0 for a NaN.
std::int64_t toInteger(const Value& value);

// A value and the signal that announces each new one. The value is read under a small lock, so a thread other than
// the one that sets it reads a whole value (by copy); the signal's slots run on the setting thread.
template <class T> class Subject {
public:
    using Listener = std::function<void(const T&)>;

    explicit Subject(T value) : m_value(std::move(value)) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    T get() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_value;
    }

    // Stores the value, then emits it; it does not compare with the value before.
    void set(T value) {
        T stored;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_value = std::move(value);
            stored = m_value;
        }
        m_signal(stored);
    }

    OV::GP::Connection connect(Listener listener) { return m_signal.connect(std::move(listener)); }

private:
    mutable std::mutex m_lock;
    T m_value;
    OV::GP::Signal<void(const T&)> m_signal;
};

// How a bound page receives a parameter's values.
enum class ValueKind : std::int32_t {
    Integer = 0,    // parameterChanged(id, toInteger(value))
    Real = 1,       // parameterChanged(id, toReal(value), false)
    Normalized = 2, // parameterChanged(id, (toReal(value) - toReal(minimum)) * scale, true)
};

// One parameter a page listens to, with the kind it wants; ordered by id (the handle), then kind.
struct ParameterBinding {
    InternedString id;
    ValueKind kind = ValueKind::Integer;

    friend bool operator<(const ParameterBinding& a, const ParameterBinding& b) {
        if (a.id == b.id)
            return static_cast<std::int32_t>(a.kind) < static_cast<std::int32_t>(b.kind);
        return IdOrder()(a.id, b.id);
    }
    friend bool operator==(const ParameterBinding& a, const ParameterBinding& b) = default;
};

class Parameter {
public:
    // An integer parameter with the default clamped into [minimum, maximum]. Throws Exception code 0 when the
    // bounds are equal, code 1 when the minimum is above the maximum.
    Parameter(InternedString id, std::int64_t minimum, std::int64_t maximum, std::int64_t defaultValue,
              std::string name = {}, std::string text = {});

    // Handing a parameter on moves its subject; the moved-from parameter has no value any more.
    Parameter(Parameter&&) noexcept = default;
    Parameter& operator=(Parameter&&) noexcept = default;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    InternedString id() const { return m_id; }
    const Value& minimum() const { return m_minimum; }
    const Value& maximum() const { return m_maximum; }
    double scale() const { return m_scale; }
    const std::string& name() const { return m_name; }
    const std::string& text() const { return m_text; }
    // The parameter's numeric type is the alternative its minimum holds.
    bool isInteger() const { return m_minimum.which() == 1; }

    // The current value, by copy: safe on any thread while the parameter exists.
    Value value() const;
    Subject<Value>& subject() const;

    // Clamp into the range (bounds through toInteger, or toReal: a NaN becomes the minimum), then set the subject
    // unless the value equals the current one. The subject's listeners run at once, on the calling thread.
    void setValue(std::int64_t value);
    void setValue(double value);

    // Same bounds (alternative and value), scale, name and text; the current value is not compared.
    bool isIdenticalTo(const Parameter& other) const;

private:
    InternedString m_id;
    Value m_minimum;
    Value m_maximum;
    std::shared_ptr<Subject<Value>> m_subject;
    double m_scale;
    std::string m_name;
    std::string m_text;
};

} // namespace ov::pic
