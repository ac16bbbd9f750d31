// The outcome of a call that answers later: its whole value or its error, never both.
#pragma once

#include <utility>
#include <variant>

namespace kelvora {

template <typename T, typename E>
class Result {
 public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return m_state.index() == 0; }
  const T& value() const { return std::get<0>(m_state); }
  T& value() { return std::get<0>(m_state); }
  const E& error() const { return std::get<1>(m_state); }

 private:
  std::variant<T, E> m_state;
};

}  // namespace kelvora
