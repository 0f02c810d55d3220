#pragma once

// Guarded calls through the calling thread's JNIEnv. Every call first checks
// the environment, its function table and the table entry, so a broken
// environment becomes an error value instead of a jump through null.

#include <jni.h>

#include <string_view>
#include <type_traits>
#include <utility>

#include "bindings/java/src/errors.hpp"
#include "common/result.hpp"

namespace java_lumora {

template <class T>
using JavaResult = lumora::Result<T, errors::Error>;

inline errors::Error jni_error(errors::JavaInterfaceError error) {
  return errors::error::JNI{error};
}

template <auto Function, class... Args>
using JNIReturn = decltype((std::declval<const JNINativeInterface_&>().*Function)(
    std::declval<JNIEnv*>(), std::declval<Args>()...));

template <auto Function, class... Args>
JavaResult<JNIReturn<Function, Args...>> guarded_call(JNIEnv* env, std::string_view name,
                                                      Args... args) {
  namespace je = errors::java_interface_error;
  if (env == nullptr) return lumora::Err(jni_error(je::NullDeref{"JNIEnv"}));
  if (env->functions == nullptr) return lumora::Err(jni_error(je::NullDeref{"*JNIEnv"}));
  const auto function = env->functions->*Function;
  if (function == nullptr) return lumora::Err(jni_error(je::JNIEnvMethodNotFound{name}));
  if constexpr (std::is_void_v<JNIReturn<Function, Args...>>) {
    function(env, args...);
    return {};
  } else {
    return function(env, args...);
  }
}

// JAVA_LUMORA_CALL(env, GetArrayLength, array): the guarded call, named once.
#define JAVA_LUMORA_CALL(env, function, ...)                   \
  ::java_lumora::guarded_call<&JNINativeInterface_::function>( \
      env, #function __VA_OPT__(, ) __VA_ARGS__)

// JavaException when the last call left a Java exception pending.
inline JavaResult<void> check_exception(JNIEnv* env) {
  auto pending = JAVA_LUMORA_CALL(env, ExceptionCheck);
  if (!pending) return lumora::Err(std::move(pending).error());
  if (*pending) return lumora::Err(jni_error(errors::java_interface_error::JavaException{}));
  return {};
}

// A local reference released when it goes out of scope, so that building a
// result of 256 arrays never holds more than a handful of references at once.
template <class T>
class LocalRef {
 public:
  LocalRef(JNIEnv* env, T ref) noexcept : env_(env), ref_(ref) {}
  LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.release()) {}
  LocalRef& operator=(LocalRef&&) = delete;
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  ~LocalRef() {
    // DeleteLocalRef is allowed with an exception pending; a failed release
    // only leaves the reference to the virtual machine.
    if (ref_ != nullptr) (void)JAVA_LUMORA_CALL(env_, DeleteLocalRef, ref_);
  }

  T get() const noexcept { return ref_; }
  // Hands the reference to the caller (a result returned to Java).
  T release() noexcept { return std::exchange(ref_, nullptr); }

 private:
  JNIEnv* env_;
  T ref_;
};

}  // namespace java_lumora
