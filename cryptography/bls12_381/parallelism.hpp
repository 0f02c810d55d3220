#pragma once

// The library's parallel loops, on oneTBB's process-wide pool, and how many
// threads they may use.
//
// Every loop and fork started here runs in a task group context of its own,
// isolated from the one that started it. An exception (a failed allocation)
// in one task cancels its context, and a loop nested in a cancelled context
// returns early without an exception: its caller would go on with part of its
// results, and could stop the process on a broken invariant, before the
// exception reaches the entry point's guard. Isolated, a nested loop always
// finishes or throws. The library's code calls these, never tbb::parallel_*.

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace lumora_bls12_381 {

// Threads the task pool may use for a loop started here: the arena's size,
// capped by any global_control limit in force.
inline size_t available_parallelism() {
  const size_t arena = static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
  const size_t global =
      tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  return std::max<size_t>(1, std::min(arena, global));
}

// f(i) for i in [first, last).
template <class Index, class Function>
void parallel_for(Index first, Index last, const Function& f) {
  tbb::task_group_context context(tbb::task_group_context::isolated);
  tbb::parallel_for(first, last, f, context);
}

// body(subrange) over a partition of the range.
template <class Range, class Body>
void parallel_for(const Range& range, const Body& body) {
  tbb::task_group_context context(tbb::task_group_context::isolated);
  tbb::parallel_for(range, body, context);
}

// The same, cut down to the range's grain size and no further.
template <class Range, class Body>
void parallel_for(const Range& range, const Body& body,
                  const tbb::simple_partitioner& partitioner) {
  tbb::task_group_context context(tbb::task_group_context::isolated);
  tbb::parallel_for(range, body, partitioner, context);
}

// Each function once, at the same time where threads allow.
template <class... Functions>
void parallel_invoke(Functions&&... functions) {
  tbb::task_group_context context(tbb::task_group_context::isolated);
  tbb::parallel_invoke(std::forward<Functions>(functions)..., context);
}

}  // namespace lumora_bls12_381
