// lumora_verify_blob_kzg_proof_batch on up to four triples (genuine,
// constant-polynomial or changed) with counts that may disagree. Errors come
// in the order lengths, every blob, every commitment, every proof; a batch
// of well-formed triples verifies exactly when every triple is genuine.

#include "blob_triples.hpp"

using namespace lumora_fuzz;

namespace {

// The expected string follows the library's order: lengths, every blob, every commitment, every
// proof, then genuineness.
std::string expected_outcome(const std::vector<Bytes>& blobs, const std::vector<Bytes>& commitments,
                             const std::vector<Bytes>& proofs) {
  // For example, 3 blobs, 2 commitments and 3 proofs give blobs_len: 3, commitments_len: 2,
  // proofs_len: 3.
  if (blobs.size() != commitments.size() || blobs.size() != proofs.size()) {
    return "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength { blobs_len: " +
           std::to_string(blobs.size()) +
           ", commitments_len: " + std::to_string(commitments.size()) +
           ", proofs_len: " + std::to_string(proofs.size()) + " }))";
  }
  for (const Bytes& blob : blobs) {
    // Blobs are scanned in list order, and the first non-canonical element found sets the error
    // text.
    if (const auto bad = first_bad_element(blob)) {
      return "EIP4844(Serialization(" + scalar_error(&blob[*bad]) + "))";
    }
  }
  // All commitments are checked before any proof, so a bad proof is reported only when every
  // commitment is valid.
  for (const auto* list : {&commitments, &proofs}) {
    for (const Bytes& point : *list) {
      if (!is_valid_point(point.data())) {
        return "EIP4844(Serialization(" + point_error(point.data()) + "))";
      }
    }
  }
  // This point is reached only with equal lengths and well-formed items; one non-genuine triple
  // gives Ok 0, and an empty batch gives Ok 1.
  for (size_t i = 0; i < blobs.size(); ++i) {
    if (!genuine_blob_proof(blobs[i], commitments[i], proofs[i])) return "Ok 0";
  }
  return "Ok 1";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<Bytes> blobs, commitments, proofs;
  // n may be 0, which sends empty lists.
  const size_t n = data.ConsumeIntegralInRange<size_t>(0, 4);
  for (size_t i = 0; i < n; ++i) {
    BlobTriple t = fuzz_blob_triple(data);
    blobs.push_back(std::move(t.blob));
    commitments.push_back(std::move(t.commitment));
    proofs.push_back(std::move(t.proof));
  }
  // Values 1 to 3 drop the last item of one list, so the counts differ by one; when n is 0 the pop
  // is skipped and the counts stay equal.
  switch (data.ConsumeIntegralInRange<int>(0, 11)) {  // 0 (and most values): equal counts
    case 1:
      if (!blobs.empty()) blobs.pop_back();
      break;
    case 2:
      if (!commitments.empty()) commitments.pop_back();
      break;
    case 3:
      if (!proofs.empty()) proofs.pop_back();
      break;
    default:
      break;
  }

  // Each list passes its own count, so the library sees any mismatch made above.
  const PointerList b(blobs), c(commitments), p(proofs);
  Outputs out;
  // The call and the oracle are compared as strings: Ok with the verdict, or the error message.
  FUZZ_EXPECT_EQ(verdict_outcome(lumora_verify_blob_kzg_proof_batch(context(), b.count(), b.data(),
                                                                    c.count(), c.data(), p.count(),
                                                                    p.data(), out.verdict()),
                                 out),
                 expected_outcome(blobs, commitments, proofs));
  return 0;
}
