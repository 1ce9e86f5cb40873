#pragma once

// A value or an error, without exceptions: the WebAssembly build of the
// engine has none, and the host uses the same type at its platform edge.

#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace kelvora {

struct Error {
    std::string code;
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Reading the value of an error (or the error of a value) is a
    // programming fault; it stops at once instead of reading garbage.
    T const& value() const& {
        if (!has_value()) std::abort();
        return std::get<0>(m_state);
    }
    T& value() & {
        if (!has_value()) std::abort();
        return std::get<0>(m_state);
    }
    T&& value() && {
        if (!has_value()) std::abort();
        return std::get<0>(std::move(m_state));
    }
    Error const& error() const {
        if (has_value()) std::abort();
        return std::get<1>(m_state);
    }
    T value_or(T fallback) const& { return has_value() ? std::get<0>(m_state) : std::move(fallback); }

    // Dropping an error has to be spelled out where it happens.
    void ignore_error_because_caller_reports_it() const {}

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    Error const& error() const {
        if (!m_failed) std::abort();
        return m_error;
    }
    void ignore_error_because_caller_reports_it() const {}

private:
    Error m_error;
    bool m_failed = false;
};

}  // namespace kelvora
