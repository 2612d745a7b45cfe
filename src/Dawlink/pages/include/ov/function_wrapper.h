#pragma once

// A move-only, type-erased callable without arguments and without result: the task type of ov::thread_pool. Unlike
// std::function it takes callables that can only be moved (a task holding a std::promise or an owned page).

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ov {

class function_wrapper {
public:
    struct concept_ {
        virtual ~concept_() = default;
        virtual void call() = 0;
    };

    template <class Callable> struct model final : concept_ {
        explicit model(Callable&& callable) : m_callable(std::move(callable)) {}
        void call() override { m_callable(); }
        Callable m_callable;
    };

    // An empty wrapper: calling it raises std::bad_function_call.
    function_wrapper() = default;

    template <class Callable>
    requires(!std::is_same_v<std::decay_t<Callable>, function_wrapper> && std::is_invocable_v<Callable&>)
        function_wrapper(Callable&& callable) // NOLINT(google-explicit-constructor): a task converts like a callable
        : m_model(std::make_unique<model<std::decay_t<Callable>>>(
              std::decay_t<Callable>(std::forward<Callable>(callable)))) {}

    function_wrapper(function_wrapper&&) noexcept = default;
    function_wrapper& operator=(function_wrapper&&) noexcept = default;
    function_wrapper(const function_wrapper&) = delete;
    function_wrapper& operator=(const function_wrapper&) = delete;

    void operator()() {
        if (!m_model)
            throw std::bad_function_call();
        m_model->call();
    }

    explicit operator bool() const { return m_model != nullptr; }

private:
    std::unique_ptr<concept_> m_model;
};

} // namespace ov
