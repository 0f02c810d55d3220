#include "cryptography/polynomial/domain.hpp"

#include <tbb/blocked_range.h>

#include <bit>
#include <span>
#include <string>
#include <utility>

#include "common/stop.hpp"
#include "cryptography/bls12_381/field.hpp"
#include "cryptography/bls12_381/parallelism.hpp"
#include "cryptography/polynomial/bit_reverse.hpp"
#include "cryptography/polynomial/fft.hpp"
#include "cryptography/polynomial/poly_coeff.hpp"

namespace lumora_polynomial {

namespace {

using lumora_bls12_381::fr_from_u64;
using lumora_bls12_381::fr_inverse;
using lumora_bls12_381::fr_is_zero;
using lumora_bls12_381::fr_one;
using lumora_bls12_381::fr_pow;

constexpr unsigned TWO_ADICITY = 32;

// Field products per task when a transform's output is scaled in parallel.
constexpr size_t SCALE_RUN = 1024;

// 7^((r - 1) / 2^32): a primitive 2^32-th root of unity, as the canonical
// integer's 64-bit limbs, least significant first.
constexpr uint64_t ROOT_OF_UNITY[4] = {0x3829971f439f0d2bULL, 0xb63683508c2280b9ULL,
                                       0xd09b681922c813b4ULL, 0x16a2a19edfe81f20ULL};

blst_fr root_of_unity() {
  blst_fr out;
  blst_fr_from_uint64(&out, ROOT_OF_UNITY);
  return out;
}

// base^exp with the same squarings and multiplications for every exponent;
// each bit only selects whether the product is kept.
blst_fr pow_fixed_shape(const blst_fr& base, uint64_t exp) {
  blst_fr acc = fr_one();
  for (int bit = 63; bit >= 0; --bit) {
    blst_fr_sqr(&acc, &acc);
    blst_fr product;
    blst_fr_mul(&product, &acc, &base);
    const uint64_t keep = uint64_t{0} - ((exp >> bit) & 1);
    for (int l = 0; l < 4; ++l) acc.l[l] = (product.l[l] & keep) | (acc.l[l] & ~keep);
  }
  return acc;
}

// omegas[s] = w^(n / 2^(s+1)): the primitive 2^(s+1)-th root of unity.
std::vector<blst_fr> stage_roots(const blst_fr& w, uint64_t n, unsigned log_n) {
  std::vector<blst_fr> out(log_n);
  for (unsigned s = 0; s < log_n; ++s) out[s] = pow_fixed_shape(w, n >> (s + 1));
  return out;
}

blst_fr inverse_or_stop(const blst_fr& x, const char* message) {
  LUMORA_EXPECT(!fr_is_zero(x), message);
  return fr_inverse(x);
}

// next_power_of_two with wrap-around: 0 above 2^63.
uint64_t next_power_of_two(uint64_t size) {
  if (size <= 1) return 1;
  if (size > (uint64_t{1} << 63)) return 0;
  return std::bit_ceil(size);
}

}  // namespace

Domain::Domain(uint64_t size) {
  const uint64_t n = next_power_of_two(size);
  // Fixed text: callers match it exactly.
  if (!std::has_single_bit(n)) lumora::stop("assertion failed: size.is_power_of_two()");
  const unsigned log_n = static_cast<unsigned>(std::countr_zero(n));
  if (log_n > TWO_ADICITY) {
    // Fixed text: callers match it exactly.
    lumora::stop("two adicity is 32 but group size needed is 2^" + std::to_string(log_n));
  }

  generator = fr_pow(root_of_unity(), uint64_t{1} << (TWO_ADICITY - log_n));
  // Fixed text: callers match it exactly.
  generator_inv = inverse_or_stop(generator, "generator should not be zero");
  domain_size = fr_from_u64(n);
  // Fixed text: callers match it exactly.
  domain_size_inv = inverse_or_stop(domain_size, "size should not be zero");

  roots = lumora_bls12_381::fr_powers(generator, n);

  omegas = stage_roots(generator, n, log_n);
  twiddle_factors_bo = precompute_twiddle_factors_bo(generator, n);
  omegas_inv = stage_roots(generator_inv, n, log_n);
  twiddle_factors_inv_bo = precompute_twiddle_factors_bo(generator_inv, n);
}

std::vector<blst_fr> Domain::fft_scalars(std::vector<blst_fr> values) const {
  values.resize(size(), blst_fr{});
  fft_inplace(omegas, twiddle_factors_bo, values);
  return values;
}

std::vector<blst_fr> Domain::coset_fft_scalars(std::vector<blst_fr> values,
                                               const blst_fr& g) const {
  values.resize(size(), blst_fr{});
  // The coefficients of p(g X), whose transform is p on g<w>.
  scale_by_powers(values, g, values);
  fft_inplace(omegas, twiddle_factors_bo, values);
  return values;
}

std::vector<blst_p1> Domain::fft_g1(std::vector<blst_p1> points) const {
  points.resize(size(), blst_p1{});
  fft_inplace(omegas, twiddle_factors_bo, points);
  return points;
}

std::vector<blst_fr> Domain::ifft_scalars(std::vector<blst_fr> values) const {
  values.resize(size(), blst_fr{});
  fft_inplace(omegas_inv, twiddle_factors_inv_bo, values);
  // Independent products: large transforms share them out in runs.
  const auto scale = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) blst_fr_mul(&values[i], &values[i], &domain_size_inv);
  };
  if (values.size() < 2 * SCALE_RUN) {
    scale(0, values.size());
  } else {
    lumora_bls12_381::parallel_for(
        tbb::blocked_range<size_t>(0, values.size(), SCALE_RUN),
        [&](const tbb::blocked_range<size_t>& r) { scale(r.begin(), r.end()); });
  }
  return values;
}

std::vector<blst_p1> Domain::ifft_g1_truncated(std::vector<blst_p1> points,
                                               uint64_t out_len) const {
  points.resize(size(), blst_p1{});
  fft_inplace(omegas_inv, twiddle_factors_inv_bo, points);
  // Fixed text: callers match it exactly.
  if (out_len > points.size()) lumora::stop("assertion failed: out_len <= points.len()");

  // Only the kept points are scaled by 1/n; each is an independent 255-bit
  // multiplication, so they share the task pool.
  const auto scalar = lumora_bls12_381::fr_to_le_bytes(domain_size_inv);
  lumora_bls12_381::parallel_for(
      tbb::blocked_range<size_t>(0, out_len, 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i) {
          blst_p1 scaled;
          blst_p1_mult(&scaled, &points[i], scalar.data(), lumora_bls12_381::SCALAR_BITS);
          points[i] = scaled;
        }
      });
  points.resize(out_len);
  return points;
}

std::vector<blst_fr> coefficients_from_bit_reversed(const Domain& domain,
                                                    std::vector<blst_fr> values) {
  reverse_bit_order(values);
  return domain.ifft_scalars(std::move(values));
}

}  // namespace lumora_polynomial
