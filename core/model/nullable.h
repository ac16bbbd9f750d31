// A stored value that may be missing, null, or set, where writing must keep which one it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvora {

// Readers treat a missing value and null alike (get()); the writer keeps the difference, so a
// trial entrant without `startZone` stays without it and a reserve keeps its null.
template <class T>
class Nullable {
 public:
  enum class State : std::uint8_t { Absent, Null, Value };

  Nullable() = default;
  Nullable(std::nullptr_t) : m_state(State::Null) {}  // NOLINT: null reads naturally
  Nullable(T value) : m_state(State::Value), m_value(std::move(value)) {}  // NOLINT
  // So that a text field takes a literal: angler.startZone = "A".
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, Nullable> &&
             !std::is_same_v<std::decay_t<U>, std::nullptr_t>)
  Nullable(U&& value)  // NOLINT
      : m_state(State::Value), m_value(std::forward<U>(value)) {}

  static Nullable absent() { return Nullable(); }
  static Nullable null() { return Nullable(nullptr); }

  State state() const { return m_state; }
  bool isAbsent() const { return m_state == State::Absent; }
  bool isNull() const { return m_state == State::Null; }
  bool hasValue() const { return m_state == State::Value; }
  explicit operator bool() const { return hasValue(); }

  // Only when hasValue().
  const T& operator*() const { return m_value; }
  const T* operator->() const { return &m_value; }

  std::optional<T> get() const { return hasValue() ? std::optional<T>(m_value) : std::nullopt; }
  T valueOr(T fallback) const { return hasValue() ? m_value : std::move(fallback); }

  bool operator==(const Nullable& other) const {
    return m_state == other.m_state && (m_state != State::Value || m_value == other.m_value);
  }

 private:
  State m_state = State::Absent;
  T m_value{};
};

}  // namespace kelvora
