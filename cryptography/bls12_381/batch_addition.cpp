/*
 * Sums lists of G1 affine points in rounds. Each round pairs adjacent points in every list,
 * gathers the denominators of all pairs, inverts them with one batch inversion, and writes each
 * affine sum back to the front of its list, which halves it. Odd leftovers and degenerate pairs go
 * straight into the list's Jacobian running sum. Once the pair count is at or below the threshold,
 * the remaining points are added one at a time.
 */
#include "cryptography/bls12_381/batch_addition.hpp"

#include <cstdint>

#include "common/stop.hpp"
#include "cryptography/bls12_381/batch_inversion.hpp"

namespace lumora_bls12_381 {

namespace {

// At or below this many pairs, one shared inversion costs more than the
// mixed Jacobian additions it would save.
constexpr size_t PAIR_THRESHOLD = 16;

// One kind per pair, in collection order. Degenerate pairs have no denominator, so the write-back
// skips them.
enum class PairKind : uint8_t { Degenerate, Add, Double };

bool fp_is_zero(const blst_fp& a) { return FieldOps<blst_fp>::is_zero(a); }

// Affine P1 + P2 given the inverse of the pair's denominator.
blst_p1_affine affine_sum(const blst_p1_affine& p1, const blst_p1_affine& p2, PairKind kind,
                          const blst_fp& inverse) {
  blst_fp lambda;
  if (kind == PairKind::Double) {
    blst_fp_sqr(&lambda, &p1.x);
    blst_fp_mul_by_3(&lambda, &lambda);  // 3 x^2 / (2 y)
  } else {
    blst_fp_sub(&lambda, &p2.y, &p1.y);  // (y2 - y1) / (x2 - x1)
  }
  // The numerator is multiplied by the caller's inverse of the matching denominator: 2*y1 for
  // Double, x2 - x1 for Add.
  blst_fp_mul(&lambda, &lambda, &inverse);
  blst_p1_affine out;
  blst_fp_sqr(&out.x, &lambda);
  blst_fp_sub(&out.x, &out.x, &p1.x);
  blst_fp_sub(&out.x, &out.x, &p2.x);
  blst_fp_sub(&out.y, &p1.x, &out.x);
  blst_fp_mul(&out.y, &out.y, &lambda);
  blst_fp_sub(&out.y, &out.y, &p1.y);
  return out;
}

}  // namespace

void multi_batch_addition_inplace(std::span<blst_p1_affine* const> lists, std::span<size_t> lengths,
                                  std::span<blst_p1> sums) {
  const size_t num_lists = lists.size();
  LUMORA_ASSERT(lengths.size() == num_lists && sums.size() == num_lists);
  size_t total_points = 0;
  size_t pair_count = 0;
  for (size_t k = 0; k < num_lists; ++k) {
    sums[k] = blst_p1{};
    total_points += lengths[k];
    pair_count += lengths[k] / 2;
  }

  std::vector<blst_fp> denominators;
  std::vector<blst_fp> scratch;
  std::vector<PairKind> kinds;
  denominators.reserve(pair_count);
  scratch.reserve(total_points);
  kinds.reserve(pair_count);

  // Example: one list of 40 points gives 20 pairs, above 16. If none is degenerate, one round
  // leaves 20 sums, that is 10 pairs, so the loop ends and those 20 are added singly.
  while (pair_count > PAIR_THRESHOLD) {
    denominators.clear();
    kinds.clear();
    for (size_t k = 0; k < num_lists; ++k) {
      blst_p1_affine* list = lists[k];
      // An unpaired last point is folded into the sum and the length shrinks, so each list is even
      // before pairing.
      if (lengths[k] % 2 == 1) {
        blst_p1_add_or_double_affine(&sums[k], &sums[k], &list[--lengths[k]]);
      }
      for (size_t j = 0; 2 * j < lengths[k]; ++j) {
        const blst_p1_affine& p1 = list[2 * j];
        const blst_p1_affine& p2 = list[2 * j + 1];
        blst_fp den;
        PairKind kind;
        if (blst_p1_affine_is_equal(&p1, &p2)) {
          blst_fp_add(&den, &p2.y, &p2.y);
          kind = PairKind::Double;
        } else {
          blst_fp_sub(&den, &p2.x, &p1.x);
          kind = PairKind::Add;
        }
        // An identity, or two points whose sum is the identity, has no affine
        // sum: such a pair goes to the running sum, whose Jacobian additions
        // handle every case.
        if (fp_is_zero(den) || blst_p1_affine_is_inf(&p1) || blst_p1_affine_is_inf(&p2)) {
          blst_p1_add_or_double_affine(&sums[k], &sums[k], &p1);
          blst_p1_add_or_double_affine(&sums[k], &sums[k], &p2);
          kinds.push_back(PairKind::Degenerate);
          continue;
        }
        denominators.push_back(den);
        kinds.push_back(kind);
      }
    }

    // Only nonzero denominators were pushed, which batch_inverse needs. Each slot then holds its
    // own inverse.
    batch_inverse(std::span<blst_fp>(denominators), scratch);

    size_t next_pair = 0;
    size_t next_inverse = 0;
    pair_count = 0;
    for (size_t k = 0; k < num_lists; ++k) {
      blst_p1_affine* list = lists[k];
      size_t kept = 0;
      for (size_t j = 0; 2 * j < lengths[k]; ++j) {
        // next_pair follows the same list and pair order as the collecting loop. next_inverse
        // moves only on non-degenerate pairs, keeping it aligned with denominators.
        const PairKind kind = kinds[next_pair++];
        if (kind == PairKind::Degenerate) continue;
        // kept <= j: the slot written was already read.
        list[kept++] = affine_sum(list[2 * j], list[2 * j + 1], kind, denominators[next_inverse++]);
      }
      // For example, 6 points with one degenerate pair leave kept = 2.
      lengths[k] = kept;
      pair_count += kept / 2;
    }
  }

  for (size_t k = 0; k < num_lists; ++k) {
    for (size_t i = 0; i < lengths[k]; ++i) {
      blst_p1_add_or_double_affine(&sums[k], &sums[k], &lists[k][i]);
    }
  }
}

// The lists are taken by value so their points can be overwritten. Their buffers live until the
// sums are returned.
std::vector<blst_p1> multi_batch_addition(std::vector<std::vector<blst_p1_affine>> lists) {
  std::vector<blst_p1_affine*> data(lists.size());
  std::vector<size_t> lengths(lists.size());
  for (size_t k = 0; k < lists.size(); ++k) {
    data[k] = lists[k].data();
    lengths[k] = lists[k].size();
  }
  std::vector<blst_p1> sums(lists.size());
  multi_batch_addition_inplace(data, lengths, sums);
  return sums;
}

}  // namespace lumora_bls12_381
