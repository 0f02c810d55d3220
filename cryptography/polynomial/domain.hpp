#pragma once

#include <blst.h>

#include <cstdint>
#include <vector>

namespace lumora_polynomial {

// The multiplicative subgroup of the n-th roots of unity (n a power of two up
// to 2^32) with every table its radix-2 transforms need. Immutable after
// construction; shared read-only between threads.
struct Domain {
  std::vector<blst_fr> roots;               // w^0 .. w^(n-1)
  std::vector<blst_fr> omegas;              // omegas[s] = w^(n / 2^(s+1))
  std::vector<blst_fr> twiddle_factors_bo;  // w^rev(k), k < n/2
  std::vector<blst_fr> omegas_inv;
  std::vector<blst_fr> twiddle_factors_inv_bo;
  blst_fr domain_size;
  blst_fr domain_size_inv;
  blst_fr generator;
  blst_fr generator_inv;

  // Domain of size next_power_of_two(size); 0 and 1 give the one-point domain.
  explicit Domain(uint64_t size);

  size_t size() const { return roots.size(); }

  // Each transform takes its vector over, resizes it to n (zero / identity
  // padding or truncation), transforms it in place and returns it.
  std::vector<blst_fr> fft_scalars(std::vector<blst_fr> values) const;
  std::vector<blst_fr> coset_fft_scalars(std::vector<blst_fr> values, const blst_fr& g) const;
  std::vector<blst_p1> fft_g1(std::vector<blst_p1> points) const;
  std::vector<blst_fr> ifft_scalars(std::vector<blst_fr> values) const;
  // Inverse G1 transform keeping (and scaling by 1/n) only the first out_len points.
  std::vector<blst_p1> ifft_g1_truncated(std::vector<blst_p1> points, uint64_t out_len) const;
};

// Monomial coefficients (constant term first) of the polynomial whose values
// over `domain` are given in bit-reversed order, as a blob's field elements
// are: back to natural order (value j at root w^j), then the inverse
// transform. The length must be a power of two, as for reverse_bit_order.
std::vector<blst_fr> coefficients_from_bit_reversed(const Domain& domain,
                                                    std::vector<blst_fr> values);

}  // namespace lumora_polynomial
