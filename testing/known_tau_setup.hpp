#pragma once

// Test fixture: a trusted setup made from a secret we know, so tests can
// check commitments and proofs against direct evaluation at tau. Header-only;
// link TBB::tbb and blst (any lumora component library brings blst).
//
//   const auto& setup = lumora_testing::known_tau_setup();   // 4096 G1, 65 G2
//   lumora_testing::FrRng rng(42);
//   auto coeffs = rng.vector(4096);
//   blst_p1_affine c = setup.commit_by_tau(coeffs);         // [p(tau)]G1

#include <blst.h>
#include <tbb/parallel_for.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace lumora_testing {

inline blst_fr fr_from_limbs(const std::array<uint64_t, 4>& limbs) {
  blst_fr out;
  blst_fr_from_uint64(&out, limbs.data());
  return out;
}

inline blst_fr fr_u64(uint64_t v) { return fr_from_limbs({v, 0, 0, 0}); }

inline bool fr_equal(const blst_fr& a, const blst_fr& b) {
  return std::memcmp(&a, &b, sizeof(blst_fr)) == 0;
}

inline bool p1_affine_equal(const blst_p1_affine& a, const blst_p1_affine& b) {
  return std::memcmp(&a, &b, sizeof(blst_p1_affine)) == 0;
}

// Deterministic field elements: uniform enough for tests, reproducible from the seed.
class FrRng {
 public:
  explicit FrRng(uint64_t seed) : gen_(seed) {}

  blst_fr next() {
    // Top limb below 2^62 < r's top limb 0x73eda753..., so the integer is canonical.
    std::array<uint64_t, 4> limbs{gen_(), gen_(), gen_(), gen_() & 0x3fffffffffffffffULL};
    return fr_from_limbs(limbs);
  }

  std::vector<blst_fr> vector(size_t n) {
    std::vector<blst_fr> out(n);
    for (auto& x : out) x = next();
    return out;
  }

  uint64_t u64() { return gen_(); }
  std::mt19937_64& engine() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

// p(x) by Horner's rule; coefficients lowest degree first.
inline blst_fr eval_poly(std::span<const blst_fr> coeffs, const blst_fr& x) {
  blst_fr acc{};
  for (size_t i = coeffs.size(); i-- > 0;) {
    blst_fr_mul(&acc, &acc, &x);
    blst_fr_add(&acc, &acc, &coeffs[i]);
  }
  return acc;
}

inline blst_p1 g1_mul(const blst_fr& s) {
  uint64_t limbs[4];
  blst_uint64_from_fr(limbs, &s);
  uint8_t le[32];
  for (int i = 0; i < 32; ++i) le[i] = static_cast<uint8_t>(limbs[i / 8] >> (8 * (i % 8)));
  blst_p1 out;
  blst_p1_mult(&out, blst_p1_generator(), le, 255);
  return out;
}

inline blst_p2 g2_mul(const blst_fr& s) {
  uint64_t limbs[4];
  blst_uint64_from_fr(limbs, &s);
  uint8_t le[32];
  for (int i = 0; i < 32; ++i) le[i] = static_cast<uint8_t>(limbs[i / 8] >> (8 * (i % 8)));
  blst_p2 out;
  blst_p2_mult(&out, blst_p2_generator(), le, 255);
  return out;
}

inline blst_p1_affine g1_mul_affine(const blst_fr& s) {
  const blst_p1 p = g1_mul(s);
  blst_p1_affine out;
  blst_p1_to_affine(&out, &p);
  return out;
}

// Setup points [tau^i]G1 (i < g1.size()) and [tau^i]G2 (i < g2.size()).
struct KnownTauSetup {
  blst_fr tau;
  std::vector<blst_p1_affine> g1;
  std::vector<blst_p2_affine> g2;

  static blst_fr default_tau() {
    return fr_from_limbs({0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0x0f1e2d3c4b5a6978ULL,
                          0x1122334455667788ULL});
  }

  KnownTauSetup(size_t num_g1, size_t num_g2, const blst_fr& secret = default_tau())
      : tau(secret), g1(num_g1), g2(num_g2) {
    const size_t n = num_g1 > num_g2 ? num_g1 : num_g2;
    std::vector<blst_fr> powers(n);
    blst_fr acc = fr_u64(1);
    for (size_t i = 0; i < n; ++i) {
      powers[i] = acc;
      blst_fr_mul(&acc, &acc, &tau);
    }
    std::vector<blst_p1> g1_jac(num_g1);
    tbb::parallel_for(size_t{0}, num_g1, [&](size_t i) { g1_jac[i] = g1_mul(powers[i]); });
    if (num_g1 != 0) {
      const blst_p1* ptrs[2] = {g1_jac.data(), nullptr};
      blst_p1s_to_affine(g1.data(), ptrs, num_g1);
    }
    tbb::parallel_for(size_t{0}, num_g2, [&](size_t i) {
      const blst_p2 p = g2_mul(powers[i]);
      blst_p2_to_affine(&g2[i], &p);
    });
  }

  // [p(tau)]G1: the commitment to p computed without the setup points.
  blst_p1_affine commit_by_tau(std::span<const blst_fr> coeffs) const {
    return g1_mul_affine(eval_poly(coeffs, tau));
  }
};

// The full-size setup (4096 G1, 65 G2 points) built once per process.
inline const KnownTauSetup& known_tau_setup() {
  static const KnownTauSetup setup(4096, 65);
  return setup;
}

}  // namespace lumora_testing
