#pragma once

// Byte helpers of the tests: hex text, fixed-size views of byte lists and
// reproducible blobs. Header-only and free of the library's own headers, so
// that the C interface tests, which see nothing but lumora.h, can use it too.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora_testing {

using Bytes = std::vector<uint8_t>;

// The scalar-field modulus r, big-endian.
inline constexpr std::array<uint8_t, 32> SCALAR_MODULUS = {
    0x73, 0xed, 0xa7, 0x53, 0x29, 0x9d, 0x7d, 0x48, 0x33, 0x39, 0xd8, 0x08, 0x09, 0xa1, 0xd8, 0x05,
    0x53, 0xbd, 0xa4, 0x02, 0xff, 0xfe, 0x5b, 0xfe, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01};

// "0x" and two lower-case digits per byte.
inline std::string to_hex(std::span<const uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out = "0x";
  out.reserve(2 + 2 * bytes.size());
  for (const uint8_t b : bytes) {
    out += DIGITS[b >> 4];
    out += DIGITS[b & 0xf];
  }
  return out;
}

// Hex digits, with or without "0x", to bytes; nothing when the text is not
// valid hex.
inline std::optional<Bytes> hex_to_bytes(std::string_view text) {
  const auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = nibble(text[2 * i]);
    const int lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return out;
}

// Whether every item holds exactly `size` bytes. A vector item of another
// length cannot be passed where a fixed size is taken: the conformance
// runners count it as rejected by the caller's size check.
inline bool all_sized(const std::vector<Bytes>& items, size_t size) {
  for (const Bytes& item : items) {
    if (item.size() != size) return false;
  }
  return true;
}

// The N bytes of `bytes` as the fixed-size view the operations take; an item
// of another length is a mistake of the test and aborts it.
template <size_t N>
std::span<const uint8_t, N> fixed_view(const Bytes& bytes) {
  if (bytes.size() != N) std::abort();
  return std::span<const uint8_t, N>(bytes.data(), N);
}

template <size_t N>
std::vector<std::span<const uint8_t, N>> fixed_views(const std::vector<Bytes>& items) {
  std::vector<std::span<const uint8_t, N>> views;
  views.reserve(items.size());
  for (const Bytes& item : items) views.push_back(fixed_view<N>(item));
  return views;
}

// `num_bytes` bytes of 32-byte big-endian field elements, each canonical,
// the same for the same seed.
inline Bytes random_field_elements(uint64_t seed, size_t num_bytes) {
  std::mt19937_64 gen(seed);
  Bytes bytes(num_bytes);
  for (size_t i = 0; i < bytes.size(); i += 8) {
    const uint64_t word = gen();
    std::memcpy(&bytes[i], &word, std::min(sizeof(word), bytes.size() - i));
  }
  // A top byte below the modulus's keeps every element canonical.
  for (size_t i = 0; i < bytes.size(); i += SCALAR_MODULUS.size()) bytes[i] %= SCALAR_MODULUS[0];
  return bytes;
}

}  // namespace lumora_testing
