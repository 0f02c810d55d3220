#pragma once

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstddef>

namespace lumora_bls12_381 {

// Threads the task pool may use for a loop started here: the arena's size,
// capped by any global_control limit in force.
inline size_t available_parallelism() {
  const size_t arena = static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
  const size_t global =
      tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  return std::max<size_t>(1, std::min(arena, global));
}

}  // namespace lumora_bls12_381
