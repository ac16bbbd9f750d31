/*
 * Compares SharedId values made from a shared string block, from a string of their own and from
 * nothing, and checks that equality depends on the text and on whether there is one at all. A
 * single variable then goes from empty to set and back by assigning optional strings.
 */
#include "core/scoring/shared_id.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace kelvora {
namespace {

TEST(SharedId, ComparesByTextWhereverTheTextIsKept) {
  const auto block = std::make_shared<const std::string>("a1");
  struct Case {
    SharedId a;
    SharedId b;
    bool equal;
  };
  const Case cases[] = {
      {SharedId(block), SharedId(std::string("a1")), true},  // shared and own copies
      {SharedId(block), SharedId(block), true},
      {SharedId(std::string("a1")), SharedId(std::string("a2")), false},
      {SharedId(), SharedId(std::nullopt), true},
      {SharedId(), SharedId(std::string()), false},  // none is not an empty id
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.value_or("(none)") << " / " << c.b.value_or("(none)");
    // Swapping the operands must not change the answer.
    EXPECT_EQ(c.b == c.a, c.equal);
  }

  SharedId id;
  EXPECT_TRUE(id == std::nullopt);
  EXPECT_FALSE(id == std::string());
  // value() on an empty id throws as std::optional does; the cast just discards the result.
  EXPECT_THROW((void)id.value(), std::bad_optional_access);
  id = std::optional<std::string>("t1");
  EXPECT_TRUE(id == "t1");
  EXPECT_TRUE(id == std::optional<std::string>("t1"));
  EXPECT_FALSE(id == std::optional<std::string>());
  id = std::optional<std::string>();
  EXPECT_FALSE(id.has_value());
}

}  // namespace
}  // namespace kelvora
