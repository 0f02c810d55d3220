#pragma once

// (blob, commitment, proof) triples for the blob-proof verifiers: a known
// blob's own, one opening a constant polynomial, or either with one part
// changed.

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

namespace lumora_fuzz {

struct BlobTriple {
  Bytes blob;
  Bytes commitment;
  Bytes proof;
};

inline BlobTriple fuzz_blob_triple(FuzzedDataProvider& data) {
  BlobTriple t;
  if (data.ConsumeIntegralInRange<int>(0, 5) == 5) {
    Bytes c = fuzz_scalar(data);
    make_canonical(c);
    for (size_t i = 0; i < ELEMENTS_PER_BLOB; ++i) t.blob.insert(t.blob.end(), c.begin(), c.end());
    t.commitment = compress(generator_times(scalar_from_be(c.data())));
    t.proof = infinity();
  } else {
    const Extended& e = pick_known(data);
    t = {e.blob, e.commitment, e.blob_proof};
  }
  switch (data.ConsumeIntegralInRange<int>(0, 9)) {  // 0 (and most values): unchanged
    case 1:
      patch_element(data, t.blob);
      break;
    case 2:
      t.blob = fuzz_blob(data);
      break;
    case 3:
      t.commitment = fuzz_point(data).bytes;
      break;
    case 4:
      t.commitment = pick_known(data).commitment;
      break;
    case 5:
      t.proof = fuzz_point(data).bytes;
      break;
    case 6:
      t.proof = pick_known(data).blob_proof;
      break;
    default:
      break;
  }
  return t;
}

}  // namespace lumora_fuzz
