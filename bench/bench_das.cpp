// The headline figures: context creation in both modes and the ten context
// operations from bytes to bytes, each on one thread and on all, on random
// blobs (every call takes the next of 64 distinct blobs, as a node meets
// them). Benchmarks are named DAS/<operation>; filter on ^DAS/ for the set.
// A figure with a target carries it as the counter "target" (a multiple of
// the yardstick); all-thread targets assume 8 logical processors and scale
// up on fewer.

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.hpp"
#include "eip7594/das_context.hpp"

namespace {

using lumora::DASContext;
using lumora_bench::measure;
using lumora_serialization::BYTES_PER_BLOB;
using lumora_serialization::CELLS_PER_EXT_BLOB;

constexpr size_t BLOBS = 64;
constexpr size_t RECOVERY_CASES = 16;

const DASContext& context(bool use_precomp) {
  static const auto tables = std::make_unique<DASContext>(true);
  static const auto plain = std::make_unique<DASContext>(false);
  return use_precomp ? *tables : *plain;
}

const DASContext& context() { return context(true); }

// A blob of uniform canonical field elements, with everything the operations
// take besides it: its commitment, cells and proofs, blob proof, and an
// opening at a random point.
struct BlobData {
  std::vector<uint8_t> blob;
  lumora::KZGCommitment commitment;
  lumora::CellsAndProofs cells_and_proofs;
  lumora::KZGProof blob_proof;
  lumora::SerializedScalar z;
  lumora::SerializedScalar y;
  lumora::KZGProof proof_at_z;

  lumora::BlobRef blob_ref() const { return lumora::BlobRef(blob.data(), BYTES_PER_BLOB); }
};

BlobData make_blob(uint64_t seed) {
  BlobData d;
  d.blob.resize(BYTES_PER_BLOB);
  const std::vector<blst_fr> values = lumora_bench::random_scalars(4096, 1000 + seed);
  for (size_t j = 0; j < values.size(); ++j) {
    const auto bytes = lumora_serialization::serialize_scalar(values[j]);
    std::copy(bytes.begin(), bytes.end(), d.blob.begin() + static_cast<ptrdiff_t>(32 * j));
  }
  const DASContext& ctx = context();
  d.commitment = ctx.blob_to_kzg_commitment(d.blob_ref()).value();
  d.cells_and_proofs = std::move(ctx.compute_cells_and_kzg_proofs(d.blob_ref()).value());
  d.blob_proof = ctx.compute_blob_kzg_proof(d.blob_ref(), d.commitment).value();
  d.z = lumora_serialization::serialize_scalar(lumora_bench::random_scalars(1, 5000 + seed)[0]);
  const auto [proof, y] = ctx.compute_kzg_proof(d.blob_ref(), d.z).value();
  d.proof_at_z = proof;
  d.y = y;
  return d;
}

const std::vector<BlobData>& blobs() {
  static const std::vector<BlobData> all = [] {
    std::vector<BlobData> out(BLOBS);
    tbb::parallel_for(size_t{0}, BLOBS, [&](size_t i) { out[i] = make_blob(i); });
    return out;
  }();
  return all;
}

// Builds the contexts and inputs before any timing starts.
void prepare() {
  context(false);
  blobs();
}

// The next blob in turn, so consecutive calls never find the last one's data in cache.
class Cycle {
 public:
  const BlobData& next() { return blobs()[i_++ % BLOBS]; }

 private:
  size_t i_ = 0;
};

// Targets as multiples of the yardstick; 0 means none.
struct Targets {
  double one_thread = 0;
  double all_threads = 0;
};

void set_target(benchmark::State& state, Targets targets) {
  const bool one = state.range(0) == 1;
  double target = one ? targets.one_thread : targets.all_threads;
  // The all-thread targets hold for 8 logical processors.
  const int cores = lumora_bench::all_threads();
  if (!one && cores < 8) target *= 8.0 / cores;
  if (target > 0) state.counters["target"] = target;
}

// --- Context creation --------------------------------------------------------

constexpr double CONTEXT_RSS_TARGET_MIB = 130;

void context_new(benchmark::State& state, bool use_precomp, Targets targets) {
  using Clock = std::chrono::steady_clock;
  const auto threads = static_cast<size_t>(state.range(0));
  std::vector<double> samples;
  const double yardstick = lumora_bench::local_yardstick_seconds([&] {
    lumora_bench::ThreadLimit limit(threads);
    for (auto _ : state) {
      const auto start = Clock::now();
      auto ctx = std::make_unique<DASContext>(use_precomp);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      state.SetIterationTime(seconds);
      samples.push_back(seconds);
      benchmark::DoNotOptimize(ctx.get());
      ctx.reset();  // outside the timed span: manual time
    }
  });
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  state.counters["ms"] = samples[samples.size() / 2] * 1e3;
  state.counters["yardstick_ms"] = yardstick * 1e3;
  state.counters["x_yardstick"] = samples[samples.size() / 2] / yardstick;
  set_target(state, targets);
  if (const auto rss = lumora_bench::measure_context_rss(use_precomp, threads)) {
    state.counters["peak_rss_MiB"] = rss->process_peak_mib;
    state.counters["creation_peak_rss_MiB"] = rss->creation_peak_mib;
    if (use_precomp && threads > 1) state.counters["target_rss_MiB"] = CONTEXT_RSS_TARGET_MIB;
  }
}

// --- EIP-7594 ----------------------------------------------------------------

// One call of `op` per iteration, each on the next of the distinct blobs.
void per_blob(benchmark::State& state, Targets targets,
              const std::function<bool(const BlobData&)>& op) {
  prepare();
  Cycle cycle;
  measure(state, [&] { return op(cycle.next()); });
  set_target(state, targets);
}

// Half of the cells of a blob, a random half in random order.
struct RecoveryCase {
  std::vector<uint64_t> indices;
  std::vector<lumora::CellRef> cells;
};

const std::vector<RecoveryCase>& recovery_cases() {
  static const std::vector<RecoveryCase> all = [] {
    std::vector<RecoveryCase> out(RECOVERY_CASES);
    std::mt19937_64 gen(77);
    for (size_t c = 0; c < RECOVERY_CASES; ++c) {
      const BlobData& d = blobs()[c];
      std::vector<uint64_t> order(CELLS_PER_EXT_BLOB);
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), gen);
      order.resize(CELLS_PER_EXT_BLOB / 2);
      for (const uint64_t k : order) {
        out[c].indices.push_back(k);
        out[c].cells.emplace_back(*d.cells_and_proofs.cells[k]);
      }
    }
    return out;
  }();
  return all;
}

void recover_cells_and_kzg_proofs(benchmark::State& state, Targets targets) {
  prepare();
  const auto& cases = recovery_cases();
  size_t i = 0;
  measure(state, [&] {
    const RecoveryCase& c = cases[i++ % cases.size()];
    return context().recover_cells_and_kzg_proofs(c.indices, c.cells).has_value();
  });
  set_target(state, targets);
}

// Every cell of `num_blobs` blobs, blob by blob, each entry with its blob's
// commitment and its own proof.
struct CellBatch {
  std::vector<lumora::Bytes48Ref> commitments;
  std::vector<uint64_t> cell_indices;
  std::vector<lumora::CellRef> cells;
  std::vector<lumora::Bytes48Ref> proofs;
};

CellBatch cell_batch(size_t first_blob, size_t num_blobs) {
  CellBatch batch;
  for (size_t b = first_blob; b < first_blob + num_blobs; ++b) {
    const BlobData& d = blobs()[b % BLOBS];
    for (uint64_t k = 0; k < CELLS_PER_EXT_BLOB; ++k) {
      batch.commitments.emplace_back(d.commitment);
      batch.cell_indices.push_back(k);
      batch.cells.emplace_back(*d.cells_and_proofs.cells[k]);
      batch.proofs.emplace_back(d.cells_and_proofs.proofs[k]);
    }
  }
  return batch;
}

void verify_cell_kzg_proof_batch(benchmark::State& state, size_t num_blobs, Targets targets) {
  prepare();
  // One batch per blob for a single blob, so calls cycle through blobs too.
  std::vector<CellBatch> batches;
  if (num_blobs == 1) {
    for (size_t b = 0; b < BLOBS; ++b) batches.push_back(cell_batch(b, 1));
  } else {
    batches.push_back(cell_batch(0, num_blobs));
  }
  size_t i = 0;
  measure(state, [&] {
    const CellBatch& batch = batches[i++ % batches.size()];
    return context()
        .verify_cell_kzg_proof_batch(batch.commitments, batch.cell_indices, batch.cells,
                                     batch.proofs)
        .has_value();
  });
  set_target(state, targets);
}

// --- EIP-4844 ----------------------------------------------------------------

void verify_blob_kzg_proof_batch(benchmark::State& state, size_t n, Targets targets) {
  prepare();
  std::vector<lumora::BlobRef> refs;
  std::vector<lumora::Bytes48Ref> commitments;
  std::vector<lumora::Bytes48Ref> proofs;
  for (size_t i = 0; i < n; ++i) {
    const BlobData& d = blobs()[i];
    refs.push_back(d.blob_ref());
    commitments.emplace_back(d.commitment);
    proofs.emplace_back(d.blob_proof);
  }
  measure(state, [&] {
    return context().verify_blob_kzg_proof_batch(refs, commitments, proofs).has_value();
  });
  set_target(state, targets);
}

// --- Registration ------------------------------------------------------------

// Slow benchmarks run a fixed number of iterations; the others at least a second.
constexpr double MIN_SECONDS = 1.0;

using Body = std::function<void(benchmark::State&)>;

void add(const std::string& name, Body body, int one_thread_iterations = 0,
         int all_thread_iterations = 0) {
  auto* one = benchmark::RegisterBenchmark(("DAS/" + name).c_str(), body);
  one->Apply(lumora_bench::one_thread);
  if (one_thread_iterations > 0) {
    one->Iterations(one_thread_iterations);
  } else {
    one->MinTime(MIN_SECONDS);
  }
  if (lumora_bench::all_threads() == 1) return;
  auto* all = benchmark::RegisterBenchmark(("DAS/" + name).c_str(), body);
  all->Apply(lumora_bench::all_threads_only);
  if (all_thread_iterations > 0) {
    all->Iterations(all_thread_iterations);
  } else {
    all->MinTime(MIN_SECONDS);
  }
}

const bool registered = [] {
  using std::placeholders::_1;
  add("context_new/tables", std::bind(context_new, _1, true, Targets{0, 9}), 3, 5);
  add("context_new/no_tables", std::bind(context_new, _1, false, Targets{}), 3, 5);
  const auto blob_op = [](Targets targets, std::function<bool(const BlobData&)> op) {
    return [targets, op](benchmark::State& state) { per_blob(state, targets, op); };
  };
  add("blob_to_kzg_commitment", blob_op({1.1, 0.25}, [](const BlobData& d) {
        return context().blob_to_kzg_commitment(d.blob_ref()).has_value();
      }));
  add("compute_cells", blob_op({}, [](const BlobData& d) {
        return context().compute_cells(d.blob_ref()).has_value();
      }));
  add("compute_cells_and_kzg_proofs/tables", blob_op({3.3, 0.55}, [](const BlobData& d) {
        return context(true).compute_cells_and_kzg_proofs(d.blob_ref()).has_value();
      }));
  add("compute_cells_and_kzg_proofs/no_tables", blob_op({6.2, 0}, [](const BlobData& d) {
        return context(false).compute_cells_and_kzg_proofs(d.blob_ref()).has_value();
      }));
  add("recover_cells_and_kzg_proofs/64_cells",
      std::bind(recover_cells_and_kzg_proofs, _1, Targets{3.6, 0.7}));
  add("verify_cell_kzg_proof_batch/1_blob",
      std::bind(verify_cell_kzg_proof_batch, _1, 1, Targets{0.42, 0.12}));
  add("verify_cell_kzg_proof_batch/64_blobs",
      std::bind(verify_cell_kzg_proof_batch, _1, 64, Targets{0, 2.5}), 3, 0);
  add("compute_kzg_proof", blob_op({}, [](const BlobData& d) {
        return context().compute_kzg_proof(d.blob_ref(), d.z).has_value();
      }));
  add("compute_blob_kzg_proof", blob_op({1.1, 0.25}, [](const BlobData& d) {
        return context().compute_blob_kzg_proof(d.blob_ref(), d.commitment).has_value();
      }));
  add("verify_kzg_proof", blob_op({}, [](const BlobData& d) {
        return context().verify_kzg_proof(d.commitment, d.z, d.y, d.proof_at_z).has_value();
      }));
  add("verify_blob_kzg_proof", blob_op({0.05, 0}, [](const BlobData& d) {
        return context()
            .verify_blob_kzg_proof(d.blob_ref(), d.commitment, d.blob_proof)
            .has_value();
      }));
  add("verify_blob_kzg_proof_batch/64_blobs",
      std::bind(verify_blob_kzg_proof_batch, _1, 64, Targets{1.8, 0.6}));
  return true;
}();

}  // namespace
