/*
 * Builds the inputs and lines of the differential workload. Each blob element and each z is
 * SHA-256 over a tag, the seed and, for elements, an index, with the top two bits cleared. For
 * each seed, lines makes every producing call and passes its outputs (commitment, cells, proofs,
 * blob proof) to the checks that follow. With two or more seeds it then runs batch checks across
 * blobs and a fixed set of error cases on the first seed's blob. Each call becomes one string (a
 * hex digest, a verdict digit or the error message), so two runs compare line by line.
 */
#include "workload.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <string_view>

#include "testing/c_api_gtest.hpp"

namespace differential {

namespace {

using c_api_testing::Extended;
using c_api_testing::hex;
using c_api_testing::outcome;
using c_api_testing::Outputs;

// Appends the low `bytes` bytes of value, most significant first, and drops any higher bits:
// put_be(out, 0x0102, 4) appends 00 00 01 02.
void put_be(Bytes& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes sha256(const Bytes& data) {
  Bytes digest(SHA256_DIGEST_LENGTH);
  SHA256(data.data(), data.size(), digest.data());
  return digest;
}

// The hashed input is tag || be64(seed), followed by be32(index) only when index is non-negative,
// which is how z hashes the tag and seed alone by passing -1. Masking byte 0 with 0x3f clears the
// two top bits of the big-endian value, keeping it below 2^254.
Bytes tagged(std::string_view tag, uint64_t seed, int64_t index) {
  Bytes input(tag.begin(), tag.end());
  put_be(input, seed, 8);
  if (index >= 0) put_be(input, static_cast<uint64_t>(index), 4);
  Bytes element = sha256(input);
  element[0] &= 0x3f;
  return element;
}

// Concatenates the items in order and hashes them once, so a line carries one digest however many
// cells there are, and a change in order changes it.
std::string digest_of(const std::vector<Bytes>& items) {
  Bytes all;
  for (const Bytes& item : items) all.insert(all.end(), item.begin(), item.end());
  return hex(sha256(all));
}

// "1" or "0", or the error message.
std::string verdict(CResult result, const Outputs& out) {
  // The verdict byte is read only when the call returned Ok, so a failed check prints its message
  // instead of a stale digit.
  const std::string text = outcome(result);
  return text == "Ok" ? std::to_string(out.verdict_byte) : text;
}

// What a producing call wrote, or its error message. `written` renders the
// outputs once the call has returned.
template <class Written>
std::string produced(CResult result, Written written) {
  // The renderer runs only on Ok, so the outputs of a failed call are never printed.
  const std::string text = outcome(result);
  return text == "Ok" ? written() : text;
}

std::string cell_batch(const DASContext* ctx, const std::vector<Bytes>& commitments,
                       const std::vector<uint64_t>& indices, const std::vector<Bytes>& cells,
                       const std::vector<Bytes>& proofs) {
  Outputs out;
  return verdict(c_api_testing::verify_cell_batch(ctx, commitments, indices, cells, proofs, out),
                 out);
}

std::string blob_batch(const DASContext* ctx, const std::vector<Bytes>& blobs,
                       const std::vector<Bytes>& commitments, const std::vector<Bytes>& proofs) {
  Outputs out;
  return verdict(c_api_testing::verify_blob_batch(ctx, blobs, commitments, proofs, out), out);
}

}  // namespace

// One 32-byte digest per field element, each from tagged with its index i. Reserving up front
// keeps the appends from regrowing the buffer.
Bytes blob(uint64_t seed) {
  Bytes out;
  out.reserve(LUMORA_BYTES_PER_BLOB);
  for (int64_t i = 0; i < LUMORA_BYTES_PER_BLOB / LUMORA_BYTES_PER_FIELD_ELEMENT; ++i) {
    const Bytes element = tagged("lumora differential blob", seed, i);
    out.insert(out.end(), element.begin(), element.end());
  }
  return out;
}

Bytes z(uint64_t seed) { return tagged("lumora differential z", seed, -1); }

// Every per-seed line starts with the seed and a space. The lines after the seed loop carry no
// seed, since they mix blobs.
std::vector<std::string> lines(const DASContext* ctx, const std::vector<uint64_t>& seeds) {
  std::vector<std::string> out;
  std::vector<Extended> extended;
  for (const uint64_t seed : seeds) {
    const std::string s = std::to_string(seed) + " ";
    Extended e{blob(seed), {}, {}, {}, {}};
    Outputs o;
    out.push_back(s + "commitment " +
                  produced(lumora_blob_to_kzg_commitment(ctx, e.blob.data(), o.commitment.data()),
                           [&] { return hex(o.commitment); }));
    // The calls below use this commitment, so the blob proof and the checks all refer to the
    // blob's own commitment.
    e.commitment = o.commitment;
    out.push_back(s + "cells " +
                  produced(lumora_compute_cells(ctx, e.blob.data(), o.cell_ptrs.data()),
                           [&] { return digest_of(o.cells); }));
    Outputs cp;
    out.push_back(s + "cells_and_proofs " +
                  produced(lumora_compute_cells_and_kzg_proofs(
                               ctx, e.blob.data(), cp.cell_ptrs.data(), cp.proof_ptrs.data()),
                           [&] { return digest_of(cp.cells) + " " + digest_of(cp.proofs); }));
    // The cells and proofs from the combined call are kept for recovery and for the cell batch
    // below. The cells from compute_cells are only digested.
    e.cells = cp.cells;
    e.proofs = cp.proofs;

    // Recovery gets only the odd cells, highest index first, and must rebuild all of them with
    // their proofs.
    const std::vector<uint64_t> odd = c_api_testing::every_other_index_down_from(127);
    Outputs rec;
    out.push_back(
        s + "recover " +
        produced(c_api_testing::recover(ctx, c_api_testing::cells_at(e.cells, odd), odd, rec),
                 [&] { return digest_of(rec.cells) + " " + digest_of(rec.proofs); }));

    const Bytes zs = z(seed);
    Outputs kp;
    out.push_back(s + "kzg_proof " +
                  produced(lumora_compute_kzg_proof(ctx, e.blob.data(), zs.data(), kp.proof.data(),
                                                    kp.y.data()),
                           [&] { return hex(kp.proof) + " " + hex(kp.y); }));
    Outputs bp;
    out.push_back(s + "blob_proof " +
                  produced(lumora_compute_blob_kzg_proof(ctx, e.blob.data(), e.commitment.data(),
                                                         bp.proof.data()),
                           [&] { return hex(bp.proof); }));
    e.blob_proof = bp.proof;

    Outputs v1, v2, v3;
    out.push_back(s + "verify_kzg_proof " +
                  verdict(lumora_verify_kzg_proof(ctx, e.commitment.data(), zs.data(), kp.y.data(),
                                                  kp.proof.data(), v1.verdict()),
                          v1));
    // Flipping the lowest bit of the last byte of y changes the claimed value, and the line
    // records the verdict the check gives for it.
    Bytes other_y = kp.y;
    other_y[31] ^= 1;
    out.push_back(s + "verify_kzg_proof_other_y " +
                  verdict(lumora_verify_kzg_proof(ctx, e.commitment.data(), zs.data(),
                                                  other_y.data(), kp.proof.data(), v2.verdict()),
                          v2));
    out.push_back(s + "verify_blob_kzg_proof " +
                  verdict(lumora_verify_blob_kzg_proof(ctx, e.blob.data(), e.commitment.data(),
                                                       e.blob_proof.data(), v3.verdict()),
                          v3));
    // Four cells of the one blob, spread from the first index to the last, all checked against the
    // same commitment.
    const std::vector<uint64_t> some = {0, 5, 64, 127};
    std::vector<Bytes> some_cells, some_proofs;
    for (const uint64_t i : some) {
      some_cells.push_back(e.cells[i]);
      some_proofs.push_back(e.proofs[i]);
    }
    out.push_back(
        s + "verify_cell_batch " +
        cell_batch(ctx, std::vector<Bytes>(4, e.commitment), some, some_cells, some_proofs));
    extended.push_back(std::move(e));
  }
  // The cross-blob batches and the error lines need at least two blobs, so a single seed yields
  // only its per-seed lines.
  if (extended.size() < 2) return out;

  const Extended& a = extended[0];
  const Extended& b = extended[1];
  std::vector<Bytes> blobs, commitments, proofs;
  for (const Extended& e : extended) {
    blobs.push_back(e.blob);
    commitments.push_back(e.commitment);
    proofs.push_back(e.blob_proof);
  }
  out.push_back("blob_batch " + blob_batch(ctx, blobs, commitments, proofs));
  // Shifting the proofs by one pairs blob i with blob i+1's proof and the last blob with the
  // first's. With seeds 1, 2, 3, blob 0 is checked against the proof of blob 1.
  std::vector<Bytes> rotated(proofs.begin() + 1, proofs.end());
  rotated.push_back(proofs.front());
  out.push_back("blob_batch_rotated " + blob_batch(ctx, blobs, commitments, rotated));
  // Cells of two different blobs at the same index 1, plus a second cell of the first blob, so the
  // batch spans two commitments.
  out.push_back("cell_batch_two_rows " + cell_batch(ctx, {a.commitment, b.commitment, a.commitment},
                                                    {1, 1, 100},
                                                    {a.cells[1], b.cells[1], a.cells[100]},
                                                    {a.proofs[1], b.proofs[1], a.proofs[100]}));
  // Each cell and proof is listed under the other blob's commitment.
  out.push_back("cell_batch_swapped " + cell_batch(ctx, {a.commitment, b.commitment}, {1, 1},
                                                   {b.cells[1], a.cells[1]},
                                                   {b.proofs[1], a.proofs[1]}));

  // Error messages, which the Java layer must give as its reasons.
  Bytes bad_blob = a.blob;
  // Writes the scalar modulus over element 7 (bytes 224 to 255), a value that is not below the
  // modulus.
  std::copy(lumora_testing::SCALAR_MODULUS.begin(), lumora_testing::SCALAR_MODULUS.end(),
            bad_blob.begin() + 7 * 32);
  Outputs e1, e2, e3, e4, e5, e6, e7;
  out.push_back("error commitment " +
                outcome(lumora_blob_to_kzg_commitment(ctx, bad_blob.data(), e1.commitment.data())));
  out.push_back("error cells " +
                outcome(lumora_compute_cells_and_kzg_proofs(
                    ctx, bad_blob.data(), e2.cell_ptrs.data(), e2.proof_ptrs.data())));
  const Bytes all_ones(32, 0xff);
  out.push_back("error kzg_proof_z " +
                outcome(lumora_compute_kzg_proof(ctx, a.blob.data(), all_ones.data(),
                                                 e3.proof.data(), e3.y.data())));
  Bytes off_subgroup(48, 0);
  off_subgroup[0] = 0x80;  // x = 0: on the curve, outside the subgroup
  out.push_back("error blob_proof_commitment " +
                outcome(lumora_compute_blob_kzg_proof(ctx, a.blob.data(), off_subgroup.data(),
                                                      e4.proof.data())));
  // z and y are all ones and the proof is the point outside the subgroup, so the check has several
  // bad inputs at once.
  out.push_back("error verify_kzg_proof " +
                verdict(lumora_verify_kzg_proof(ctx, a.commitment.data(), all_ones.data(),
                                                all_ones.data(), off_subgroup.data(), e5.verdict()),
                        e5));
  // 64 copies of cell 0, all at index 0: repeated indices rather than too few cells.
  const std::vector<Bytes> repeated_cells(64, a.cells[0]);
  const std::vector<uint64_t> repeated(64, 0);
  out.push_back("error recover_repeated " +
                outcome(c_api_testing::recover(ctx, repeated_cells, repeated, e6)));
  // The first 63 cells under the first 63 indices, too few for recovery.
  const std::vector<Bytes> few(a.cells.begin(), a.cells.begin() + 63);
  out.push_back("error recover_few " +
                outcome(c_api_testing::recover(ctx, few, c_api_testing::first_indices(63), e7)));
  // Two commitments and two indices but one cell and two proofs: the lengths disagree.
  out.push_back("error cell_batch_lengths " + cell_batch(ctx, {a.commitment, a.commitment}, {0, 1},
                                                         {a.cells[0]}, {a.proofs[0], a.proofs[1]}));
  // Index 128 is one past the highest index, 127, used above.
  out.push_back("error cell_batch_index " +
                cell_batch(ctx, {a.commitment}, {128}, {a.cells[0]}, {a.proofs[0]}));
  // Every blob and proof, but only one commitment.
  out.push_back("error blob_batch_lengths " + blob_batch(ctx, blobs, {a.commitment}, proofs));
  return out;
}

}  // namespace differential
