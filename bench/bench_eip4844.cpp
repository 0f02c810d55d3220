// The EIP-4844 operations through a context, on one thread and on all, each
// set against one single-threaded 4096-point g1_lincomb timed in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_common.hpp"
#include "cryptography/bls12_381/lincomb.hpp"
#include "eip4844/verifier.hpp"
#include "eip7594/das_context.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using lumora_serialization::BYTES_PER_BLOB;

// Built once on first use with the same constructor argument the DAS benchmarks label no_tables.
// Every benchmark here shares it.
const lumora::DASContext& context() {
  static const auto ctx = std::make_unique<lumora::DASContext>(false);
  return *ctx;
}

// Number of prepared blobs. It is also the cycle length for single-blob cases and the largest
// batch size.
constexpr size_t kMaxBlobs = 64;

struct Triple {
  Bytes blob;
  lumora::KZGCommitment commitment;
  lumora::KZGProof proof;
};

// Canonical random blobs with their commitments and blob proofs.
const std::vector<Triple>& triples() {
  // Blobs are built serially on first call. Blob i comes from 4096 scalars seeded 100 + i, so
  // every blob is distinct and reproducible.
  static const std::vector<Triple> all = [] {
    std::vector<Triple> out(kMaxBlobs);
    for (size_t i = 0; i < kMaxBlobs; ++i) {
      const std::vector<blst_fr> scalars = lumora_bench::random_scalars(4096, 100 + i);
      out[i].blob.resize(BYTES_PER_BLOB);
      for (size_t j = 0; j < scalars.size(); ++j) {
        const auto bytes = lumora_serialization::serialize_scalar(scalars[j]);
        // Element j fills bytes 32*j to 32*j+31; for example, element 2 lands at bytes 64 to 95.
        std::copy(bytes.begin(), bytes.end(), out[i].blob.begin() + 32 * j);
      }
      const lumora::BlobRef blob(out[i].blob.data(), BYTES_PER_BLOB);
      out[i].commitment = context().blob_to_kzg_commitment(blob).value();
      // The blob proof needs the commitment, so the commitment must be computed first.
      out[i].proof = context().compute_blob_kzg_proof(blob, out[i].commitment).value();
    }
    return out;
  }();
  return all;
}

lumora::BlobRef blob(const Triple& t) { return lumora::BlobRef(t.blob.data(), BYTES_PER_BLOB); }

// Median seconds of one 4096-point g1_lincomb over the setup points on one
// thread, timed afresh for every benchmark so that a shared machine's load
// weighs on both sides of the ratio alike.
double lincomb_seconds() {
  // The limit lasts for this whole function, so the yardstick is single-threaded whatever the
  // caller's setting. run installs its own limit only after this returns.
  lumora_bench::ThreadLimit limit(1);
  // The context's own commit-key points serve as the yardstick's bases.
  const auto& points = context().eip4844_prover.commit_key.g1s;
  static const std::vector<blst_fr> scalars = lumora_bench::random_scalars(4096, 3);
  std::vector<double> runs;
  // Seven runs; after nth_element, runs[3] is the median.
  for (int i = 0; i < 7; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(lumora_bls12_381::lincomb::g1_lincomb(points, scalars));
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
  return runs[runs.size() / 2];
}

// Runs `body` once per iteration on `state.range(0)` threads and reports the
// time per call, and per blob, as a multiple of the yardstick.
template <class Body>
void run(benchmark::State& state, size_t blobs_per_call, Body body) {
  // Timed afresh for each benchmark invocation, before that benchmark's thread limit is applied.
  const double yardstick = lincomb_seconds();
  lumora_bench::ThreadLimit limit(static_cast<size_t>(state.range(0)));
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Unlike measure, a failure does not stop the loop, and the failed iteration's time is still
    // added.
    if (!body()) state.SkipWithError("operation failed on valid input");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // This is a mean over iterations, not a median. For example, 128 ms per call over a 64-blob
  // batch gives per_blob_ms = 2.
  const double per_call = seconds / static_cast<double>(state.iterations());
  state.counters["lincomb_ms"] = yardstick * 1e3;
  state.counters["x_lincomb"] = per_call / yardstick;
  // Per-blob counters are added only when one call covers several blobs.
  if (blobs_per_call > 1) {
    state.counters["per_blob_ms"] = per_call / static_cast<double>(blobs_per_call) * 1e3;
    state.counters["x_lincomb_per_blob"] =
        per_call / static_cast<double>(blobs_per_call) / yardstick;
  }
}

// The single-blob operations cycle through the blobs, as a node meets them,
// rather than finding one blob in cache every time.
const Triple& next_triple(size_t& i) { return triples()[i++ % kMaxBlobs]; }

// Seed 9 gives every call the same point, so the prover and verifier cases open the blobs at one
// shared z.
lumora::SerializedScalar z_point() {
  return lumora_serialization::serialize_scalar(lumora_bench::random_scalars(1, 9)[0]);
}

void BM_ComputeBlobKzgProof(benchmark::State& state) {
  size_t i = 0;
  run(state, 1, [&] {
    const Triple& t = next_triple(i);
    auto proof = context().compute_blob_kzg_proof(blob(t), t.commitment);
    benchmark::DoNotOptimize(proof);
    return proof.has_value();
  });
}

void BM_ComputeKzgProof(benchmark::State& state) {
  const auto z = z_point();
  size_t i = 0;
  run(state, 1, [&] {
    auto opened = context().compute_kzg_proof(blob(next_triple(i)), z);
    benchmark::DoNotOptimize(opened);
    return opened.has_value();
  });
}

void BM_VerifyKzgProof(benchmark::State& state) {
  const auto z = z_point();
  std::vector<std::pair<lumora::KZGProof, lumora::SerializedScalar>> openings;
  // Openings are computed outside run for all 64 blobs, in the same order as triples().
  for (const Triple& t : triples())
    openings.push_back(context().compute_kzg_proof(blob(t), z).value());
  size_t i = 0;
  run(state, 1, [&] {
    // k is read before next_triple advances i, so openings[k] belongs to the triple returned.
    const size_t k = i % kMaxBlobs;
    const Triple& t = next_triple(i);
    return context()
        .verify_kzg_proof(t.commitment, z, openings[k].second, openings[k].first)
        .has_value();
  });
}

void BM_VerifyBlobKzgProof(benchmark::State& state) {
  size_t i = 0;
  run(state, 1, [&] {
    const Triple& t = next_triple(i);
    return context().verify_blob_kzg_proof(blob(t), t.commitment, t.proof).has_value();
  });
}

void BM_VerifyBlobKzgProofBatch(benchmark::State& state) {
  // Argument 1 is the blob count set by batch_sizes. The batch always uses the first n triples, so
  // every call verifies the same set.
  const size_t n = static_cast<size_t>(state.range(1));
  std::vector<lumora::BlobRef> blobs;
  std::vector<lumora::Bytes48Ref> commitments, proofs;
  for (size_t i = 0; i < n; ++i) {
    const Triple& t = triples()[i];
    blobs.push_back(blob(t));
    commitments.emplace_back(t.commitment);
    proofs.emplace_back(t.proof);
  }
  run(state, n, [&] {
    return context().verify_blob_kzg_proof_batch(blobs, commitments, proofs).has_value();
  });
}

const std::vector<blst_fr>& blob_values() {
  static const std::vector<blst_fr> values = lumora_bench::random_scalars(4096, 11);
  return values;
}

// The verifiers' value of a blob polynomial at the challenge.
void BM_InverseFftThenHorner(benchmark::State& state) {
  // This case has no thread argument and does not go through run, so it reports no yardstick
  // counters.
  lumora_bench::ThreadLimit limit(1);
  const auto& domain = context().eip4844_verifier.domain;
  const blst_fr z = lumora_bench::random_scalars(1, 12)[0];
  for (auto _ : state) {
    // The inverse transform runs inside the loop, so its cost is timed together with the
    // evaluation.
    const std::vector<blst_fr> coefficients =
        eip4844::blob_scalar_to_polynomial(domain, blob_values());
    blst_fr y{};
    // Horner's rule from the top coefficient: y = y*z + c_i. For coefficients [c0, c1, c2] it
    // yields (c2*z + c1)*z + c0.
    for (size_t i = coefficients.size(); i-- > 0;) {
      blst_fr_mul(&y, &y, &z);
      blst_fr_add(&y, &y, &coefficients[i]);
    }
    benchmark::DoNotOptimize(y);
  }
}

// hardware_concurrency may return 0, so the result is clamped to at least 1.
int all_threads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void thread_counts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1);
  if (all_threads() > 1) b->Arg(all_threads());
  // Real time rather than CPU time, because the work runs on pool threads.
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void batch_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "blobs"});
  // Batch sizes 1, 16 and 64, each at one thread and, where available, at all.
  for (const int blobs : {1, 16, static_cast<int>(kMaxBlobs)}) {
    b->Args({1, blobs});
    if (all_threads() > 1) b->Args({all_threads(), blobs});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ComputeBlobKzgProof)->Apply(thread_counts);
BENCHMARK(BM_ComputeKzgProof)->Apply(thread_counts);
BENCHMARK(BM_VerifyKzgProof)->Apply(thread_counts);
BENCHMARK(BM_VerifyBlobKzgProof)->Apply(thread_counts);
BENCHMARK(BM_VerifyBlobKzgProofBatch)->Apply(batch_sizes);

BENCHMARK(BM_InverseFftThenHorner)->Unit(benchmark::kMicrosecond);

}  // namespace
