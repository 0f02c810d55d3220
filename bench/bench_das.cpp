// The context's operations from bytes to bytes, each set against one
// single-threaded 4096-point g1_lincomb (a blob commitment) timed in the
// same run. Counters: ms per call, x_lincomb1 (that ratio); the prover is
// also set against the FK20 prover alone (x_fk20) and recovery against
// compute_cells_and_kzg_proofs (x_cells_and_proofs), timed alternately.
// Context creation reports the heap and resident memory the context adds.

#include <benchmark/benchmark.h>
#include <tbb/info.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "eip7594/das_context.hpp"

namespace {

using lumora::DASContext;
using lumora_serialization::BYTES_PER_BLOB;
using lumora_serialization::CELLS_PER_EXT_BLOB;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const DASContext& context(bool use_precomp) {
  static const auto window = std::make_unique<DASContext>(true);
  static const auto plain = std::make_unique<DASContext>(false);
  return use_precomp ? *window : *plain;
}

std::vector<uint8_t> random_blob(uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<uint8_t> blob(BYTES_PER_BLOB);
  for (uint8_t& byte : blob) byte = static_cast<uint8_t>(gen());
  for (size_t i = 0; i < blob.size(); i += 32) blob[i] %= 0x73;  // below r
  return blob;
}

lumora::BlobRef blob_ref(const std::vector<uint8_t>& blob) {
  return lumora::BlobRef(blob.data(), BYTES_PER_BLOB);
}

struct Extended {
  std::vector<uint8_t> blob;
  lumora::KZGCommitment commitment;
  lumora::CellsAndProofs cells_and_proofs;
};

const std::vector<Extended>& extended_blobs(size_t count) {
  static std::vector<Extended> blobs;
  while (blobs.size() < count) {
    Extended e{random_blob(1000 + blobs.size()), {}, {}};
    e.commitment = *context(true).blob_to_kzg_commitment(blob_ref(e.blob));
    e.cells_and_proofs = std::move(*context(true).compute_cells_and_kzg_proofs(blob_ref(e.blob)));
    blobs.push_back(std::move(e));
  }
  return blobs;
}

// Median of one single-threaded 4096-point g1_lincomb, measured once per run.
double lincomb_seconds() {
  static const double seconds = [] {
    lumora_bench::ThreadLimit limit(1);
    const auto& points = context(false).prover_ctx.fk20_prover.commit_key.g1s;
    const std::vector<blst_fr> scalars = lumora_bench::random_scalars(points.size(), 3);
    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(points, scalars));
      runs.push_back(seconds_since(start));
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
  }();
  return seconds;
}

// Times `body` per iteration; reports ms per call and the ratio to the
// yardstick.
template <class Body>
void run_timed(benchmark::State& state, Body&& body) {
  const double yardstick = lincomb_seconds();  // measured outside the thread limit
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    body(state);
    total += seconds_since(start);
  }
  const double per_call = total / static_cast<double>(state.iterations());
  state.counters["ms"] = per_call * 1e3;
  state.counters["x_lincomb1"] = per_call / yardstick;
}

// As run_timed, and also times `reference` right after `body` in every
// iteration, so that the ratio between the two holds under a varying load.
template <class Body, class Reference>
void run_against(benchmark::State& state, const std::string& reference_name, Body&& body,
                 Reference&& reference) {
  const double yardstick = lincomb_seconds();
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  double total = 0;
  double reference_total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    body(state);
    total += seconds_since(start);
    state.PauseTiming();
    start = Clock::now();
    reference(state);
    reference_total += seconds_since(start);
    state.ResumeTiming();
  }
  const double per_call = total / static_cast<double>(state.iterations());
  state.counters["ms"] = per_call * 1e3;
  state.counters["x_lincomb1"] = per_call / yardstick;
  state.counters["x_" + reference_name] = total / reference_total;
}

// Resident and heap bytes in use, where the platform tells; 0 elsewhere.
double resident_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

double heap_mib() {
#if defined(__GLIBC__)
  malloc_trim(0);
  return static_cast<double>(mallinfo2().uordblks) / (1 << 20);
#else
  return 0;
#endif
}

void BM_ContextNew(benchmark::State& state, bool use_precomp) {
  double heap_added = 0;
  double rss_added = 0;
  run_timed(state, [&](benchmark::State&) {
    const double heap_before = heap_mib();
    const double rss_before = resident_mib();
    auto ctx = std::make_unique<DASContext>(use_precomp);
    heap_added = heap_mib() - heap_before;
    rss_added = resident_mib() - rss_before;
    benchmark::DoNotOptimize(ctx.get());
  });
  state.counters["heap_MiB"] = heap_added;
  state.counters["rss_MiB"] = rss_added;
}

void BM_BlobToKZGCommitment(benchmark::State& state) {
  const auto blob = random_blob(1);
  run_timed(state, [&](benchmark::State&) {
    benchmark::DoNotOptimize(context(true).blob_to_kzg_commitment(blob_ref(blob)));
  });
}

void BM_ComputeCells(benchmark::State& state) {
  const auto blob = random_blob(1);
  run_timed(state, [&](benchmark::State&) {
    benchmark::DoNotOptimize(context(true).compute_cells(blob_ref(blob)));
  });
}

// Against the FK20 prover alone on the decoded blob: the difference is the
// decoding and encoding around it.
void BM_ComputeCellsAndKZGProofs(benchmark::State& state, bool use_precomp) {
  const DASContext& ctx = context(use_precomp);
  const auto blob = random_blob(1);
  const auto scalars = *lumora_serialization::deserialize_blob_to_scalars(blob);
  run_against(
      state, "fk20",
      [&](benchmark::State&) {
        benchmark::DoNotOptimize(ctx.compute_cells_and_kzg_proofs(blob_ref(blob)));
      },
      [&](benchmark::State&) {
        benchmark::DoNotOptimize(ctx.prover_ctx.fk20_prover.compute_multi_opening_proofs(
            lumora_multi_open::ProverInput::Data{scalars}));
      });
}

void BM_RecoverCellsAndKZGProofs(benchmark::State& state) {
  const Extended& e = extended_blobs(1)[0];
  std::vector<uint64_t> indices(CELLS_PER_EXT_BLOB);
  std::iota(indices.begin(), indices.end(), 0);
  std::shuffle(indices.begin(), indices.end(), std::mt19937_64(5));
  indices.resize(CELLS_PER_EXT_BLOB / 2);
  std::vector<lumora::CellRef> cells;
  for (const uint64_t k : indices) cells.emplace_back(*e.cells_and_proofs.cells[k]);
  run_against(
      state, "cells_and_proofs",
      [&](benchmark::State& s) {
        if (!context(true).recover_cells_and_kzg_proofs(indices, cells)) {
          s.SkipWithError("recovery failed");
        }
      },
      [&](benchmark::State&) {
        benchmark::DoNotOptimize(context(true).compute_cells_and_kzg_proofs(blob_ref(e.blob)));
      });
}

// Every cell of the first `num_blobs` blobs, with their commitments and proofs.
struct CellBatch {
  std::vector<lumora::Bytes48Ref> commitments;
  std::vector<uint64_t> cell_indices;
  std::vector<lumora::CellRef> cells;
  std::vector<lumora::Bytes48Ref> proofs;
};

CellBatch cell_batch(size_t num_blobs) {
  CellBatch batch;
  for (const Extended& e : extended_blobs(num_blobs)) {
    for (uint64_t k = 0; k < CELLS_PER_EXT_BLOB; ++k) {
      batch.commitments.emplace_back(e.commitment);
      batch.cell_indices.push_back(k);
      batch.cells.emplace_back(*e.cells_and_proofs.cells[k]);
      batch.proofs.emplace_back(e.cells_and_proofs.proofs[k]);
    }
    if (batch.commitments.size() == num_blobs * CELLS_PER_EXT_BLOB) break;
  }
  return batch;
}

void BM_VerifyCellKZGProofBatch(benchmark::State& state, size_t num_blobs) {
  const CellBatch batch = cell_batch(num_blobs);
  run_timed(state, [&](benchmark::State& s) {
    const auto result = context(false).verify_cell_kzg_proof_batch(
        batch.commitments, batch.cell_indices, batch.cells, batch.proofs);
    if (!result) s.SkipWithError("valid batch rejected");
  });
}

int all_threads() { return std::max(1, tbb::info::default_concurrency()); }

void thread_counts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1);
  if (all_threads() > 1) b->Arg(all_threads());
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void all_threads_only(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(all_threads())->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_ContextNew, Window8, true)->Apply(thread_counts)->Iterations(3);
BENCHMARK_CAPTURE(BM_ContextNew, NoPrecompute, false)->Apply(thread_counts)->Iterations(3);
BENCHMARK(BM_BlobToKZGCommitment)->Apply(thread_counts);
BENCHMARK(BM_ComputeCells)->Apply(thread_counts);
BENCHMARK_CAPTURE(BM_ComputeCellsAndKZGProofs, Window8, true)->Apply(thread_counts);
BENCHMARK_CAPTURE(BM_ComputeCellsAndKZGProofs, NoPrecompute, false)->Apply(thread_counts);
BENCHMARK(BM_RecoverCellsAndKZGProofs)->Apply(thread_counts);
BENCHMARK_CAPTURE(BM_VerifyCellKZGProofBatch, OneBlob, 1)->Apply(thread_counts);
BENCHMARK_CAPTURE(BM_VerifyCellKZGProofBatch, SixtyFourBlobs, 64)->Apply(all_threads_only);

}  // namespace
