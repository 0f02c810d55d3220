/*
 * Moves data between Java arrays and the library's byte lists, builds the Java result objects, and
 * turns any error into one IllegalArgumentException. Every interface call is guarded and followed
 * by a pending-exception check, and every new local reference is held in a LocalRef so it is
 * released on each early return. Inputs come in through byte_array_to_vec, jlongarray_to_vec_u64
 * and jobject_array_to_2d_byte_array. Results go out through the three *_to_jobject builders,
 * which share byte_arrays_from and construct. Failures travel as error values until throw_on_error
 * renders them with reason_text and throws.
 */
#include "bindings/java/src/lib.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "bindings/java/src/modified_utf8.hpp"
#include "common/stop.hpp"

namespace java_lumora {

namespace {

namespace je = errors::java_interface_error;
using lumora::Err;

// Only a few interface functions may be called while an exception is
// pending, so every call that can raise one is followed by a check, even
// where the arguments rule the exception out (an in-range region copy).

JavaResult<LocalRef<jclass>> find_class(JNIEnv* env, const char* name) {
  auto found = JAVA_LUMORA_CALL(env, FindClass, name);
  if (!found) return Err(std::move(found).error());
  // The reference is wrapped before the exception check, so it is deleted on every early return.
  LocalRef<jclass> cls(env, *found);
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  // FindClass gives null when it raises, which the check above already caught; this test catches a
  // null with no exception pending.
  if (cls.get() == nullptr) return Err(jni_error(je::NullPtr{"FindClass result"}));
  return cls;
}

JavaResult<jsize> array_length(JNIEnv* env, jarray array) {
  auto length = JAVA_LUMORA_CALL(env, GetArrayLength, array);
  if (!length) return Err(std::move(length).error());
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  return *length;
}

JavaResult<ByteList> copy_byte_array(JNIEnv* env, jbyteArray array) {
  auto length = array_length(env, array);
  if (!length) return Err(std::move(length).error());
  // An array length is never negative, so the cast is exact. An empty array gives an empty list
  // and a zero-length copy.
  ByteList bytes(static_cast<size_t>(*length));
  // The copy covers the whole array from index 0, a range taken from the same array's length.
  auto copied = JAVA_LUMORA_CALL(env, GetByteArrayRegion, array, jsize{0}, *length,
                                 reinterpret_cast<jbyte*>(bytes.data()));
  if (!copied) return Err(std::move(copied).error());
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  return bytes;
}

JavaResult<LocalRef<jobjectArray>> new_array_of_byte_arrays(JNIEnv* env, jsize length,
                                                            jclass element_class) {
  // NewObjectArray needs an initial element for every slot. An empty byte[] fills them until
  // store_element replaces each one, and its own reference is released on return.
  auto empty = new_byte_array_from(env, {});
  if (!empty) return Err(std::move(empty).error());
  auto made = JAVA_LUMORA_CALL(env, NewObjectArray, length, element_class, empty->get());
  if (!made) return Err(std::move(made).error());
  LocalRef<jobjectArray> array(env, *made);
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  if (array.get() == nullptr) return Err(jni_error(je::NullPtr{"NewObjectArray result"}));
  return array;
}

JavaResult<void> store_element(JNIEnv* env, jobjectArray array, jsize index, jobject value) {
  // A null array is rejected here, before it reaches the interface call.
  if (array == nullptr) {
    return Err(jni_error(je::NullPtr{"set_object_array_element array argument"}));
  }
  auto stored = JAVA_LUMORA_CALL(env, SetObjectArrayElement, array, index, value);
  if (!stored) return Err(std::move(stored).error());
  // The result of the exception check is the result of the store.
  return check_exception(env);
}

// A byte[][] holding a new copy of each item, in order.
template <class Items>
JavaResult<LocalRef<jobjectArray>> byte_arrays_from(JNIEnv* env, jclass element_class,
                                                    const Items& items) {
  // Slots start as the shared empty array, so a failure partway leaves a partly filled array that
  // is released on return.
  auto array = new_array_of_byte_arrays(env, static_cast<jsize>(items.size()), element_class);
  if (!array) return Err(std::move(array).error());
  for (size_t i = 0; i < items.size(); ++i) {
    // Each element's reference ends with its iteration; the outer array keeps the element
    // reachable.
    auto element = new_byte_array_from(env, items[i]);
    if (!element) return Err(std::move(element).error());
    auto stored = store_element(env, array->get(), static_cast<jsize>(i), element->get());
    if (!stored) return Err(std::move(stored).error());
  }
  return array;
}

JavaResult<LocalRef<jobject>> construct(JNIEnv* env, jclass cls, std::string_view signature,
                                        const jvalue* arguments) {
  // The signature literals passed in are NUL-terminated.
  auto method = JAVA_LUMORA_CALL(env, GetMethodID, cls, "<init>", signature.data());
  if (!method) return Err(std::move(method).error());
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  // GetMethodID raises when the method is missing, which the check above caught; the null test
  // covers a null ID with no exception pending.
  if (*method == nullptr) return Err(jni_error(je::MethodNotFound{"<init>", signature}));
  auto made = JAVA_LUMORA_CALL(env, NewObjectA, cls, *method, arguments);
  if (!made) return Err(std::move(made).error());
  // A constructor that threw leaves an exception pending. check_exception turns it into
  // JavaException, and throw_on_error later leaves that exception for the caller.
  LocalRef<jobject> object(env, *made);
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  if (object.get() == nullptr) return Err(jni_error(je::NullPtr{"NewObjectA result"}));
  return object;
}

// Cells own their buffers; this views them as the 2048-byte items they are.
std::vector<std::span<const uint8_t>> cell_views(const lumora_serialization::Cells& cells) {
  std::vector<std::span<const uint8_t>> views;
  // These are views, not copies: they point into cells and stay valid only while cells does.
  views.reserve(cells.size());
  for (const auto& cell : cells) {
    // Fixed text: callers match it exactly.
    LUMORA_EXPECT(cell != nullptr, "infallible: every encoded cell owns its buffer");
    views.emplace_back(*cell);
  }
  return views;
}

// Every failure on the throw path is a failed interface call, so the reason
// text is that call's debug text.
[[noreturn]] void stop_throw_failed(const errors::Error& error) {
  // Fixed text: callers match it exactly.
  lumora::stop("Failed to throw exception: " + reason_text(error));
}

}  // namespace

JavaResult<ByteList> byte_array_to_vec(JNIEnv* env, jbyteArray array) {
  // The label names the conversion the null came from; no interface call is made for it.
  if (array == nullptr) return Err(jni_error(je::NullPtr{"convert_byte_array array argument"}));
  return copy_byte_array(env, array);
}

JavaResult<std::vector<uint64_t>> jlongarray_to_vec_u64(JNIEnv* env, jlongArray array) {
  // jlong and uint64_t must have the same size for the region copy to fill the vector exactly.
  static_assert(sizeof(jlong) == sizeof(uint64_t));
  if (array == nullptr) return Err(jni_error(je::NullPtr{"get_array_length array argument"}));
  auto length = array_length(env, array);
  if (!length) return Err(std::move(length).error());
  std::vector<uint64_t> values(static_cast<size_t>(*length));
  // Signed and unsigned forms of one integer type may alias: the bits of
  // every long arrive unchanged.
  auto copied = JAVA_LUMORA_CALL(env, GetLongArrayRegion, array, jsize{0}, *length,
                                 reinterpret_cast<jlong*>(values.data()));
  if (!copied) return Err(std::move(copied).error());
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  return values;
}

JavaResult<std::vector<ByteList>> jobject_array_to_2d_byte_array(JNIEnv* env, jobjectArray array) {
  if (array == nullptr) return Err(jni_error(je::NullPtr{"get_array_length array argument"}));
  auto length = array_length(env, array);
  if (!length) return Err(std::move(length).error());
  std::vector<ByteList> lists;
  // Elements are handled one at a time: fetch, wrap, check, copy. Each element reference is
  // released before the next fetch.
  lists.reserve(static_cast<size_t>(*length));
  for (jsize i = 0; i < *length; ++i) {
    auto fetched = JAVA_LUMORA_CALL(env, GetObjectArrayElement, array, i);
    if (!fetched) return Err(std::move(fetched).error());
    LocalRef<jobject> element(env, *fetched);
    if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
    // A null element fails the whole call, and the lists already copied are dropped.
    if (element.get() == nullptr) {
      return Err(jni_error(je::NullPtr{"get_array_length array argument"}));
    }
    auto bytes = copy_byte_array(env, static_cast<jbyteArray>(element.get()));
    if (!bytes) return Err(std::move(bytes).error());
    lists.push_back(std::move(*bytes));
  }
  return lists;
}

JavaResult<LocalRef<jbyteArray>> new_byte_array_from(JNIEnv* env, std::span<const uint8_t> bytes) {
  // For example, a 48-byte proof gives a new byte[48] filled by one region copy.
  const auto length = static_cast<jsize>(bytes.size());
  auto made = JAVA_LUMORA_CALL(env, NewByteArray, length);
  if (!made) return Err(std::move(made).error());
  LocalRef<jbyteArray> array(env, *made);
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  if (array.get() == nullptr) return Err(jni_error(je::NullPtr{"NewByteArray result"}));
  // An empty span makes an empty array and skips the copy, whose source pointer may be null.
  if (length == 0) return array;
  auto filled = JAVA_LUMORA_CALL(env, SetByteArrayRegion, array.get(), jsize{0}, length,
                                 reinterpret_cast<const jbyte*>(bytes.data()));
  if (!filled) return Err(std::move(filled).error());
  if (auto checked = check_exception(env); !checked) return Err(std::move(checked).error());
  return array;
}

JavaResult<LocalRef<jobject>> cells_and_proofs_to_jobject(
    JNIEnv* env, const lumora_serialization::CellsAndProofs& cells_and_proofs) {
  // All classes are looked up on each call, and their references are released on return.
  auto result_class = find_class(env, "zovevuda/cryptography/CellsAndProofs");
  if (!result_class) return Err(std::move(result_class).error());
  auto cell_class = find_class(env, "[B");
  if (!cell_class) return Err(std::move(cell_class).error());
  auto proof_class = find_class(env, "[B");
  if (!proof_class) return Err(std::move(proof_class).error());

  // Cells go through views of their buffers, while proofs are passed as they are.
  auto cells = byte_arrays_from(env, cell_class->get(), cell_views(cells_and_proofs.cells));
  if (!cells) return Err(std::move(cells).error());
  auto proofs = byte_arrays_from(env, proof_class->get(), cells_and_proofs.proofs);
  if (!proofs) return Err(std::move(proofs).error());

  jvalue arguments[2];
  arguments[0].l = cells->get();
  arguments[1].l = proofs->get();
  // The signature ([[B[[B)V is a constructor taking two byte[][], cells first and then proofs,
  // matching the order of the arguments.
  return construct(env, result_class->get(), "([[B[[B)V", arguments);
}

JavaResult<LocalRef<jobject>> cells_to_jobject(JNIEnv* env,
                                               const lumora_serialization::Cells& cells) {
  auto result_class = find_class(env, "zovevuda/cryptography/Cells");
  if (!result_class) return Err(std::move(result_class).error());
  auto cell_class = find_class(env, "[B");
  if (!cell_class) return Err(std::move(cell_class).error());

  auto cell_arrays = byte_arrays_from(env, cell_class->get(), cell_views(cells));
  if (!cell_arrays) return Err(std::move(cell_arrays).error());

  jvalue arguments[1];
  arguments[0].l = cell_arrays->get();
  // This works like the two-array case, with one byte[][] argument.
  return construct(env, result_class->get(), "([[B)V", arguments);
}

JavaResult<LocalRef<jobjectArray>> proof_and_y_to_jobject(
    JNIEnv* env, const lumora_serialization::KZGProof& proof,
    const lumora_serialization::SerializedScalar& y) {
  auto element_class = find_class(env, "[B");
  if (!element_class) return Err(std::move(element_class).error());
  // The array has two slots, proof at index 0 and y at index 1. The caller gets the array's
  // reference, and the elements are reachable through it.
  auto array = new_array_of_byte_arrays(env, 2, element_class->get());
  if (!array) return Err(std::move(array).error());
  auto proof_array = new_byte_array_from(env, proof);
  if (!proof_array) return Err(std::move(proof_array).error());
  auto y_array = new_byte_array_from(env, y);
  if (!y_array) return Err(std::move(y_array).error());
  if (auto stored = store_element(env, array->get(), 0, proof_array->get()); !stored) {
    return Err(std::move(stored).error());
  }
  if (auto stored = store_element(env, array->get(), 1, y_array->get()); !stored) {
    return Err(std::move(stored).error());
  }
  return array;
}

// IncorrectSize gets its own wording, while JNI and KZG show the debug text of their payload. For
// example, name "blob", expected 131072, got 10 gives "blob is not the correct size. expected:
// 131072\ngot: 10".
std::string reason_text(const errors::Error& error) {
  return std::visit(
      [](const auto& variant) -> std::string {
        using Variant = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<Variant, errors::error::IncorrectSize>) {
          return std::string(variant.name) +
                 " is not the correct size. expected: " + std::to_string(variant.expected) +
                 "\ngot: " + std::to_string(variant.got);
        } else {
          return lumora::debug_string(variant.payload);
        }
      },
      error);
}

void throw_on_error(JNIEnv* env, errors::Error error, std::string_view method_name) {
  // An exception already pending came from the virtual machine or the host's
  // own classes (out of memory, a missing result class or constructor, a
  // constructor that threw). It reaches the caller unchanged: throwing over it
  // is not allowed, and it says more than any reason this layer could give.
  auto pending = JAVA_LUMORA_CALL(env, ExceptionCheck);
  // If even the check fails, stop_throw_failed ends the call with the failed call's text and never
  // returns.
  if (!pending) stop_throw_failed(pending.error());
  if (*pending) return;

  // For example, method "X" gives "function X has thrown an exception, with reason: " followed by
  // the reason text.
  std::string message = "function ";
  message += method_name;
  message += " has thrown an exception, with reason: ";
  message += reason_text(error);

  auto exception_class = find_class(env, "java/lang/IllegalArgumentException");
  if (!exception_class) stop_throw_failed(exception_class.error());
  // ThrowNew reads its message as modified UTF-8, so the text is converted first; plain UTF-8
  // differs from it for NUL and for characters outside the basic plane.
  const std::string modified_utf8 = to_modified_utf8(message);
  auto code = JAVA_LUMORA_CALL(env, ThrowNew, exception_class->get(), modified_utf8.c_str());
  if (!code) stop_throw_failed(code.error());
  // ThrowNew returns 0 on success; any other code is kept in ThrowFailed.
  if (*code != 0) stop_throw_failed(jni_error(je::ThrowFailed{*code}));
}

}  // namespace java_lumora
