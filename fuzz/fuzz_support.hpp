#pragma once

// What every fuzz target shares: one context per process, builders that turn
// fuzz bytes into items of exactly their size (so that AddressSanitizer sees
// any read past an item), the checks every CResult must pass, and an oracle
// for validity that uses blst directly rather than the library. Output buffers,
// pointer lists and expected message text come from the C interface tests'
// testing/c_api.hpp.
//
// A broken expectation calls fail(), which aborts: libFuzzer keeps the input.

#include <blst.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lumora.h"
#include "testing/c_api.hpp"

namespace lumora_fuzz {

using c_api_testing::Bytes;
using c_api_testing::data_or_null;
using c_api_testing::Outputs;
using c_api_testing::point_error;
using c_api_testing::PointerList;
using c_api_testing::scalar_error;

constexpr size_t SCALAR_SIZE = LUMORA_BYTES_PER_FIELD_ELEMENT;
constexpr size_t POINT_SIZE = LUMORA_BYTES_PER_COMMITMENT;
constexpr size_t BLOB_SIZE = LUMORA_BYTES_PER_BLOB;
constexpr size_t CELL_SIZE = LUMORA_BYTES_PER_CELL;
constexpr size_t CELLS = LUMORA_CELLS_PER_EXT_BLOB;
constexpr size_t ELEMENTS_PER_BLOB = BLOB_SIZE / SCALAR_SIZE;
constexpr size_t ELEMENTS_PER_CELL = CELL_SIZE / SCALAR_SIZE;

[[noreturn]] void fail(const std::string& what);

#define FUZZ_CHECK(cond, detail)                                                           \
  do {                                                                                     \
    if (!(cond))                                                                           \
      ::lumora_fuzz::fail(std::string("check failed: " #cond ": ") + std::string(detail)); \
  } while (0)

#define FUZZ_EXPECT_EQ(got, expected)                                         \
  do {                                                                        \
    const std::string got_text = (got);                                       \
    const std::string expected_text = (expected);                             \
    if (got_text != expected_text) {                                          \
      ::lumora_fuzz::fail("got " + got_text + "\nexpected " + expected_text); \
    }                                                                         \
  } while (0)

// The process's one context, without precomputed tables so that start-up
// stays short; built on first use and released at exit.
const DASContext* context();

// ---- field elements ---------------------------------------------------------

// Big-endian 32 bytes below the scalar-field modulus r.
bool is_canonical(const uint8_t* element);
// Clears the top bits of every 32-byte element that is not canonical.
void make_canonical(Bytes& bytes);
// The offset of the first non-canonical element of a blob or cell, if any.
std::optional<size_t> first_bad_element(const Bytes& bytes);

// A 32-byte element: raw bytes, small values, values around r (both sides),
// all ones, or random canonical bytes.
Bytes fuzz_scalar(FuzzedDataProvider& data);
// A blob or cell of `size` bytes: random canonical, zero, constant or raw
// fill, then a few elements overwritten with fuzz_scalar values.
Bytes fuzz_elements(FuzzedDataProvider& data, size_t size);
inline Bytes fuzz_blob(FuzzedDataProvider& data) { return fuzz_elements(data, BLOB_SIZE); }
inline Bytes fuzz_cell(FuzzedDataProvider& data) { return fuzz_elements(data, CELL_SIZE); }

// Canonical elements from a seed, the same for the same seed.
Bytes seeded_blob(uint64_t seed);

// Cell indices: mostly in range, sometimes 128, just above, or huge.
uint64_t fuzz_index(FuzzedDataProvider& data);

// ---- G1 points --------------------------------------------------------------

// A compressed point and, when it was built as k*G, its discrete log k.
struct Point {
  Bytes bytes;
  std::optional<blst_scalar> dlog;
};

// Raw bytes, the identity and broken identities, multiples of the generator
// (possibly negated), x coordinates that decompress to points outside the
// subgroup, and x at or above the field modulus.
Point fuzz_point(FuzzedDataProvider& data);

// Decompresses, lies on the curve and in the subgroup: what the library must
// accept, decided by blst alone.
bool is_valid_point(const uint8_t* bytes);
Bytes compress(const blst_p1& point);
blst_scalar scalar_from_be(const uint8_t* bytes);
// k*G, and k*[tau]G from the trusted setup's second point.
blst_p1 generator_times(const blst_scalar& k);
blst_p1 tau_g1_times(const blst_scalar& k);
// (a - b*c) mod r on 32-byte big-endian canonical inputs.
blst_scalar sub_mul(const blst_scalar& a, const blst_scalar& b, const blst_scalar& c);
Bytes infinity();

// ---- calling the exports ----------------------------------------------------

// Checks the record: Ok carries no message (and, for a verifying export, a
// verdict of exactly 0 or 1); Err carries a short printable one-line message
// and left every output untouched. Returns "Ok" or the message, released.
std::string outcome(CResult result, const Outputs& out, bool verifying);

// "Ok" and the verdict, or the message: for comparing two calls.
std::string verdict_outcome(CResult result, Outputs& out);

}  // namespace lumora_fuzz
