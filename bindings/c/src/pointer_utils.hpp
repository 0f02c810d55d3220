#pragma once

// Counted lists of caller pointers turned into lists of fixed-size views. The
// items themselves are read later, by the operation. The lists are allocated:
// a failure throws std::bad_alloc to the export's guard.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace c_lumora::pointer_utils {

// Stops with "capacity overflow" when a list of `count` entries of
// `entry_size` bytes would exceed the largest signed size (count >= 2^60 for
// 8-byte entries on a 64-bit platform).
void check_capacity(uint64_t count, size_t entry_size) noexcept;

// One view of N bytes per entry of `ptrs`, in order. A count of 0 does not
// read `ptrs`, which may then be null.
template <size_t N>
std::vector<std::span<const uint8_t, N>> ptr_ptr_to_vec_slice_const(const uint8_t* const* ptrs,
                                                                    uint64_t count) {
  std::vector<std::span<const uint8_t, N>> views;
  if (count == 0) return views;
  check_capacity(count, sizeof(std::span<const uint8_t, N>));
  views.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) views.emplace_back(ptrs[i], N);
  return views;
}

// An owned copy of `count` values; a count of 0 does not read `values`.
std::vector<uint64_t> copy_u64_list(const uint64_t* values, uint64_t count);

}  // namespace c_lumora::pointer_utils
