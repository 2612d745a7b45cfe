/*
 * Converts between the two number types a Value can hold, builds integer parameters with a checked
 * range, and clamps what setValue is given before it reaches the subject. The subject's listeners
 * run inside setValue, and only when the clamped value differs from the current one.
 */
#include "ov/pic/Parameter.h"

#include "ov/pic/Exception.h"

#include "OV/GP/Check.h"

#include <cmath>
#include <limits>

namespace ov::pic {

namespace {

// 2^63: the first double above every 64-bit integer; -2^63 is the lowest integer itself.
constexpr double kTwoToThe63 = 9223372036854775808.0;

struct RealOf : boost::static_visitor<double> {
    double operator()(double value) const { return value; }
    // Integers beyond 2^53 in magnitude may be rounded here, as a double cannot hold them all.
    double operator()(std::int64_t value) const { return static_cast<double>(value); }
};

struct IntegerOf : boost::static_visitor<std::int64_t> {
    std::int64_t operator()(std::int64_t value) const { return value; }
    std::int64_t operator()(double value) const {
        if (std::isnan(value))
            return 0;
        // The limits are tested before the cast because converting a double outside the integer's
        // range is undefined behaviour.
        if (value >= kTwoToThe63)
            return std::numeric_limits<std::int64_t>::max();
        if (value <= -kTwoToThe63)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(value);
    }
};

// 1 / (maximum - minimum), the difference taken exactly: as an unsigned number it cannot overflow when the
// maximum is above the minimum, however far apart the two are.
double scaleOf(std::int64_t minimum, std::int64_t maximum) {
    // For -10..10 the unsigned subtraction wraps round to 20, giving a scale of 0.05. Equal bounds
    // would divide by zero, so the constructor rejects them before calling this.
    const std::uint64_t span = static_cast<std::uint64_t>(maximum) - static_cast<std::uint64_t>(minimum);
    return 1.0 / static_cast<double>(span);
}

} // namespace

double toReal(const Value& value) {
    return boost::apply_visitor(RealOf(), value);
}

std::int64_t toInteger(const Value& value) {
    return boost::apply_visitor(IntegerOf(), value);
}

Parameter::Parameter(InternedString id, std::int64_t minimum, std::int64_t maximum, std::int64_t defaultValue,
                     std::string name, std::string text)
    : m_id(id), m_minimum(minimum), m_maximum(maximum) {
    if (minimum == maximum)
        throw Exception(Exception::kMinIsEqualToMax);
    if (minimum > maximum)
        throw Exception(Exception::kMinIsGreaterThanMax);
    // With 0..127, a default of 200 starts at 127 and one of -5 at 0.
    const std::int64_t start = defaultValue < minimum ? minimum : defaultValue > maximum ? maximum : defaultValue;
    m_subject = std::make_shared<Subject<Value>>(Value(start));
    m_scale = scaleOf(minimum, maximum);
    m_name = std::move(name);
    m_text = std::move(text);
}

Value Parameter::value() const {
    return subject().get();
}

Subject<Value>& Parameter::subject() const {
    OV_CHECK(m_subject != nullptr); // a parameter handed on has no subject left
    return *m_subject;
}

void Parameter::setValue(std::int64_t value) {
    const std::int64_t minimum = toInteger(m_minimum);
    const std::int64_t maximum = toInteger(m_maximum);
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
    // The comparison uses the clamped value: at 127 on a range of 0..127, setting 200 announces
    // nothing.
    if (value == toInteger(subject().get()))
        return;
    subject().set(Value(value));
}

void Parameter::setValue(double value) {
    const double minimum = toReal(m_minimum);
    const double maximum = toReal(m_maximum);
    // Written as a negation so that a NaN, for which each comparison is false, takes this branch
    // too.
    if (!(value >= minimum))
        value = minimum;
    else if (value > maximum)
        value = maximum;
    if (value == toReal(subject().get()))
        return;
    // This stores a double whatever the bounds hold, so callers choose the overload by
    // isInteger().
    subject().set(Value(value));
}

bool Parameter::isIdenticalTo(const Parameter& other) const {
    // The id is not compared; storeParameter calls this on a parameter it has already found under
    // the same id.
    return m_minimum == other.m_minimum && m_maximum == other.m_maximum && m_scale == other.m_scale &&
           m_name == other.m_name && m_text == other.m_text;
}

} // namespace ov::pic
