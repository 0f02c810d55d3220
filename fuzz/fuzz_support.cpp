/*
 * Supplies the fuzz targets with inputs and with checks of the C exports' results. Field elements,
 * blobs, cell indices and G1 encodings are drawn from the fuzzer's bytes in a mix of ordinary,
 * boundary and invalid forms, zero-padded when the input runs out so each keeps its full size.
 * Reference values come from blst directly: multiples of the generator and of [tau]G1, and a - b*c
 * in the scalar field. outcome and verdict_outcome reduce a CResult to a short string ("Ok", "Ok
 * 0", "Ok 1" or the error text) after checking it against the Outputs the call wrote to. The
 * context, the trace switch and the [tau]G1 point are each built once per process and shared.
 */
#include "fuzz_support.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumora_fuzz {

namespace {

using lumora_testing::SCALAR_MODULUS;

// [tau]G1: the second point of the embedded trusted setup's monomial basis.
constexpr std::array<uint8_t, POINT_SIZE> TAU_G1 = {
    0xad, 0x3e, 0xb5, 0x01, 0x21, 0x13, 0x9a, 0xa3, 0x4d, 0xb1, 0xd5, 0x45, 0x09, 0x3a, 0xc9, 0x37,
    0x4a, 0xb7, 0xbc, 0xa2, 0xc0, 0xf3, 0xbf, 0x28, 0xe2, 0x7c, 0x8d, 0xcd, 0x8f, 0xc7, 0xcb, 0x42,
    0xd2, 0x59, 0x26, 0xfc, 0x0c, 0x97, 0xb3, 0x36, 0xe9, 0xf0, 0xfb, 0x35, 0xe5, 0xa0, 0x4c, 0x81};

// The longest message any export can return: one 48-byte point in decimal
// inside its wrappers, about 300 characters. Anything longer echoes more of
// the input than the offending item.
constexpr size_t MAX_MESSAGE = 320;

// Same steps as the demo's generator; each call advances state, so seeded_blob depends only on its
// seed.
uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// bytes += delta, as a 256-bit big-endian integer (wrapping).
void add_small(Bytes& bytes, int delta) {
  // A carry or borrow stops once it reaches zero, and one past the top byte is dropped. Example:
  // {0x01, 0x00} - 1 turns the low byte into 0xff with borrow 1, then the high byte into 0x00,
  // giving {0x00, 0xff}.
  if (delta >= 0) {
    unsigned carry = static_cast<unsigned>(delta);
    for (size_t i = bytes.size(); i-- > 0 && carry != 0;) {
      carry += bytes[i];
      bytes[i] = static_cast<uint8_t>(carry);
      carry >>= 8;
    }
  } else {
    unsigned borrow = static_cast<unsigned>(-delta);
    for (size_t i = bytes.size(); i-- > 0 && borrow != 0;) {
      const int value = static_cast<int>(bytes[i]) - static_cast<int>(borrow);
      bytes[i] = static_cast<uint8_t>(value);
      borrow = value < 0 ? 1 : 0;
    }
  }
}

Bytes consume_exactly(FuzzedDataProvider& data, size_t size) {
  // A short input yields fewer bytes; zero padding keeps every value at its full size.
  Bytes bytes = data.ConsumeBytes<uint8_t>(size);
  bytes.resize(size, 0);
  return bytes;
}

blst_fr fr_from(const blst_scalar& s) {
  blst_fr out;
  blst_fr_from_scalar(&out, &s);
  return out;
}

blst_scalar scalar_from(const blst_fr& f) {
  blst_scalar out;
  blst_scalar_from_fr(&out, &f);
  return out;
}

// Draws any fuzz_scalar form, masked where needed, so the point built from it has a known scalar.
blst_scalar canonical_scalar(FuzzedDataProvider& data) {
  Bytes k = fuzz_scalar(data);
  make_canonical(k);
  return scalar_from_be(k.data());
}

}  // namespace

void fail(const std::string& what) {
  std::fprintf(stderr, "lumora fuzz: %s\n", what.c_str());
  std::abort();
}

const DASContext* context() {
  // Tables cost a few seconds at start; LUMORA_FUZZ_PRECOMP=1 fuzzes with them.
  static const c_api_testing::ContextPtr ctx =
      c_api_testing::new_context(std::getenv("LUMORA_FUZZ_PRECOMP") != nullptr);
  return ctx.get();
}

// ---- field elements ---------------------------------------------------------

bool is_canonical(const uint8_t* element) {
  // A bytewise memcmp of two equal-length big-endian numbers orders them as integers; the test is
  // strict, so r itself fails.
  return std::memcmp(element, SCALAR_MODULUS.data(), SCALAR_SIZE) < 0;
}

void make_canonical(Bytes& bytes) {
  for (size_t offset = 0; offset + SCALAR_SIZE <= bytes.size(); offset += SCALAR_SIZE) {
    // Only failing elements are masked; a canonical one is left as it is, and a trailing partial
    // element is not touched.
    if (!is_canonical(&bytes[offset])) bytes[offset] &= 0x3f;
  }
}

std::optional<size_t> first_bad_element(const Bytes& bytes) {
  for (size_t offset = 0; offset + SCALAR_SIZE <= bytes.size(); offset += SCALAR_SIZE) {
    // Returns the byte offset of the element, not its index, so callers can pass &bytes[*bad].
    if (!is_canonical(&bytes[offset])) return offset;
  }
  return std::nullopt;
}

Bytes fuzz_scalar(FuzzedDataProvider& data) {
  // Cases 5 and 6 both fall to the masked form in the default branch, so it is drawn most often.
  switch (data.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
      return consume_exactly(data, SCALAR_SIZE);
    case 1: {
      Bytes bytes(SCALAR_SIZE, 0);
      const uint64_t value = data.ConsumeIntegral<uint64_t>();
      for (size_t i = 0; i < 8; ++i)
        bytes[SCALAR_SIZE - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
      return bytes;
    }
    case 2: {  // r - 3 .. r + 2
      Bytes bytes(SCALAR_MODULUS.begin(), SCALAR_MODULUS.end());
      add_small(bytes, data.ConsumeIntegralInRange<int>(-3, 2));
      return bytes;
    }
    case 3: {  // just below 2^256
      Bytes bytes(SCALAR_SIZE, 0xff);
      add_small(bytes, -data.ConsumeIntegralInRange<int>(0, 3));
      return bytes;
    }
    case 4: {  // the top byte of r: about half of these are canonical
      Bytes bytes = consume_exactly(data, SCALAR_SIZE);
      bytes[0] = SCALAR_MODULUS[0];
      return bytes;
    }
    default: {
      Bytes bytes = consume_exactly(data, SCALAR_SIZE);
      bytes[0] &= 0x3f;
      return bytes;
    }
  }
}

Bytes seeded_blob(uint64_t seed) {
  Bytes bytes(BLOB_SIZE);
  uint64_t state = seed;
  for (size_t i = 0; i < bytes.size(); i += 8) {
    const uint64_t word = splitmix64(state);
    std::memcpy(&bytes[i], &word, sizeof(word));
  }
  // Masks the first byte of each element, as make_canonical does for the failing ones.
  for (size_t i = 0; i < bytes.size(); i += SCALAR_SIZE) bytes[i] &= 0x3f;
  return bytes;
}

Bytes fuzz_elements(FuzzedDataProvider& data, size_t size) {
  Bytes bytes(size, 0);
  // size must be a multiple of SCALAR_SIZE and no larger than BLOB_SIZE: case 0 copies a prefix of
  // a full blob and case 2 writes whole elements.
  switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
      Bytes blob = seeded_blob(data.ConsumeIntegral<uint64_t>());
      std::copy_n(blob.begin(), size, bytes.begin());
      break;
    }
    case 1:
      break;  // zero
    case 2: {
      const Bytes value = fuzz_scalar(data);
      for (size_t offset = 0; offset < size; offset += SCALAR_SIZE) {
        std::copy(value.begin(), value.end(), bytes.begin() + static_cast<ptrdiff_t>(offset));
      }
      break;
    }
    default: {
      // Raw bytes of any length up to size; the rest stays zero.
      const Bytes raw = data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange<size_t>(0, size));
      std::copy(raw.begin(), raw.end(), bytes.begin());
      break;
    }
  }
  // Up to three elements are then overwritten with fuzz_scalar forms, which can place
  // non-canonical elements among canonical ones.
  const int patches = data.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 0; i < patches; ++i) {
    const size_t element = data.ConsumeIntegralInRange<size_t>(0, size / SCALAR_SIZE - 1);
    const Bytes value = fuzz_scalar(data);
    std::copy(value.begin(), value.end(),
              bytes.begin() + static_cast<ptrdiff_t>(element * SCALAR_SIZE));
  }
  return bytes;
}

uint64_t fuzz_index(FuzzedDataProvider& data) {
  // Six of eight choices are in range; case 6 gives one of the three indices just past the end,
  // case 7 any 64-bit value.
  switch (data.ConsumeIntegralInRange<int>(0, 7)) {
    case 6:
      return CELLS + data.ConsumeIntegralInRange<uint64_t>(0, 2);
    case 7:
      return data.ConsumeIntegral<uint64_t>();
    default:
      return data.ConsumeIntegralInRange<uint64_t>(0, CELLS - 1);
  }
}

// ---- G1 points --------------------------------------------------------------

blst_scalar scalar_from_be(const uint8_t* bytes) {
  blst_scalar out;
  blst_scalar_from_bendian(&out, bytes);
  return out;
}

Bytes compress(const blst_p1& point) {
  Bytes out(POINT_SIZE);
  blst_p1_compress(out.data(), &point);
  return out;
}

Bytes infinity() {
  Bytes bytes(POINT_SIZE, 0);
  bytes[0] = 0xc0;
  return bytes;
}

blst_p1 generator_times(const blst_scalar& k) {
  blst_p1 out;
  // The last argument is the number of bits read from k.b; 255 covers every canonical scalar.
  blst_p1_mult(&out, blst_p1_generator(), k.b, 255);
  return out;
}

blst_p1 tau_g1_times(const blst_scalar& k) {
  // Decoded once; a constant that fails to decompress aborts the run.
  static const blst_p1 tau_g1 = [] {
    blst_p1_affine affine;
    if (blst_p1_uncompress(&affine, TAU_G1.data()) != BLST_SUCCESS) fail("bad [tau]G1 constant");
    blst_p1 point;
    blst_p1_from_affine(&point, &affine);
    return point;
  }();
  blst_p1 out;
  blst_p1_mult(&out, &tau_g1, k.b, 255);
  return out;
}

// Computes a - b*c in the scalar field through blst_fr. Example: sub_mul(0, k, 1) is -k, and
// plus_one's sub_mul(y, -1, 1) is y + 1.
blst_scalar sub_mul(const blst_scalar& a, const blst_scalar& b, const blst_scalar& c) {
  blst_fr product;
  const blst_fr fb = fr_from(b);
  const blst_fr fc = fr_from(c);
  blst_fr_mul(&product, &fb, &fc);
  blst_fr out;
  const blst_fr fa = fr_from(a);
  blst_fr_sub(&out, &fa, &product);
  return scalar_from(out);
}

bool is_valid_point(const uint8_t* bytes) {
  blst_p1_affine point;
  // Decompression alone accepts curve points outside the subgroup, so the subgroup test is needed
  // as well.
  return blst_p1_uncompress(&point, bytes) == BLST_SUCCESS && blst_p1_affine_in_g1(&point);
}

Point fuzz_point(FuzzedDataProvider& data) {
  // The scalar is filled in only when the bytes are known to encode that multiple of the
  // generator.
  switch (data.ConsumeIntegralInRange<int>(0, 6)) {
    case 0: {
      const blst_scalar k = canonical_scalar(data);
      return {compress(generator_times(k)), k};
    }
    case 1: {
      blst_scalar zero{};
      return {infinity(), zero};
    }
    case 2: {  // identity flags with something else set
      Bytes bytes = infinity();
      const size_t at = data.ConsumeIntegralInRange<size_t>(0, POINT_SIZE - 1);
      bytes[at] |= data.ConsumeIntegralInRange<uint8_t>(1, 255);
      if (data.ConsumeBool()) bytes[0] &= 0x7f;  // no compression flag
      return {bytes, std::nullopt};
    }
    case 3:
      return {consume_exactly(data, POINT_SIZE), std::nullopt};
    case 4: {  // a multiple with its sign flag flipped: its negation
      const blst_scalar k = canonical_scalar(data);
      Bytes bytes = compress(generator_times(k));
      // The 0x40 flag marks the identity, which a canonical k gives only at k = 0, so the
      // unchanged bytes still match k.
      if ((bytes[0] & 0x40) != 0) return {bytes, k};  // the identity has no sign
      bytes[0] ^= 0x20;
      blst_scalar zero{};
      blst_scalar one{};
      one.b[0] = 1;
      return {bytes, sub_mul(zero, k, one)};
    }
    case 5: {  // an x below the field modulus with the compression flag: on the
               // curve half the time, almost never in the subgroup
      Bytes bytes = consume_exactly(data, POINT_SIZE);
      const uint8_t sign = bytes[0] & 0x20;
      // Sets the compression flag, keeps the drawn sign flag 0x20, and bounds the rest of the
      // first byte by 0x1a.
      bytes[0] = static_cast<uint8_t>(0x80 | sign | (bytes[0] % 0x1a));
      return {bytes, std::nullopt};
    }
    default: {  // x at or above the base-field modulus
      Bytes bytes(POINT_SIZE, 0xff);
      // The two first bytes differ only in the sign flag 0x20; the all-0xff tail then drops by 0
      // to 3.
      bytes[0] = data.ConsumeBool() ? 0x9a : 0xba;
      add_small(bytes, -data.ConsumeIntegralInRange<int>(0, 3));
      return {bytes, std::nullopt};
    }
  }
}

// ---- calling the exports ----------------------------------------------------

std::string checked_outcome(CResult result, const Outputs& out, bool verifying);

// LUMORA_FUZZ_TRACE=1 prints every outcome: a quick look at what a corpus reaches.
void trace(const std::string& text) {
  static const bool enabled = std::getenv("LUMORA_FUZZ_TRACE") != nullptr;
  // Prints at most 100 characters of each outcome; the variable is read once, on the first call.
  if (enabled) std::fprintf(stderr, "outcome: %.100s\n", text.c_str());
}

std::string outcome(CResult result, const Outputs& out, bool verifying) {
  std::string text = checked_outcome(result, out, verifying);
  trace(text);
  return text;
}

std::string checked_outcome(CResult result, const Outputs& out, bool verifying) {
  const c_api_testing::Record record = c_api_testing::read_record(result);
  FUZZ_CHECK(record.problems.empty(), record.problems.front());
  // verifying is set for exports with a verdict output; a success then needs the verdict byte to
  // be 0 or 1.
  if (record.ok) {
    if (verifying) {
      FUZZ_CHECK(out.verdict_byte == 0 || out.verdict_byte == 1,
                 "verdict byte " + std::to_string(out.verdict_byte));
    }
    return "Ok";
  }
  const std::string& message = record.text;
  // Error text must be non-empty, within MAX_MESSAGE and printable ASCII only, and every output
  // must be left as it was.
  FUZZ_CHECK(!message.empty() && message.size() <= MAX_MESSAGE, message);
  for (const char c : message) FUZZ_CHECK(c >= 0x20 && c < 0x7f, message);
  FUZZ_CHECK(out.untouched(), "an output was written before the error " + message);
  return message;
}

std::string verdict_outcome(CResult result, Outputs& out) {
  std::string text = checked_outcome(result, out, true);
  // On success checked_outcome has already held the byte to 0 or 1, so only those two verdicts are
  // produced.
  if (text == "Ok") text = out.verdict_byte == 1 ? "Ok 1" : "Ok 0";
  trace(text);
  return text;
}

}  // namespace lumora_fuzz
