// The EIP-4844 operations beyond what the conformance vectors show: which
// error wins when several inputs are bad, the batch's edge cases, the two
// transcripts byte for byte, and openings at the domain's own points.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cryptography/bls12_381/field.hpp"
#include "eip4844/tests/eip4844_fixture.hpp"
#include "eip4844/verifier.hpp"

namespace {

using namespace eip4844_testing;
using lumora::DASContext;
using lumora_serialization::BYTES_PER_BLOB;

// The scalar-field modulus r, big-endian.
const Bytes MODULUS = {0x73, 0xed, 0xa7, 0x53, 0x29, 0x9d, 0x7d, 0x48, 0x33, 0x39, 0xd8,
                       0x08, 0x09, 0xa1, 0xd8, 0x05, 0x53, 0xbd, 0xa4, 0x02, 0xff, 0xfe,
                       0x5b, 0xfe, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01};

// The tests below confirm this is the commitment of the all-zero blob and the proof of every
// opening of that blob, so it serves as the identity point's 48-byte encoding.
Bytes identity_point() {
  Bytes point(48, 0);
  point[0] = 0xc0;
  return point;
}

// Non-canonical scalars that differ from each other, so a test can tell
// which one was reported.
Bytes non_canonical(uint8_t low_byte) {
  // low_byte must be at least 1. MODULUS ends in 0x01, so 0x11 gives r + 16 and 0x01 gives r
  // itself, while 0 would give r - 1, which is a canonical scalar.
  Bytes bytes = MODULUS;
  bytes[31] = low_byte;  // r + low_byte - 1
  return bytes;
}

// Readable failures: bytes compare as hex text.
std::string hex(const Bytes& bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  // Each byte becomes two lowercase digits, high nibble first, so 0xc0 becomes "c0". An empty
  // input gives an empty string.
  for (const uint8_t b : bytes) out += {DIGITS[b >> 4], DIGITS[b & 15]};
  return out;
}

// Bytes in decimal, separated by ", " inside brackets, which is the form the library's debug text
// uses for rejected bytes. For example, {1, 255} gives "[1, 255]".
std::string byte_list(const Bytes& bytes) {
  std::string out = "[";
  for (size_t i = 0; i < bytes.size(); ++i) out += (i ? ", " : "") + std::to_string(bytes[i]);
  return out + "]";
}

// This is the exact debug text for a 32-byte scalar that fails to deserialize. It is compared as a
// whole string, so any change in the library's wording fails these tests.
std::string scalar_error(const Bytes& bytes) {
  return "EIP4844(Serialization(CouldNotDeserializeScalar { bytes: " + byte_list(bytes) + " }))";
}

// The same, for a 48-byte G1 point, with all 48 of its bytes listed.
std::string point_error(const Bytes& bytes) {
  return "EIP4844(Serialization(CouldNotDeserializeG1Point { bytes: " + byte_list(bytes) + " }))";
}

// Takes the blob by value and returns a copy with 32 bytes replaced from offset 32*index. The
// element must be 32 bytes and the index below 4096; for example, index 4000 writes bytes 128000
// to 128031.
Bytes with_element(Bytes blob, size_t index, const Bytes& element) {
  std::copy(element.begin(), element.end(), blob.begin() + static_cast<ptrdiff_t>(32 * index));
  return blob;
}

// Reads element index back as its 32 bytes, using the same 32*index offset as with_element.
Bytes element(const Bytes& blob, size_t index) {
  const auto begin = blob.begin() + static_cast<ptrdiff_t>(32 * index);
  return Bytes(begin, begin + 32);
}

// The library's 32-byte serialization of a scalar, held in an owned vector so it can be compared
// as hex and passed back in through bytes32.
Bytes to_bytes(const blst_fr& scalar) {
  const auto bytes = lumora_serialization::serialize_scalar(scalar);
  return Bytes(bytes.begin(), bytes.end());
}

// Copies a fixed-size serialized commitment, proof or scalar into an owned vector.
template <size_t N>
Bytes to_bytes(const std::array<uint8_t, N>& bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

// A blob with its commitment and blob proof, computed once per seed.
struct Triple {
  Bytes blob;
  Bytes commitment;
  Bytes proof;
};

// A commitment and a proof each cost a full blob's work, so each seed's triple is built on first
// request and kept for the rest of the process. Returned references stay valid because std::map
// does not move existing elements when it inserts new ones.
const Triple& triple(uint64_t seed) {
  static std::map<uint64_t, Triple> cache;
  auto it = cache.find(seed);
  if (it == cache.end()) {
    const DASContext& ctx = context();
    Triple t{random_blob(seed), {}, {}};
    t.commitment = to_bytes(ctx.blob_to_kzg_commitment(blob_ref(t.blob)).value());
    // The proof is computed against the commitment just made, so every cached triple verifies.
    t.proof = to_bytes(ctx.compute_blob_kzg_proof(blob_ref(t.blob), bytes48(t.commitment)).value());
    it = cache.emplace(seed, std::move(t)).first;
  }
  return it->second;
}

// Three parallel lists, where entry i of each belongs to triple i. Tests overwrite single entries
// to make a batch bad in exactly one place.
struct Batch {
  std::vector<Bytes> blobs, commitments, proofs;

  void add(const Triple& t) {
    blobs.push_back(t.blob);
    commitments.push_back(t.commitment);
    proofs.push_back(t.proof);
  }

  // The byte views point into the lists this Batch owns, so they are valid only during this call.
  // The result comes back as text: "Ok" or the error's debug string.
  std::string verify(const DASContext& ctx) const {
    std::vector<lumora::BlobRef> blob_refs;
    for (const Bytes& blob : blobs) blob_refs.push_back(blob_ref(blob));
    std::vector<lumora::Bytes48Ref> commitment_refs, proof_refs;
    for (const Bytes& c : commitments) commitment_refs.push_back(bytes48(c));
    for (const Bytes& p : proofs) proof_refs.push_back(bytes48(p));
    return outcome(ctx.verify_blob_kzg_proof_batch(blob_refs, commitment_refs, proof_refs));
  }
};

// SHA-256 of the bytes, reduced mod r by subtracting r while the digest is
// at least r: an implementation of the reduction independent of the library's.
Bytes sha256_mod_r(const Bytes& transcript) {
  // MODULUS starts with byte 0x73, so r is above 2^254 and any 256-bit digest is below 3r. The
  // loop therefore subtracts at most twice.
  Bytes digest(32);
  SHA256(transcript.data(), transcript.size(), digest.data());
  while (digest >= MODULUS) {  // big-endian, so byte order is numeric order
    int borrow = 0;
    // Schoolbook subtraction from the least significant byte, index 31, upward. The mask takes a
    // negative difference mod 256 and carries a borrow of 1 into the next byte. The loop condition
    // digest >= r ensures no borrow remains after byte 0.
    for (int i = 31; i >= 0; --i) {
      const int d = digest[i] - MODULUS[i] - borrow;
      digest[i] = static_cast<uint8_t>(d & 0xff);
      borrow = d < 0;
    }
  }
  return digest;
}

void append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void append(Bytes& out, const char* ascii) {
  out.insert(out.end(), ascii, ascii + std::char_traits<char>::length(ascii));
}

// Writes eight bytes, most significant first. For example, 4096 becomes 00 00 00 00 00 00 10 00.
void append_be64(Bytes& out, uint64_t value) {
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Each case supplies several bad inputs whose bytes all differ, so the bytes named in the error
// show which input the library rejected first.
TEST(EIP4844Errors, FirstFailureInDecodingOrderWins) {
  const DASContext& ctx = context();
  const Triple& good = triple(1);
  const Bytes good_z = to_bytes(lumora_bls12_381::fr_from_u64(5));
  const Bytes bad_z = non_canonical(0x11);
  const Bytes bad_y = non_canonical(0x22);
  const Bytes seventh = non_canonical(0x33);
  const Bytes ninth = non_canonical(0x44);
  // Elements 7 and 9 are both bad. The expected error names element 7, so blob elements are
  // checked in ascending index order.
  const Bytes bad_blob = with_element(with_element(good.blob, 9, ninth), 7, seventh);
  Bytes bad_commitment(48, 0);  // no compression flag
  // All-0xff bytes fail G1 decoding. They also differ from bad_commitment, so the error text shows
  // which of the two was reported.
  Bytes bad_proof(48, 0xff);
  const Bytes& c = good.commitment;
  const Bytes& p = good.proof;

  // Triple 1's blob is bad and triple 0's commitment is bad. The blob error is expected, so every
  // blob is decoded before any commitment.
  Batch blob_1_before_commitment_0;
  blob_1_before_commitment_0.add(good);
  blob_1_before_commitment_0.add({bad_blob, c, p});
  blob_1_before_commitment_0.commitments[0] = bad_commitment;

  // Triple 0's proof and triple 1's commitment are bad. The commitment error is expected, so
  // proofs are decoded only after all commitments.
  Batch commitments_before_proofs;
  commitments_before_proofs.add({good.blob, c, bad_proof});
  commitments_before_proofs.add({good.blob, bad_commitment, p});

  // Only the last proof is bad, so decoding must reach the proofs before any error appears.
  Batch bad_proof_last;
  bad_proof_last.add(good);
  bad_proof_last.add({good.blob, c, bad_proof});

  // Enough triples for the lists to be decoded on the pool; the earliest bad
  // item must still be the one reported, whichever finishes first.
  Batch first_bad_blob_of_many;
  for (int i = 0; i < 20; ++i) first_bad_blob_of_many.add(good);
  // Blob 5 is bad only at element 4000, while blobs 12 and 19 are bad at element 0. ninth is
  // expected, so the lowest blob index wins over the earliest element position.
  first_bad_blob_of_many.blobs[5] = with_element(good.blob, 4000, ninth);
  first_bad_blob_of_many.blobs[12] = with_element(good.blob, 0, seventh);
  first_bad_blob_of_many.blobs[19] = with_element(good.blob, 0, bad_y);
  Batch first_bad_point_of_many;
  for (int i = 0; i < 20; ++i) first_bad_point_of_many.add(good);
  // Proof 2 is bad, yet commitment 17 is expected, so commitments are all decoded first.
  // Commitment 18, which carries bad_proof's bytes, loses to the lower index 17.
  first_bad_point_of_many.proofs[2] = bad_proof;
  first_bad_point_of_many.commitments[17] = bad_commitment;
  first_bad_point_of_many.commitments[18] = bad_proof;

  struct Case {
    const char* name;
    std::function<std::string()> run;
    std::string expected;
  };
  // Each case runs through a lambda that captures the locals by reference, so all cases share the
  // cached triple and the one context.
  const Case cases[] = {
      {"compute_kzg_proof: blob before z",
       [&] { return outcome(ctx.compute_kzg_proof(blob_ref(bad_blob), bytes32(bad_z))); },
       scalar_error(seventh)},
      {"compute_kzg_proof: z",
       [&] { return outcome(ctx.compute_kzg_proof(blob_ref(good.blob), bytes32(bad_z))); },
       scalar_error(bad_z)},
      {"compute_blob_kzg_proof: blob before commitment",
       [&] {
         return outcome(ctx.compute_blob_kzg_proof(blob_ref(bad_blob), bytes48(bad_commitment)));
       },
       scalar_error(seventh)},
      {"compute_blob_kzg_proof: commitment",
       [&] {
         return outcome(ctx.compute_blob_kzg_proof(blob_ref(good.blob), bytes48(bad_commitment)));
       },
       point_error(bad_commitment)},
      {"verify_kzg_proof: commitment before proof",
       [&] {
         return outcome(ctx.verify_kzg_proof(bytes48(bad_commitment), bytes32(bad_z),
                                             bytes32(bad_y), bytes48(bad_proof)));
       },
       point_error(bad_commitment)},
      {"verify_kzg_proof: proof before z",
       [&] {
         return outcome(
             ctx.verify_kzg_proof(bytes48(c), bytes32(bad_z), bytes32(bad_y), bytes48(bad_proof)));
       },
       point_error(bad_proof)},
      {"verify_kzg_proof: z before y",
       [&] {
         return outcome(
             ctx.verify_kzg_proof(bytes48(c), bytes32(bad_z), bytes32(bad_y), bytes48(p)));
       },
       scalar_error(bad_z)},
      {"verify_kzg_proof: y",
       [&] {
         return outcome(
             ctx.verify_kzg_proof(bytes48(c), bytes32(good_z), bytes32(bad_y), bytes48(p)));
       },
       scalar_error(bad_y)},
      {"verify_blob_kzg_proof: blob before commitment",
       [&] {
         return outcome(ctx.verify_blob_kzg_proof(blob_ref(bad_blob), bytes48(bad_commitment),
                                                  bytes48(bad_proof)));
       },
       scalar_error(seventh)},
      {"verify_blob_kzg_proof: commitment before proof",
       [&] {
         return outcome(ctx.verify_blob_kzg_proof(blob_ref(good.blob), bytes48(bad_commitment),
                                                  bytes48(bad_proof)));
       },
       point_error(bad_commitment)},
      {"verify_blob_kzg_proof: proof",
       [&] {
         return outcome(
             ctx.verify_blob_kzg_proof(blob_ref(good.blob), bytes48(c), bytes48(bad_proof)));
       },
       point_error(bad_proof)},
      {"batch: blob 1 before commitment 0", [&] { return blob_1_before_commitment_0.verify(ctx); },
       scalar_error(seventh)},
      {"batch: every commitment before any proof",
       [&] { return commitments_before_proofs.verify(ctx); }, point_error(bad_commitment)},
      {"batch: proof", [&] { return bad_proof_last.verify(ctx); }, point_error(bad_proof)},
      {"batch: earliest of several bad blobs", [&] { return first_bad_blob_of_many.verify(ctx); },
       scalar_error(ninth)},
      {"batch: earliest of several bad commitments",
       [&] { return first_bad_point_of_many.verify(ctx); }, point_error(bad_commitment)},
  };
  // The case name is streamed into the failure message, so a mismatch shows which case failed.
  for (const Case& test : cases) EXPECT_EQ(test.run(), test.expected) << test.name;
}

// Every blob, commitment and proof here is undecodable, yet the length error is expected. This
// shows lengths are compared before any element is read.
TEST(EIP4844Errors, BatchLengthMismatchComesBeforeAnyDecoding) {
  const Bytes bad_blob = with_element(random_blob(1), 0, non_canonical(0x10));
  Batch batch;
  batch.blobs = {bad_blob, bad_blob};
  batch.commitments = {Bytes(48, 0), Bytes(48, 0), Bytes(48, 0)};
  batch.proofs = {Bytes(48, 0xff), Bytes(48, 0xff)};
  // All three lengths appear in the message, not only the pair found unequal.
  EXPECT_EQ(batch.verify(context()),
            "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength { blobs_len: 2, "
            "commitments_len: 3, proofs_len: 2 }))");
  // Now blobs and commitments agree at 2 and only the proofs differ, at 1. The message still lists
  // every length.
  batch.commitments.pop_back();
  batch.proofs.pop_back();
  EXPECT_EQ(batch.verify(context()),
            "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength { blobs_len: 2, "
            "commitments_len: 2, proofs_len: 1 }))");
}

TEST(EIP4844Batch, Verdicts) {
  const DASContext& ctx = context();
  const Triple& a = triple(1);
  const Triple& b = triple(2);
  const Triple& c = triple(3);

  Batch empty;
  // An empty batch has nothing to check and verifies as Ok, not as an error.
  EXPECT_EQ(empty.verify(ctx), "Ok");

  Batch valid;
  for (const Triple* t : {&a, &b, &c}) valid.add(*t);
  EXPECT_EQ(valid.verify(ctx), "Ok");

  // Swapping proofs 0 and 2 leaves every proof well-formed but attached to the wrong blob.
  // Decoding passes and the pairing check fails.
  Batch swapped = valid;
  std::swap(swapped.proofs[0], swapped.proofs[2]);
  EXPECT_EQ(swapped.verify(ctx), INVALID_PROOF);

  // b appears three times and the batch is still accepted. Duplicates are not rejected; each entry
  // simply gets its own power of the batch challenge.
  Batch duplicated = valid;
  duplicated.add(b);
  duplicated.add(b);
  EXPECT_EQ(duplicated.verify(ctx), "Ok");

  // Twenty triples: the per-triple work runs on the pool; one bad pair deep
  // in the list must still sink the batch.
  Batch many;
  // Triples cycle a, b, c by i mod 3, so entry 17 holds c and entry 18 holds a.
  for (int i = 0; i < 20; ++i) many.add(i % 3 == 0 ? a : i % 3 == 1 ? b : c);
  EXPECT_EQ(many.verify(ctx), "Ok");
  // Entries 17 and 18 hold different triples, so swapping their proofs creates two wrong pairs.
  std::swap(many.proofs[17], many.proofs[18]);
  EXPECT_EQ(many.verify(ctx), INVALID_PROOF);
}

TEST(EIP4844Batch, OneTripleMatchesTheSingleCheck) {
  const DASContext& ctx = context();
  const Triple& a = triple(1);
  const Triple& b = triple(2);
  // The three triples are valid, wrong proof and wrong commitment. In each case a batch of one
  // must give exactly the same text as verify_blob_kzg_proof.
  const Triple cases[] = {a, {a.blob, a.commitment, b.proof}, {a.blob, b.commitment, a.proof}};
  for (const Triple& t : cases) {
    Batch one;
    one.add(t);
    EXPECT_EQ(one.verify(ctx), outcome(ctx.verify_blob_kzg_proof(
                                   blob_ref(t.blob), bytes48(t.commitment), bytes48(t.proof))));
  }
  Batch valid;
  valid.add(a);
  EXPECT_EQ(valid.verify(ctx), "Ok");
}

TEST(EIP4844Proofs, BlobProofIsTheProofAtTheChallenge) {
  const DASContext& ctx = context();
  const Triple& a = triple(1);
  const Triple& b = triple(2);
  // The challenge is recomputed here from the blob and commitment bytes, so the test ties
  // compute_blob_kzg_proof to compute_kzg_proof opened at that point.
  const blst_fr z = eip4844::compute_fiat_shamir_challenge(blob_ref(a.blob), bytes48(a.commitment));
  const Bytes z_bytes = to_bytes(z);
  const auto opened = ctx.compute_kzg_proof(blob_ref(a.blob), bytes32(z_bytes));
  ASSERT_TRUE(opened.has_value()) << outcome(opened);
  // opened->first is the proof and opened->second is the value y at z. The proof must match the
  // blob proof byte for byte.
  EXPECT_EQ(hex(to_bytes(opened->first)), hex(a.proof));
  EXPECT_EQ(outcome(ctx.verify_kzg_proof(bytes48(a.commitment), bytes32(z_bytes),
                                         bytes32(to_bytes(opened->second)), bytes48(a.proof))),
            "Ok");
  EXPECT_EQ(
      outcome(ctx.verify_blob_kzg_proof(blob_ref(a.blob), bytes48(a.commitment), bytes48(a.proof))),
      "Ok");

  // The commitment is only validated: another blob's commitment still gives
  // a proof, which then fails against it.
  const auto foreign = ctx.compute_blob_kzg_proof(blob_ref(a.blob), bytes48(b.commitment));
  ASSERT_TRUE(foreign.has_value()) << outcome(foreign);
  // The proof was made for a's blob against b's commitment, so checking it against that pair must
  // fail the pairing check rather than the decoding.
  EXPECT_EQ(outcome(ctx.verify_blob_kzg_proof(blob_ref(a.blob), bytes48(b.commitment),
                                              bytes48(to_bytes(*foreign)))),
            INVALID_PROOF);
}

// At z = w^j the polynomial's value is the blob element stored at the
// bit-reversed position of j.
TEST(EIP4844Proofs, OpeningAtADomainRootGivesTheBlobElement) {
  const DASContext& ctx = context();
  const Triple& a = triple(1);
  const auto& roots = ctx.eip4844_prover.domain.roots;
  ASSERT_EQ(roots.size(), 4096u);
  // The indices cover both ends of the domain and some asymmetric bit patterns.
  for (const uint32_t j : {0u, 1u, 2u, 1000u, 4095u}) {
    uint32_t reversed = 0;
    // Reverses the low 12 bits, since 4096 = 2^12. For example, j = 1 maps to 2048, j = 2 to 1024
    // and j = 1000 to 380, while 0 and 4095 map to themselves.
    for (int bit = 0; bit < 12; ++bit) reversed |= ((j >> bit) & 1u) << (11 - bit);
    const Bytes z = to_bytes(roots[j]);
    const auto opened = ctx.compute_kzg_proof(blob_ref(a.blob), bytes32(z));
    ASSERT_TRUE(opened.has_value()) << outcome(opened);
    const Bytes y = to_bytes(opened->second);
    // The comparison is by bytes, so the random blob's stored element must equal the serialization
    // the library writes for y.
    EXPECT_EQ(hex(y), hex(element(a.blob, reversed))) << "j = " << j;
    EXPECT_EQ(outcome(ctx.verify_kzg_proof(bytes48(a.commitment), bytes32(z), bytes32(y),
                                           bytes48(to_bytes(opened->first)))),
              "Ok")
        << "j = " << j;
  }
}

TEST(EIP4844Proofs, ZeroBlobOpensToIdentityEverywhere) {
  const DASContext& ctx = context();
  const Bytes zero_blob(BYTES_PER_BLOB, 0);
  const Bytes identity = identity_point();
  const Bytes zero(32, 0);
  // The all-zero blob must commit to the identity point. Checking this first means the openings
  // below are verified against the right commitment.
  ASSERT_EQ(hex(to_bytes(ctx.blob_to_kzg_commitment(blob_ref(zero_blob)).value())), hex(identity));

  // The z values include 0 and 1 alongside a large one. For any z the zero polynomial must open to
  // value zero with the identity as its proof.
  for (const uint64_t z_value : {0u, 1u, 123456789u}) {
    const Bytes z = to_bytes(lumora_bls12_381::fr_from_u64(z_value));
    const auto opened = ctx.compute_kzg_proof(blob_ref(zero_blob), bytes32(z));
    ASSERT_TRUE(opened.has_value()) << outcome(opened);
    EXPECT_EQ(hex(to_bytes(opened->first)), hex(identity));
    EXPECT_EQ(hex(to_bytes(opened->second)), hex(zero));
    EXPECT_EQ(outcome(ctx.verify_kzg_proof(bytes48(identity), bytes32(z), bytes32(zero),
                                           bytes48(identity))),
              "Ok");
  }
  // The blob proof is taken against the identity commitment and must itself be the identity.
  const auto blob_proof = ctx.compute_blob_kzg_proof(blob_ref(zero_blob), bytes48(identity));
  ASSERT_TRUE(blob_proof.has_value()) << outcome(blob_proof);
  EXPECT_EQ(hex(to_bytes(*blob_proof)), hex(identity));
  EXPECT_EQ(
      outcome(ctx.verify_blob_kzg_proof(blob_ref(zero_blob), bytes48(identity), bytes48(identity))),
      "Ok");
  // A zero triple mixed with a random valid triple must still verify as a batch.
  Batch batch;
  batch.add({zero_blob, identity, identity});
  batch.add(triple(1));
  EXPECT_EQ(batch.verify(ctx), "Ok");
}

// The blob challenge against a transcript written out here byte by byte and
// hashed and reduced independently of the library.
TEST(EIP4844Transcripts, ChallengeOfTheZeroBlob) {
  Bytes transcript;
  append(transcript, "FSBLOBVERIFY_V1_");
  // The degree bound 4096 as 16 big-endian bytes: 14 zeros, then 0x10 0x00.
  append(transcript, Bytes(14, 0));
  append(transcript, Bytes{0x10, 0x00});
  append(transcript, Bytes(BYTES_PER_BLOB, 0));
  append(transcript, identity_point());
  // 16 + 16 + 131072 + 48 = 131152, which matches the library's CHALLENGE_TRANSCRIPT_SIZE.
  ASSERT_EQ(transcript.size(), 131152u);

  const Bytes zero_blob(BYTES_PER_BLOB, 0);
  const Bytes identity = identity_point();
  const blst_fr z = eip4844::compute_fiat_shamir_challenge(blob_ref(zero_blob), bytes48(identity));
  EXPECT_EQ(hex(to_bytes(z)), hex(sha256_mod_r(transcript)));
}

// For n from 0 to 3, the library's powers must be 1, r, r^2, ..., where r is hashed from a
// transcript laid out here. Each n uses a prefix of the same three triples, so the empty list is
// covered too.
TEST(EIP4844Transcripts, BatchChallengePowers) {
  std::vector<Bytes> commitments, proofs;
  std::vector<blst_fr> zs, ys;
  for (uint8_t i = 0; i < 3; ++i) {
    // The transcript takes the bytes as given; they need not decode.
    commitments.push_back(Bytes(48, static_cast<uint8_t>(0xa0 + i)));
    proofs.push_back(Bytes(48, static_cast<uint8_t>(0xb0 + i)));
    zs.push_back(lumora_bls12_381::fr_from_u64(1000 + i));
    // Each y is r - (7 + i), a large scalar, so its serialization fills its 32 bytes.
    ys.push_back(lumora_bls12_381::fr_neg(lumora_bls12_381::fr_from_u64(7 + i)));
  }
  std::vector<lumora::Bytes48Ref> commitment_refs, proof_refs;
  for (const Bytes& c : commitments) commitment_refs.push_back(bytes48(c));
  for (const Bytes& p : proofs) proof_refs.push_back(bytes48(p));

  for (size_t n = 0; n <= 3; ++n) {
    Bytes transcript;
    append(transcript, "RCKZGBATCH___V1_");
    // The same 4096 is passed to compute_r_powers below as the domain size.
    append_be64(transcript, 4096);
    append_be64(transcript, n);
    for (size_t i = 0; i < n; ++i) {
      append(transcript, commitments[i]);
      append(transcript, to_bytes(zs[i]));
      append(transcript, to_bytes(ys[i]));
      append(transcript, proofs[i]);
    }
    // A 32-byte header plus 160 bytes per triple, so n = 3 gives 512.
    ASSERT_EQ(transcript.size(), 32 + 160 * n);
    const Bytes r_bytes = sha256_mod_r(transcript);
    // Converts the independently reduced 32 big-endian bytes into blst_fr form through a
    // blst_scalar, so powers of it can be compared after serialization.
    blst_scalar r_integer;
    blst_scalar_from_bendian(&r_integer, r_bytes.data());
    blst_fr r;
    blst_fr_from_scalar(&r, &r_integer);

    // std::span(...).first(n) passes the first n entries of each list.
    const std::vector<blst_fr> powers =
        eip4844::compute_r_powers(4096, std::span(commitment_refs).first(n), std::span(zs).first(n),
                                  std::span(ys).first(n), std::span(proof_refs).first(n));
    ASSERT_EQ(powers.size(), n);
    // The powers start at r^0 = 1. With n = 0 the loop is empty and only the size check applies.
    blst_fr expected = lumora_bls12_381::fr_one();
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(hex(to_bytes(powers[i])), hex(to_bytes(expected))) << "n = " << n << ", i = " << i;
      expected = lumora_bls12_381::fr_mul(expected, r);
    }
  }
}

}  // namespace
