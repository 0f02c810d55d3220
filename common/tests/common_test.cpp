/*
 * Exercises the common layer: debug_string over nested variants, both sides of Result, stop
 * messages through death tests that match standard error by regex, how the boundary guard maps
 * escaping exceptions, and the checked access helpers in and out of range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/boundary.hpp"
#include "common/debug_string.hpp"
#include "common/result.hpp"
#include "common/stop.hpp"

namespace {

// A unit variant has only debug_name, so it renders as the bare name.
struct Unit {
  static constexpr std::string_view debug_name = "Unit";
};
// A struct variant with one field for each scalar renderer: unsigned, byte vector, signed and
// text.
struct Fields {
  static constexpr std::string_view debug_name = "Fields";
  uint64_t a;
  std::vector<uint8_t> bytes;
  int64_t s;
  std::string text;
  auto debug_fields() const {
    return std::tuple(LUMORA_FIELD(a), LUMORA_FIELD(bytes), LUMORA_FIELD(s), LUMORA_FIELD(text));
  }
};
using Inner = std::variant<Unit, Fields>;
// A tuple variant whose payload is itself a variant, so rendering recurses through std::visit and
// never prints a type name.
struct Wrap {
  static constexpr std::string_view debug_name = "Wrap";
  Inner payload;
};
using Outer = std::variant<Wrap, Unit>;

TEST(DebugString, RendersEveryShape) {
  EXPECT_EQ(lumora::debug_string(Outer{Unit{}}), "Unit");
  EXPECT_EQ(lumora::debug_string(Outer{Wrap{Inner{Unit{}}}}), "Wrap(Unit)");
  // The uint64 maximum shows that all 20 digits print unsigned, and -12 shows that the signed path
  // keeps its minus sign.
  Fields f{std::numeric_limits<uint64_t>::max(), {0, 7, 255}, -12, "hi"};
  EXPECT_EQ(lumora::debug_string(Outer{Wrap{Inner{f}}}),
            "Wrap(Fields { a: 18446744073709551615, bytes: [0, 7, 255], s: -12, text: \"hi\" })");
  // An empty vector gives [] and empty text gives two quotes. It is rendered bare, outside any
  // variant.
  Fields zero{0, {}, 0, ""};
  EXPECT_EQ(lumora::debug_string(zero), "Fields { a: 0, bytes: [], s: 0, text: \"\" }");
}

TEST(Result, HoldsValueOrError) {
  lumora::Result<int, std::string> good = 5;
  lumora::Result<int, std::string> bad = lumora::Err(std::string("no"));
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(*good, 5);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "no");
  // A default-constructed Result<void, E> is success: its optional error is empty.
  lumora::Result<void, std::string> fine;
  lumora::Result<void, std::string> failed = lumora::Err(std::string("x"));
  EXPECT_TRUE(fine.has_value());
  EXPECT_EQ(failed.error(), "x");
}

TEST(StopDeathTest, WritesMessageAndAborts) {
  EXPECT_DEATH(lumora::stop("n must be a power of two"), "n must be a power of two");
  EXPECT_DEATH(lumora::assert_eq(uint64_t{63}, uint64_t{64},
                                 "Number of scalars must match number of points"),
               "assertion `left == right` failed: Number of scalars must match number of points\n  "
               "left: 63\n right: 64");
  // EXPECT_DEATH takes a regex, so the + in the condition text is escaped.
  EXPECT_DEATH(LUMORA_ASSERT(1 + 1 == 3), "assertion failed: 1 \\+ 1 == 3");
}

// What escapes an entry point's body: allocation failures in every form read
// alike; anything else is named.
TEST(BoundaryDeathTest, EscapingExceptionsStopWithOneMessage) {
  EXPECT_EQ(lumora::run_at_boundary([] { return 7; }), 7);

  struct Case {
    std::function<void()> body;
    std::string message;
  };
  // The anchored patterns show that the guard writes its message and a newline and nothing else.
  // The SIZE_MAX vector fails in the container with length_error, and bad_array_new_length derives
  // from bad_alloc, so both read as an allocation failure.
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "^memory allocation failed\n$"},
      {[] { throw std::bad_array_new_length(); }, "^memory allocation failed\n$"},
      {[] { std::vector<uint64_t> too_long(std::numeric_limits<size_t>::max()); },  // length_error
       "^memory allocation failed\n$"},
      {[] { throw std::runtime_error("no such pool"); }, "^unexpected exception: no such pool\n$"},
      {[] { throw 42; }, "^unexpected exception of unknown type\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_DEATH(lumora::run_at_boundary(c.body), c.message);
  }
}

TEST(Stop, CheckedAccessPassesInRange) {
  const std::vector<int> values = {4, 5, 6};
  EXPECT_EQ(lumora::checked_at(values, 2), 6);
  const auto prefix = lumora::checked_prefix(values, 3);
  EXPECT_EQ(prefix.data(), values.data());
  EXPECT_EQ(prefix.size(), 3u);
  // A zero end on an empty vector passes, since the check is end > size.
  EXPECT_TRUE(lumora::checked_prefix(std::vector<int>{}, 0).empty());
}

TEST(StopDeathTest, BoundsMessages) {
  const std::vector<int> values = {4, 5, 6};
  EXPECT_DEATH((void)lumora::checked_at(values, 3),
               "^index out of bounds: the len is 3 but the index is 3\n");
  EXPECT_DEATH((void)lumora::checked_at(std::vector<int>{}, 0),
               "^index out of bounds: the len is 0 but the index is 0\n");
  EXPECT_DEATH((void)lumora::checked_prefix(values, 4),
               "^range end index 4 out of range for slice of length 3\n");
}

}  // namespace
