#pragma once

// The frame shared by the Java native methods: copies of Java arrays into
// native lists, size checks, builders of the Java result objects, and the one
// exception every failure becomes.
//
// Nothing is cached between calls: classes and constructors are looked up on
// every call through the caller's JNIEnv. Java arrays are only ever copied
// with the region functions, never pinned, so the Java heap stays free while
// the library computes.

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/java/src/errors.hpp"
#include "bindings/java/src/jni_call.hpp"
#include "serialization/serialization.hpp"

namespace java_lumora {

using ByteList = std::vector<uint8_t>;

// Copies of Java arrays. A null array, or a null element of a byte[][], fails
// with NullPtr; long values keep their bits (-1 becomes 2^64 - 1).
JavaResult<ByteList> byte_array_to_vec(JNIEnv* env, jbyteArray array);
JavaResult<std::vector<uint64_t>> jlongarray_to_vec_u64(JNIEnv* env, jlongArray array);
JavaResult<std::vector<ByteList>> jobject_array_to_2d_byte_array(JNIEnv* env, jobjectArray array);

// A view of exactly N bytes, or IncorrectSize naming the argument.
template <size_t N>
JavaResult<std::span<const uint8_t, N>> slice_to_array_ref(const ByteList& bytes,
                                                           std::string_view name) {
  if (bytes.size() != N) return lumora::Err(errors::error::IncorrectSize{name, N, bytes.size()});
  return std::span<const uint8_t, N>(bytes.data(), N);
}

// A copy of a Java byte[] that holds exactly N bytes.
template <size_t N>
class SizedBytes {
 public:
  explicit SizedBytes(ByteList bytes) noexcept : bytes_(std::move(bytes)) {}
  std::span<const uint8_t, N> view() const noexcept {
    return std::span<const uint8_t, N>(bytes_.data(), N);
  }

 private:
  ByteList bytes_;
};

// byte_array_to_vec, then the size check of slice_to_array_ref.
template <size_t N>
JavaResult<SizedBytes<N>> sized_byte_array(JNIEnv* env, jbyteArray array, std::string_view name) {
  auto bytes = byte_array_to_vec(env, array);
  if (!bytes) return lumora::Err(std::move(bytes).error());
  if (auto view = slice_to_array_ref<N>(*bytes, name); !view) {
    return lumora::Err(std::move(view).error());
  }
  return SizedBytes<N>(std::move(*bytes));
}

// Views of every element in order; the first element of another length
// decides the error.
template <size_t N>
JavaResult<std::vector<std::span<const uint8_t, N>>> byte_vecs_to_array_refs(
    const std::vector<ByteList>& lists, std::string_view name) {
  std::vector<std::span<const uint8_t, N>> views;
  views.reserve(lists.size());
  for (const ByteList& bytes : lists) {
    auto view = slice_to_array_ref<N>(bytes, name);
    if (!view) return lumora::Err(std::move(view).error());
    views.push_back(*view);
  }
  return views;
}

// Builders of Java results; each cell and proof is copied once into its own
// new byte[].
JavaResult<LocalRef<jbyteArray>> new_byte_array_from(JNIEnv* env, std::span<const uint8_t> bytes);
JavaResult<LocalRef<jobject>> cells_and_proofs_to_jobject(
    JNIEnv* env, const lumora_serialization::CellsAndProofs& cells_and_proofs);
JavaResult<LocalRef<jobject>> cells_to_jobject(JNIEnv* env,
                                               const lumora_serialization::Cells& cells);
JavaResult<LocalRef<jobjectArray>> proof_and_y_to_jobject(
    JNIEnv* env, const lumora_serialization::KZGProof& proof,
    const lumora_serialization::SerializedScalar& y);

// The reason text of an exception message: the size text for IncorrectSize,
// the debug text otherwise.
std::string reason_text(const errors::Error& error);

// Leaves a java.lang.IllegalArgumentException pending:
//   "function <method> has thrown an exception, with reason: <reason>".
// If a Java exception is already pending (the virtual machine ran out of
// memory, a result class or its constructor is missing, or the constructor
// threw), that exception is left to reach the caller unchanged. A throw that
// fails otherwise stops the process. Building the message allocates; a
// failure throws std::bad_alloc to the native method's guard.
void throw_on_error(JNIEnv* env, errors::Error error, std::string_view method_name);

}  // namespace java_lumora
