/*
 * Holds the SharedId members that allocate a string or may throw.
 */
#include "core/scoring/shared_id.h"

#include <utility>

namespace kelvora {

SharedId::SharedId(std::string id) : m_id(std::make_shared<const std::string>(std::move(id))) {}

SharedId& SharedId::operator=(std::string id) {
  m_id = std::make_shared<const std::string>(std::move(id));
  return *this;
}

// A given id gets a new string; the old one is never changed, so other copies keep their text.
SharedId& SharedId::operator=(const std::optional<std::string>& id) {
  if (id) return *this = *id;
  m_id.reset();
  return *this;
}

const std::string& SharedId::value() const {
  if (!m_id) throw std::bad_optional_access();
  return *m_id;
}

}  // namespace kelvora
