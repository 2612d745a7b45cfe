#pragma once

// A function object that always holds a target: made from an empty one it throws, so that a caller never has to
// test it before calling.

#include <functional>
#include <stdexcept>
#include <utility>

namespace ov {

template <class Signature> class nonnull_function;

template <class Result, class... Args> class nonnull_function<Result(Args...)> {
public:
    template <class Callable>
    nonnull_function(Callable callable) : m_function(std::move(callable)) { // NOLINT: made from any callable
        if (!m_function)
            throw std::invalid_argument("nonnull_function: empty target");
    }

    Result operator()(Args... args) const { return m_function(std::forward<Args>(args)...); }

private:
    std::function<Result(Args...)> m_function;
};

} // namespace ov
