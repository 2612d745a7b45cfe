#pragma once

// A result that holds either its value or what went wrong, and that a caller cannot drop without a warning (an
// error under -Werror). The interface is std::expected's (value, error, has_value, operator*, value_or,
// unexpected), so that code moves to the standard type by a rename once every toolchain of the build has it.
//
// Error, the usual error type, carries the system's error code and a short text naming what failed. A value
// that another error type describes better (a pipe's PipeResult) may take that type in its place.
//
// This header stands alone (no other library of the suite), so that the platform layer below the base library
// reports its failures in the same form.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace OV::GP {

// What went wrong: the system's error code, and a short text naming the operation or object that failed.
class Error {
public:
    Error() = default;
    Error(std::error_code code, std::string text = {}) : m_code(code), m_text(std::move(text)) {}
    Error(std::errc code, std::string text = {}) : Error(std::make_error_code(code), std::move(text)) {}

    // An errno value (a system call's failure), as a code of the generic category.
    static Error fromErrno(int errnoValue, std::string text = {}) {
        return Error(std::error_code(errnoValue, std::generic_category()), std::move(text));
    }

    const std::error_code& code() const { return m_code; }
    const std::string& text() const { return m_text; }
    // The errno value of a generic-category code (the value of any other code): what a peer that reads error
    // numbers gets.
    int errorNumber() const { return m_code.value(); }
    // "<text>: <the code's message>", or the code's message alone when there is no text.
    std::string message() const { return m_text.empty() ? m_code.message() : m_text + ": " + m_code.message(); }

    friend bool operator==(const Error& error, std::errc code) { return error.m_code == code; }
    friend bool operator==(const Error& left, const Error& right) { return left.m_code == right.m_code; }

private:
    std::error_code m_code;
    std::string m_text;
};

// The error half of an Expected, as std::unexpected.
template <class E> class Unexpected {
public:
    explicit Unexpected(E error) : m_error(std::move(error)) {}

    const E& error() const& { return m_error; }
    E& error() & { return m_error; }
    E&& error() && { return std::move(m_error); }

private:
    E m_error;
};

template <class E> Unexpected(E) -> Unexpected<E>;

// Shorthands for the usual error: unexpected(errc, "text"), unexpectedErrno(errno, "text").
inline Unexpected<Error> unexpected(std::error_code code, std::string text = {}) {
    return Unexpected<Error>(Error(code, std::move(text)));
}
inline Unexpected<Error> unexpected(std::errc code, std::string text = {}) {
    return Unexpected<Error>(Error(code, std::move(text)));
}
inline Unexpected<Error> unexpected(Error error) {
    return Unexpected<Error>(std::move(error));
}
inline Unexpected<Error> unexpectedErrno(int errnoValue, std::string text = {}) {
    return Unexpected<Error>(Error::fromErrno(errnoValue, std::move(text)));
}

namespace Detail {
// Asking an Expected for the half it does not hold is a fault of the caller, not a failure to report: the
// process ends, as std::expected's value() ends one that does not catch its exception.
[[noreturn]] inline void wrongHalfOfExpected(const char* asked) {
    std::fprintf(stderr, "Expected: %s asked of a result that does not hold it\n", asked);
    std::fflush(stderr);
    std::abort();
}
} // namespace Detail

template <class T, class E = Error> class [[nodiscard]] Expected {
    static_assert(!std::is_reference_v<T> && !std::is_void_v<E>);

public:
    using value_type = T;
    using error_type = E;

    Expected() requires std::is_default_constructible_v<T> : m_state(std::in_place_index<0>) {}
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Expected> &&
             !std::is_same_v<std::remove_cvref_t<U>, Unexpected<E>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>) Expected(U&& value)
        : m_state(std::in_place_index<0>, std::forward<U>(value)) {}
    template <class G>
    requires std::is_constructible_v<E, const G&> Expected(const Unexpected<G>& error)
        : m_state(std::in_place_index<1>, error.error()) {}
    template <class G>
    requires std::is_constructible_v<E, G&&> Expected(Unexpected<G>&& error)
        : m_state(std::in_place_index<1>, std::move(error).error()) {}
    template <class... Args>
    explicit Expected(std::in_place_t, Args&&... args) : m_state(std::in_place_index<0>, std::forward<Args>(args)...) {}

    bool has_value() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & {
        if (!has_value())
            Detail::wrongHalfOfExpected("value");
        return held();
    }
    const T& value() const& {
        if (!has_value())
            Detail::wrongHalfOfExpected("value");
        return held();
    }
    T&& value() && { return std::move(value()); }

    const E& error() const& {
        if (has_value())
            Detail::wrongHalfOfExpected("error");
        return *std::get_if<1>(&m_state);
    }
    E& error() & {
        if (has_value())
            Detail::wrongHalfOfExpected("error");
        return *std::get_if<1>(&m_state);
    }
    E&& error() && { return std::move(error()); }

    // Unchecked, as std::expected's: only after has_value().
    T& operator*() & noexcept { return held(); }
    const T& operator*() const& noexcept { return held(); }
    T&& operator*() && noexcept { return std::move(held()); }
    T* operator->() noexcept { return &held(); }
    const T* operator->() const noexcept { return &held(); }

    template <class U> T value_or(U&& fallback) const& {
        return has_value() ? held() : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U> T value_or(U&& fallback) && {
        return has_value() ? std::move(held()) : static_cast<T>(std::forward<U>(fallback));
    }

private:
    T& held() noexcept { return *std::get_if<0>(&m_state); }
    const T& held() const noexcept { return *std::get_if<0>(&m_state); }

    std::variant<T, E> m_state;
};

// A result without a value: success, or the error.
template <class E> class [[nodiscard]] Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Expected() = default;
    template <class G>
    requires std::is_constructible_v<E, const G&> Expected(const Unexpected<G>& error)
        : m_error(std::in_place, error.error()) {}
    template <class G>
    requires std::is_constructible_v<E, G&&> Expected(Unexpected<G>&& error)
        : m_error(std::in_place, std::move(error).error()) {}

    bool has_value() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return has_value(); }

    void value() const {
        if (!has_value())
            Detail::wrongHalfOfExpected("value");
    }
    const E& error() const& {
        if (has_value())
            Detail::wrongHalfOfExpected("error");
        return *m_error;
    }
    E& error() & {
        if (has_value())
            Detail::wrongHalfOfExpected("error");
        return *m_error;
    }
    E&& error() && { return std::move(error()); }

private:
    std::optional<E> m_error;
};

// Success or the error, for operations that answer nothing else.
using Status = Expected<void>;

} // namespace OV::GP
