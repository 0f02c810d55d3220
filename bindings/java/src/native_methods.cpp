// The static native methods of zovevuda.cryptography.LibLumora, the only
// symbols the Java layer exports. Each copies and size-checks its arguments,
// calls one context method and builds the Java result; any failure leaves an
// exception pending and returns null or false, which Java never sees.

#include <jni.h>

#include <functional>
#include <type_traits>
#include <utility>

#include "bindings/c/src/lib.hpp"
#include "bindings/java/src/lib.hpp"
#include "common/boundary.hpp"

// GCC 12 loses track of the active alternative when an error variant is moved
// through Result's Err constructor after inlining, and reports the move as
// maybe-uninitialized: a known false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace java_lumora {

namespace {

using lumora::Err;

// Every error a context method returns passes through here, so Java sees each library failure
// under the one KZG kind rather than as a size or null error.
errors::Error kzg_error(lumora::errors::Error error) {
  return errors::error::KZG{std::move(error)};
}

// A handle is the address DASContextNew returned. Zero is the one invalid
// handle this layer can recognise; it is refused after the argument checks so
// that argument errors read the same whatever the handle.
JavaResult<const lumora::DASContext*> context_from_handle(jlong handle) {
  // This is the same NullPtr error a null Java argument gets, named "context handle", so a zero
  // handle reads like any other missing argument in the message.
  if (handle == 0) return Err(jni_error(errors::java_interface_error::NullPtr{"context handle"}));
  // A nonzero handle is cast back to the C binding's wrapper, and the library context is its inner
  // member, returned by address so no context is copied.
  return &reinterpret_cast<const c_lumora::DASContext*>(handle)->inner;
}

// The C binding's helper decides which outcomes become a true or false verdict and which stay
// errors; only those errors reach Java, as KZG exceptions.
JavaResult<bool> verdict_of(lumora::Result<void, lumora::errors::Error> outcome) {
  auto verdict = c_lumora::verification_result_to_bool(std::move(outcome));
  if (!verdict) return Err(kzg_error(std::move(verdict).error()));
  return *verdict;
}

// Calls `method` of the context behind `handle`. The library's error becomes
// KZG; the outcome of a verifying method becomes its verdict.
template <class Method, class... Args>
auto call_context(jlong handle, Method method, Args&&... args) {
  using Answer = std::invoke_result_t<Method, const lumora::DASContext&, Args&&...>;
  using Value = typename Answer::value_type;
  using Called = JavaResult<std::conditional_t<std::is_void_v<Value>, bool, Value>>;
  // The handle is looked at only here, after every caller has already copied and size-checked its
  // arguments, so a bad argument is reported even when the handle is zero.
  auto ctx = context_from_handle(handle);
  if (!ctx) return Called(Err(std::move(ctx).error()));
  // std::invoke calls the member-function pointer on the dereferenced context and forwards the
  // arguments unchanged, so an rvalue such as the moved index list stays an rvalue.
  Answer answer = std::invoke(method, **ctx, std::forward<Args>(args)...);
  // Value is void only for verifying methods, and Called is then JavaResult<bool>; otherwise
  // Called is JavaResult of whatever the method yields, such as the proof and y pair of
  // compute_kzg_proof.
  if constexpr (std::is_void_v<Value>) {
    return verdict_of(std::move(answer));
  } else {
    // The library's error is moved out and wrapped; on success the value is moved into Called, so
    // the caller owns the cells, proofs or commitment.
    if (!answer) return Called(Err(kzg_error(std::move(answer).error())));
    return Called(std::move(*answer));
  }
}

// What Java receives: the local reference, handed over, or the verdict.
template <class T>
T to_java(LocalRef<T> ref) noexcept {
  return ref.release();
}
// Together with the LocalRef overload, this fixes each native method's Java return type: jobject,
// jbyteArray or jobjectArray for results, and jboolean for verdicts.
jboolean to_java(bool verdict) noexcept { return verdict ? JNI_TRUE : JNI_FALSE; }

// Runs the steps of one native method. On an error it leaves an exception
// pending and returns null or false. The steps' native copies are freed when
// `steps` returns, before any exception is raised. A C++ exception (a failed
// allocation) stops the process in the guard, as in the C exports.
template <class Steps>
auto run_native(JNIEnv* env, std::string_view method, Steps steps) noexcept {
  // The guard is the one the C exports use; the lambda captures env and method by reference, and
  // both outlive it.
  return lumora::run_at_boundary([&] {
    auto result = steps();
    using JavaValue = decltype(to_java(std::move(*result)));
    if (!result) {
      throw_on_error(env, std::move(result).error(), method);
      // A value-initialised JavaValue is nullptr for a reference and zero, which is JNI_FALSE, for
      // a jboolean; Java discards it because an exception is pending.
      return JavaValue{};
    }
    return to_java(std::move(*result));
  });
}

}  // namespace

}  // namespace java_lumora

using java_lumora::byte_vecs_to_array_refs;
using java_lumora::call_context;
using java_lumora::JavaResult;
using java_lumora::jlongarray_to_vec_u64;
using java_lumora::jobject_array_to_2d_byte_array;
using java_lumora::LocalRef;
using java_lumora::run_native;
using java_lumora::sized_byte_array;
using lumora::Err;
using lumora_serialization::BYTES_PER_BLOB;
using lumora_serialization::BYTES_PER_CELL;
using lumora_serialization::BYTES_PER_COMMITMENT;
using lumora_serialization::BYTES_PER_FIELD_ELEMENT;
using lumora_serialization::BYTES_PER_PROOF;

extern "C" {

JNIEXPORT jlong JNICALL
Java_zovevuda_cryptography_LibLumora_DASContextNew(JNIEnv*, jclass, jboolean use_precomp) noexcept {
  // Any jboolean other than JNI_FALSE turns precomputation on; the pointer is returned as a jlong,
  // which is wide enough for a pointer on 32- and 64-bit targets, and Java passes it back as the
  // handle.
  return lumora::run_at_boundary(
      [&] { return reinterpret_cast<jlong>(c_lumora::das_context_new(use_precomp != JNI_FALSE)); });
}

JNIEXPORT void JNICALL
Java_zovevuda_cryptography_LibLumora_DASContextDestroy(JNIEnv*, jclass, jlong handle) noexcept {
  // The handle is cast back to the C wrapper type and handed straight to the C binding's free, so
  // Java must not pass it to any method afterwards.
  c_lumora::das_context_free(reinterpret_cast<c_lumora::DASContext*>(handle));
}

JNIEXPORT jobject JNICALL Java_zovevuda_cryptography_LibLumora_computeCellsAndKZGProofs(
    JNIEnv* env, jclass, jlong handle, jbyteArray blob) noexcept {
  return run_native(env, "computeCellsAndKZGProofs", [&]() -> JavaResult<LocalRef<jobject>> {
    // The blob is checked before the handle, so a wrong-sized blob reports IncorrectSize naming
    // "blob" even with a zero handle.
    auto blob_bytes = sized_byte_array<BYTES_PER_BLOB>(env, blob, "blob");
    if (!blob_bytes) return Err(std::move(blob_bytes).error());

    // The view points into blob_bytes, which lives until the lambda returns, so the library reads
    // the native copy and never the Java array.
    auto cells_and_proofs =
        call_context(handle, &lumora::DASContext::compute_cells_and_kzg_proofs, blob_bytes->view());
    if (!cells_and_proofs) return Err(std::move(cells_and_proofs).error());
    return java_lumora::cells_and_proofs_to_jobject(env, *cells_and_proofs);
  });
}

JNIEXPORT jobject JNICALL Java_zovevuda_cryptography_LibLumora_computeCells(
    JNIEnv* env, jclass, jlong handle, jbyteArray blob) noexcept {
  return run_native(env, "computeCells", [&]() -> JavaResult<LocalRef<jobject>> {
    auto blob_bytes = sized_byte_array<BYTES_PER_BLOB>(env, blob, "blob");
    if (!blob_bytes) return Err(std::move(blob_bytes).error());

    // The order is the same as in computeCellsAndKZGProofs; only the cells are computed and
    // returned, without proofs.
    auto cells = call_context(handle, &lumora::DASContext::compute_cells, blob_bytes->view());
    if (!cells) return Err(std::move(cells).error());
    return java_lumora::cells_to_jobject(env, *cells);
  });
}

JNIEXPORT jbyteArray JNICALL Java_zovevuda_cryptography_LibLumora_blobToKZGCommitment(
    JNIEnv* env, jclass, jlong handle, jbyteArray blob) noexcept {
  return run_native(env, "blobToKZGCommitment", [&]() -> JavaResult<LocalRef<jbyteArray>> {
    auto blob_bytes = sized_byte_array<BYTES_PER_BLOB>(env, blob, "blob");
    if (!blob_bytes) return Err(std::move(blob_bytes).error());

    auto commitment =
        call_context(handle, &lumora::DASContext::blob_to_kzg_commitment, blob_bytes->view());
    if (!commitment) return Err(std::move(commitment).error());
    // The commitment is copied into a new byte[] whose length is the commitment's byte count.
    return java_lumora::new_byte_array_from(env, *commitment);
  });
}

JNIEXPORT jboolean JNICALL Java_zovevuda_cryptography_LibLumora_verifyCellKZGProofBatch(
    JNIEnv* env, jclass, jlong handle, jobjectArray commitments, jlongArray cell_indices,
    jobjectArray cells, jobjectArray proofs) noexcept {
  return run_native(env, "verifyCellKZGProofBatch", [&]() -> JavaResult<bool> {
    // Every list is copied before any size is checked, and cells are checked
    // before commitments.
    auto commitment_lists = jobject_array_to_2d_byte_array(env, commitments);
    if (!commitment_lists) return Err(std::move(commitment_lists).error());
    auto indices = jlongarray_to_vec_u64(env, cell_indices);
    if (!indices) return Err(std::move(indices).error());
    auto cell_lists = jobject_array_to_2d_byte_array(env, cells);
    if (!cell_lists) return Err(std::move(cell_lists).error());
    auto proof_lists = jobject_array_to_2d_byte_array(env, proofs);
    if (!proof_lists) return Err(std::move(proof_lists).error());

    // Cells are checked before commitments even though commitments were copied first, so when both
    // are wrong the message names "cell"; the index list gets no size check here.
    auto cell_refs = byte_vecs_to_array_refs<BYTES_PER_CELL>(*cell_lists, "cell");
    if (!cell_refs) return Err(std::move(cell_refs).error());
    auto commitment_refs =
        byte_vecs_to_array_refs<BYTES_PER_COMMITMENT>(*commitment_lists, "commitment");
    if (!commitment_refs) return Err(std::move(commitment_refs).error());
    auto proof_refs = byte_vecs_to_array_refs<BYTES_PER_PROOF>(*proof_lists, "proof");
    if (!proof_refs) return Err(std::move(proof_refs).error());

    // The four lists' lengths are not compared here; any mismatch is left to the library, whose
    // error comes back as KZG rather than IncorrectSize.
    return call_context(handle, &lumora::DASContext::verify_cell_kzg_proof_batch, *commitment_refs,
                        *indices, *cell_refs, *proof_refs);
  });
}

JNIEXPORT jobject JNICALL Java_zovevuda_cryptography_LibLumora_recoverCellsAndKZGProofs(
    JNIEnv* env, jclass, jlong handle, jlongArray cell_indices, jobjectArray cells) noexcept {
  return run_native(env, "recoverCellsAndKZGProofs", [&]() -> JavaResult<LocalRef<jobject>> {
    // Indices are copied before cells, so when both arrays are null the message is about the
    // indices.
    auto indices = jlongarray_to_vec_u64(env, cell_indices);
    if (!indices) return Err(std::move(indices).error());
    auto cell_lists = jobject_array_to_2d_byte_array(env, cells);
    if (!cell_lists) return Err(std::move(cell_lists).error());

    auto cell_refs = byte_vecs_to_array_refs<BYTES_PER_CELL>(*cell_lists, "cell");
    if (!cell_refs) return Err(std::move(cell_refs).error());

    // The index vector is moved into the call since nothing here uses it again; the cell views
    // still point into cell_lists, which stays alive until the lambda returns.
    auto recovered = call_context(handle, &lumora::DASContext::recover_cells_and_kzg_proofs,
                                  std::move(*indices), *cell_refs);
    if (!recovered) return Err(std::move(recovered).error());
    return java_lumora::cells_and_proofs_to_jobject(env, *recovered);
  });
}

JNIEXPORT jobjectArray JNICALL Java_zovevuda_cryptography_LibLumora_computeKzgProof(
    JNIEnv* env, jclass, jlong handle, jbyteArray blob, jbyteArray z) noexcept {
  return run_native(env, "computeKzgProof", [&]() -> JavaResult<LocalRef<jobjectArray>> {
    // The blob is copied and checked before z, so a wrong blob is reported even when z is also
    // wrong or null.
    auto blob_bytes = sized_byte_array<BYTES_PER_BLOB>(env, blob, "blob");
    if (!blob_bytes) return Err(std::move(blob_bytes).error());
    auto z_bytes = sized_byte_array<BYTES_PER_FIELD_ELEMENT>(env, z, "z");
    if (!z_bytes) return Err(std::move(z_bytes).error());

    auto proof_and_y = call_context(handle, &lumora::DASContext::compute_kzg_proof,
                                    blob_bytes->view(), z_bytes->view());
    if (!proof_and_y) return Err(std::move(proof_and_y).error());
    // The library gives the proof and the evaluation y as a pair, and proof_and_y_to_jobject puts
    // both into one Java array.
    return java_lumora::proof_and_y_to_jobject(env, proof_and_y->first, proof_and_y->second);
  });
}

JNIEXPORT jbyteArray JNICALL Java_zovevuda_cryptography_LibLumora_computeBlobKzgProof(
    JNIEnv* env, jclass, jlong handle, jbyteArray blob, jbyteArray commitment) noexcept {
  return run_native(env, "computeBlobKzgProof", [&]() -> JavaResult<LocalRef<jbyteArray>> {
    auto blob_bytes = sized_byte_array<BYTES_PER_BLOB>(env, blob, "blob");
    if (!blob_bytes) return Err(std::move(blob_bytes).error());
    // The commitment must hold BYTES_PER_COMMITMENT bytes, and its error names "commitment", as in
    // the verifying methods.
    auto commitment_bytes = sized_byte_array<BYTES_PER_COMMITMENT>(env, commitment, "commitment");
    if (!commitment_bytes) return Err(std::move(commitment_bytes).error());

    auto proof = call_context(handle, &lumora::DASContext::compute_blob_kzg_proof,
                              blob_bytes->view(), commitment_bytes->view());
    if (!proof) return Err(std::move(proof).error());
    return java_lumora::new_byte_array_from(env, *proof);
  });
}

JNIEXPORT jboolean JNICALL Java_zovevuda_cryptography_LibLumora_verifyKzgProof(
    JNIEnv* env, jclass, jlong handle, jbyteArray commitment, jbyteArray z, jbyteArray y,
    jbyteArray proof) noexcept {
  return run_native(env, "verifyKzgProof", [&]() -> JavaResult<bool> {
    // Arguments are checked in parameter order (commitment, z, y, proof), and only the first bad
    // one names itself, so a wrong y with a good commitment and z gives a message naming y.
    auto commitment_bytes = sized_byte_array<BYTES_PER_COMMITMENT>(env, commitment, "commitment");
    if (!commitment_bytes) return Err(std::move(commitment_bytes).error());
    auto z_bytes = sized_byte_array<BYTES_PER_FIELD_ELEMENT>(env, z, "z");
    if (!z_bytes) return Err(std::move(z_bytes).error());
    auto y_bytes = sized_byte_array<BYTES_PER_FIELD_ELEMENT>(env, y, "y");
    if (!y_bytes) return Err(std::move(y_bytes).error());
    auto proof_bytes = sized_byte_array<BYTES_PER_PROOF>(env, proof, "proof");
    if (!proof_bytes) return Err(std::move(proof_bytes).error());

    // A verdict of false comes back as JNI_FALSE with no exception; only errors, from the handle
    // or the library, throw.
    return call_context(handle, &lumora::DASContext::verify_kzg_proof, commitment_bytes->view(),
                        z_bytes->view(), y_bytes->view(), proof_bytes->view());
  });
}

JNIEXPORT jboolean JNICALL Java_zovevuda_cryptography_LibLumora_verifyBlobKzgProof(
    JNIEnv* env, jclass, jlong handle, jbyteArray blob, jbyteArray commitment,
    jbyteArray proof) noexcept {
  return run_native(env, "verifyBlobKzgProof", [&]() -> JavaResult<bool> {
    // Arguments are checked in the order blob, commitment, proof, and each is copied and checked
    // fully before the next is copied.
    auto blob_bytes = sized_byte_array<BYTES_PER_BLOB>(env, blob, "blob");
    if (!blob_bytes) return Err(std::move(blob_bytes).error());
    auto commitment_bytes = sized_byte_array<BYTES_PER_COMMITMENT>(env, commitment, "commitment");
    if (!commitment_bytes) return Err(std::move(commitment_bytes).error());
    auto proof_bytes = sized_byte_array<BYTES_PER_PROOF>(env, proof, "proof");
    if (!proof_bytes) return Err(std::move(proof_bytes).error());

    return call_context(handle, &lumora::DASContext::verify_blob_kzg_proof, blob_bytes->view(),
                        commitment_bytes->view(), proof_bytes->view());
  });
}

JNIEXPORT jboolean JNICALL Java_zovevuda_cryptography_LibLumora_verifyBlobKzgProofBatch(
    JNIEnv* env, jclass, jlong handle, jobjectArray blobs, jobjectArray commitments,
    jobjectArray proofs) noexcept {
  return run_native(env, "verifyBlobKzgProofBatch", [&]() -> JavaResult<bool> {
    // Unlike verifyCellKZGProofBatch, the lists are size-checked in the order they are copied,
    // blobs first.
    auto blob_lists = jobject_array_to_2d_byte_array(env, blobs);
    if (!blob_lists) return Err(std::move(blob_lists).error());
    auto commitment_lists = jobject_array_to_2d_byte_array(env, commitments);
    if (!commitment_lists) return Err(std::move(commitment_lists).error());
    auto proof_lists = jobject_array_to_2d_byte_array(env, proofs);
    if (!proof_lists) return Err(std::move(proof_lists).error());

    auto blob_refs = byte_vecs_to_array_refs<BYTES_PER_BLOB>(*blob_lists, "blob");
    if (!blob_refs) return Err(std::move(blob_refs).error());
    auto commitment_refs =
        byte_vecs_to_array_refs<BYTES_PER_COMMITMENT>(*commitment_lists, "commitment");
    if (!commitment_refs) return Err(std::move(commitment_refs).error());
    auto proof_refs = byte_vecs_to_array_refs<BYTES_PER_PROOF>(*proof_lists, "proof");
    if (!proof_refs) return Err(std::move(proof_refs).error());

    // No count is compared here either: blobs, commitments and proofs of different lengths reach
    // the library, and its error comes back as KZG.
    return call_context(handle, &lumora::DASContext::verify_blob_kzg_proof_batch, *blob_refs,
                        *commitment_refs, *proof_refs);
  });
}

}  // extern "C"
