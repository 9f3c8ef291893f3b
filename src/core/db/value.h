#pragma once

#include <QDateTime>
#include <QString>

#include <concepts>
#include <optional>
#include <utility>

// One column value of a change set: absent (the column is left alone), present
// with a value, or present with no value (which writes NULL).
template <class T> class Value {
public:
    Value() = default;
    Value(T value)
        : m_present(true)
        , m_value(std::move(value)) {}
    template <class U>
    requires(std::constructible_from<T, U> && !std::same_as<std::remove_cvref_t<U>, T> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>>) Value(U&& value)
        : m_present(true)
        , m_value(T(std::forward<U>(value))) {}
    // Present with no value.
    Value(std::nullopt_t)
        : m_present(true) {}
    // Present, holding the optional's value or no value.
    Value(const std::optional<T>& value)
        : m_present(true)
        , m_value(value) {}

    static Value absent() { return {}; }
    static Value null() { return Value(std::nullopt); }

    bool present() const { return m_present; }
    bool hasValue() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    const std::optional<T>& optional() const { return m_value; }

    bool operator==(const Value&) const = default;

private:
    bool m_present = false;
    std::optional<T> m_value;
};

// Sets `column` when `given` holds a value; an empty optional leaves the column
// alone, so an update keeps the stored value rather than writing over it.
template <class T> void setWhenGiven(Value<T>& column, const std::optional<T>& given) {
    if (given)
        column = *given;
}
