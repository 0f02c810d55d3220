/*
 * Decodes lists of "0x"-prefixed hex strings into blst G1 or G2 affine points, with error texts
 * that name the trusted setup. Each string passes a prefix check, hex decoding, a size check and
 * blst decompression, and the result is recorded as an Outcome rather than stopping at once.
 * Strings are decoded in parallel, and only afterwards are the outcomes scanned in list order.
 * That way the earliest failing string chooses the stop message, whatever the thread timing. The
 * G1 and G2 entry points differ only in their format table and decompressor.
 */
#include "serialization/hex_points.hpp"

#include <tbb/blocked_range.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "common/debug_string.hpp"
#include "common/stop.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "serialization/constants.hpp"

namespace lumora_serialization {

namespace {

struct HexPointFormat {
  size_t size;
  std::string_view malformed;
  std::string_view wrong_size;
  std::string_view invalid;
};

// Fixed texts: callers match them exactly.
constexpr HexPointFormat G1_FORMAT{BYTES_PER_G1_POINT, "trusted setup has malformed g1 points",
                                   "expected 48 bytes for G1 point", "invalid g1 point"};
constexpr HexPointFormat G2_FORMAT{BYTES_PER_G2_POINT, "trusted setup has malformed g2 points",
                                   "expected 96 bytes for G2 point", "invalid g2 point"};

// The enumerators follow the order in which decode_hex_point tests a string.
enum class Fault : uint8_t { None, MissingPrefix, MalformedHex, WrongSize, InvalidPoint };

// Why a string was rejected; `detail` holds the hex decoder's description or the
// decoded bytes. Empty for the (usual) success.
struct Outcome {
  Fault fault = Fault::None;
  std::string detail;
};

// Value of each byte as a hexadecimal digit of either case, or -1.
constexpr std::array<int8_t, 256> HEX_DIGIT_VALUES = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    values['a' + i] = static_cast<int8_t>(10 + i);
    values['A' + i] = static_cast<int8_t>(10 + i);
  }
  return values;
}();

std::string describe_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Printable ASCII is shown quoted; any other byte is shown as two hex digits, so a newline
  // becomes "byte 0x0a".
  if (byte >= 0x20 && byte < 0x7f) return std::string("'") + c + "'";
  static constexpr char DIGITS[] = "0123456789abcdef";
  return std::string("byte 0x") + DIGITS[byte >> 4] + DIGITS[byte & 0xf];
}

// Two digits per byte, high nibble first, either case.
bool decode_hex(std::string_view digits, std::vector<uint8_t>& out, std::string& fault) {
  // Length is checked before any digit, so "0xabc" reports an odd count. Positions count from just
  // after "0x", so "0xzz" reports 'z' at position 0.
  if (digits.size() % 2 != 0) {
    fault = "odd number of digits";
    return false;
  }
  out.resize(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); ++i) {
    const int value = HEX_DIGIT_VALUES[static_cast<unsigned char>(digits[i])];
    if (value < 0) {
      fault = "invalid character " + describe_character(digits[i]) + " at position " +
              std::to_string(i);
      return false;
    }
    // An even index sets the high nibble and replaces the zero left by resize; the odd index ORs
    // in the low nibble. For example, "a5" gives 0xa0 and then 0xa5.
    if (i % 2 == 0) {
      out[i / 2] = static_cast<uint8_t>(value << 4);
    } else {
      out[i / 2] |= static_cast<uint8_t>(value);
    }
  }
  return true;
}

template <class Affine, class Uncompress>
Outcome decode_hex_point(std::string_view text, const HexPointFormat& format, Uncompress uncompress,
                         Affine& out) {
  if (!text.starts_with("0x")) return {Fault::MissingPrefix, {}};
  std::vector<uint8_t> bytes;
  std::string fault;
  if (!decode_hex(text.substr(2), bytes, fault)) return {Fault::MalformedHex, std::move(fault)};
  // The detail holds the decoded bytes rendered by debug_string.
  if (bytes.size() != format.size) return {Fault::WrongSize, lumora::debug_string(bytes)};
  Affine point{};
  // out is assigned only on success, so a failed entry stays value-initialised in points.
  if (uncompress(&point, bytes.data()) != BLST_SUCCESS) return {Fault::InvalidPoint, {}};
  out = point;
  return {};
}

// Decompression costs a square root per point, so the list is decoded on the
// pool; the first failure in list order still decides the stop message.
template <class Affine, class Uncompress>
std::vector<Affine> deserialize_hex_points(std::span<const std::string> strings,
                                           const HexPointFormat& format, Uncompress uncompress) {
  std::vector<Affine> points(strings.size());
  std::vector<Outcome> outcomes(strings.size());
  // Each index is written by exactly one task, so the tasks share no element of points or
  // outcomes.
  lumora_bls12_381::parallel_for(
      tbb::blocked_range<size_t>(0, strings.size()), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i) {
          outcomes[i] = decode_hex_point(strings[i], format, uncompress, points[i]);
        }
      });
  for (const Outcome& outcome : outcomes) {
    switch (outcome.fault) {
      case Fault::None:
        break;
      case Fault::MissingPrefix:
        // Fixed text: callers match it exactly.
        lumora::stop("expected hex points to be prefixed with `0x`");
      case Fault::MalformedHex:
        lumora::stop(std::string(format.malformed) + ": " + outcome.detail);
      case Fault::WrongSize:
        lumora::stop(std::string(format.wrong_size) + ": " + outcome.detail);
      case Fault::InvalidPoint: {
        // 0 never equals 1, so this case always takes assert_eq's failing path with format.invalid
        // as its text.
        constexpr int DECOMPRESSED = 0;
        lumora::assert_eq(DECOMPRESSED, 1, format.invalid);
      }
    }
  }
  return points;
}

}  // namespace

std::vector<blst_p1_affine> deserialize_hex_g1_points(std::span<const std::string> strings) {
  // The template is instantiated with blst_p1_uncompress, and 991's twin with blst_p2_uncompress,
  // together with the matching sizes and texts.
  return deserialize_hex_points<blst_p1_affine>(strings, G1_FORMAT, blst_p1_uncompress);
}

std::vector<blst_p2_affine> deserialize_hex_g2_points(std::span<const std::string> strings) {
  return deserialize_hex_points<blst_p2_affine>(strings, G2_FORMAT, blst_p2_uncompress);
}

}  // namespace lumora_serialization
