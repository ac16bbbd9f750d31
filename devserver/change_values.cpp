#include "devserver/change_values.h"

#include "core/model/change_values.h"

namespace kelvora::test {

std::optional<std::string> refuseChangeValue(std::string_view key, const Json& value) {
  if (value.is_null() && (key == "meta" || key == "rules"))
    return "A competition cannot be without its " + std::string(key) + ".";
  if (const auto fault = changeValueFault(key, value))
    return "The value of " + std::string(key) + " cannot be stored: " + *fault + ".";
  return std::nullopt;
}

}  // namespace kelvora::test
