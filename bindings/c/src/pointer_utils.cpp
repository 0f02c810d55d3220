/*
 * Bounds list counts before anything is allocated and copies caller index lists.
 */
#include "bindings/c/src/pointer_utils.hpp"

#include <cstddef>
#include <cstdint>

#include "common/stop.hpp"

namespace c_lumora::pointer_utils {

// Dividing instead of multiplying cannot overflow. For 8-byte entries, PTRDIFF_MAX / 8 is 2^60 -
// 1, so a count of 2^60 stops.
void check_capacity(uint64_t count, size_t entry_size) noexcept {
  // Fixed text: callers match it exactly.
  if (count > static_cast<uint64_t>(PTRDIFF_MAX) / entry_size) lumora::stop("capacity overflow");
}

std::vector<uint64_t> copy_u64_list(const uint64_t* values, uint64_t count) {
  if (count == 0) return {};
  check_capacity(count, sizeof(uint64_t));
  return std::vector<uint64_t>(values, values + count);
}

}  // namespace c_lumora::pointer_utils
