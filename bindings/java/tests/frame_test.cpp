// The frame against a fake JNIEnv: broken environments, null results without
// an exception, and the throw path, none of which a healthy virtual machine
// can be made to produce on demand.

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

#include "bindings/java/src/lib.hpp"
#include "bindings/java/src/modified_utf8.hpp"
#include "testing/failing_new.hpp"

// A native method of the shipped library, called on the fake environment.
extern "C" JNIEXPORT jobject JNICALL Java_zovevuda_cryptography_LibLumora_computeCells(
    JNIEnv* env, jclass cls, jlong handle, jbyteArray blob) noexcept;

namespace java_lumora {
namespace {

// What the fake virtual machine does and what it saw.
struct FakeVm {
  // The fake sets this whenever it raises, and ExceptionCheck reads it back, so the frame sees a
  // pending exception the way it would in a real call.
  bool pending = false;
  bool find_class_raises = false;
  jclass find_class_result = nullptr;
  jbyteArray new_byte_array_result = nullptr;
  bool new_byte_array_raises = false;
  jmethodID method_result = nullptr;
  // ThrowNew returns this code; zero leaves an exception pending, and anything else is a failed
  // throw.
  jint throw_code = 0;
  int throw_calls = 0;
  std::string thrown_message;
  // This holds each reference given to DeleteLocalRef, in order, so a test can check what the
  // frame released.
  std::vector<jobject> deleted;
};

// This is global because the table entries are captureless lambdas, which convert to plain
// function pointers and cannot hold state of their own.
FakeVm vm;

// Distinct non-null handles the fake hands out; never dereferenced.
template <class T>
T handle(uintptr_t value) {
  return reinterpret_cast<T>(value);
}

// Only the entries the frame calls are filled and the rest stay null, so a test can null one more
// to make the frame meet a missing method.
JNINativeInterface_ full_table() {
  JNINativeInterface_ table{};
  table.ExceptionCheck = [](JNIEnv*) -> jboolean { return vm.pending ? JNI_TRUE : JNI_FALSE; };
  table.FindClass = [](JNIEnv*, const char*) -> jclass {
    if (vm.find_class_raises) vm.pending = true;
    return vm.find_class_raises ? nullptr : vm.find_class_result;
  };
  table.ThrowNew = [](JNIEnv*, jclass, const char* message) -> jint {
    vm.throw_calls += 1;
    vm.thrown_message = message;
    if (vm.throw_code == 0) vm.pending = true;
    return vm.throw_code;
  };
  table.DeleteLocalRef = [](JNIEnv*, jobject ref) { vm.deleted.push_back(ref); };
  // Every array is 3 long and its copy reads 1, 2, 3, whatever array is asked for.
  table.GetArrayLength = [](JNIEnv*, jarray) -> jsize { return 3; };
  table.GetByteArrayRegion = [](JNIEnv*, jbyteArray, jsize, jsize length, jbyte* out) {
    for (jsize i = 0; i < length; ++i) out[i] = static_cast<jbyte>(i + 1);
  };
  table.NewByteArray = [](JNIEnv*, jsize) -> jbyteArray {
    if (vm.new_byte_array_raises) vm.pending = true;
    return vm.new_byte_array_raises ? nullptr : vm.new_byte_array_result;
  };
  table.SetByteArrayRegion = [](JNIEnv*, jbyteArray, jsize, jsize, const jbyte*) {};
  table.NewObjectArray = [](JNIEnv*, jsize, jclass, jobject) -> jobjectArray {
    return handle<jobjectArray>(0x300);
  };
  table.SetObjectArrayElement = [](JNIEnv*, jobjectArray, jsize, jobject) {};
  table.GetMethodID = [](JNIEnv*, jclass, const char*, const char*) -> jmethodID {
    return vm.method_result;
  };
  return table;
}

class FrameTest : public ::testing::Test {
 protected:
  // vm is global, so each test starts from a fresh one; the default handles are distinct and
  // nonzero, so null checks pass until a test clears one.
  void SetUp() override {
    vm = FakeVm{};
    vm.find_class_result = handle<jclass>(0x100);
    vm.new_byte_array_result = handle<jbyteArray>(0x200);
    vm.method_result = handle<jmethodID>(0x400);
    table_ = full_table();
    // env_ points at the fixture's own copy of the table, so a test can null one entry and restore
    // it with full_table().
    env_.functions = &table_;
  }

  JNINativeInterface_ table_{};
  JNIEnv env_{};
};

std::string reason_of(const errors::Error& error) { return reason_text(error); }

TEST_F(FrameTest, EveryCallChecksTheEnvironmentFirst) {
  const jbyteArray array = handle<jbyteArray>(0x500);
  // A null env, an env with no table, and a table without GetArrayLength each fail before any
  // array is read, and each gives its own reason.
  EXPECT_EQ(reason_of(byte_array_to_vec(nullptr, array).error()), "NullDeref(\"JNIEnv\")");

  JNIEnv no_table{};
  EXPECT_EQ(reason_of(byte_array_to_vec(&no_table, array).error()), "NullDeref(\"*JNIEnv\")");

  table_.GetArrayLength = nullptr;
  EXPECT_EQ(reason_of(byte_array_to_vec(&env_, array).error()),
            "JNIEnvMethodNotFound(\"GetArrayLength\")");

  table_ = full_table();
  auto copied = byte_array_to_vec(&env_, array);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(*copied, (ByteList{1, 2, 3}));
}

TEST_F(FrameTest, NullResultsWithoutAnExceptionNameTheCall) {
  // NewByteArray returning null with nothing pending gives NullPtr naming the call; the same null
  // with an exception pending gives JavaException.
  vm.new_byte_array_result = nullptr;
  EXPECT_EQ(reason_of(new_byte_array_from(&env_, {}).error()), "NullPtr(\"NewByteArray result\")");

  vm = FakeVm{};
  vm.new_byte_array_raises = true;
  EXPECT_EQ(reason_of(new_byte_array_from(&env_, {}).error()), "JavaException");

  // The reset leaves FindClass returning null, so the cell builder stops at the class lookup;
  // every cell gets a zeroed buffer first so that only that step can fail.
  vm = FakeVm{};
  lumora_serialization::Cells cells;
  for (auto& cell : cells) cell = std::make_unique<std::array<uint8_t, 2048>>();
  EXPECT_EQ(reason_of(cells_to_jobject(&env_, cells).error()), "NullPtr(\"FindClass result\")");

  vm.find_class_result = handle<jclass>(0x100);
  vm.new_byte_array_result = handle<jbyteArray>(0x200);
  // With the class found, a null GetMethodID result reports the constructor name and the byte[][]
  // signature the builder asked for.
  vm.method_result = nullptr;
  EXPECT_EQ(reason_of(cells_to_jobject(&env_, cells).error()),
            "MethodNotFound { name: \"<init>\", sig: \"([[B)V\" }");
}

TEST_F(FrameTest, ThrowRaisesOneIllegalArgumentExceptionAndReleasesItsClass) {
  // IncorrectSize supplies the size text of the message, and the exception class is the only local
  // reference deleted.
  throw_on_error(&env_, errors::error::IncorrectSize{"blob", 131072, 100}, "computeCells");
  EXPECT_EQ(vm.throw_calls, 1);
  EXPECT_EQ(vm.thrown_message,
            "function computeCells has thrown an exception, with reason: "
            "blob is not the correct size. expected: 131072\ngot: 100");
  EXPECT_EQ(vm.deleted, std::vector<jobject>{vm.find_class_result});
}

TEST_F(FrameTest, APendingExceptionIsLeftToTheCaller) {
  vm.new_byte_array_raises = true;
  auto failed = new_byte_array_from(&env_, {});
  ASSERT_FALSE(failed.has_value());
  // With an exception already pending, throw_on_error does not call ThrowNew at all, and the
  // fake's exception stays.
  throw_on_error(&env_, std::move(failed).error(), "computeKzgProof");
  EXPECT_EQ(vm.throw_calls, 0);
  EXPECT_TRUE(vm.pending);
}

using FrameDeathTest = FrameTest;

TEST_F(FrameDeathTest, AThrowThatFailsStopsTheProcess) {
  const errors::Error error = errors::error::JNI{errors::java_interface_error::NullPtr{"x"}};

  // Each case breaks one step of the throw, and the process must die with that step's reason after
  // the fixed prefix.
  vm.throw_code = -1;
  EXPECT_DEATH(throw_on_error(&env_, error, "computeCells"),
               "Failed to throw exception: ThrowFailed\\(-1\\)");

  vm.throw_code = 0;
  vm.find_class_result = nullptr;
  EXPECT_DEATH(throw_on_error(&env_, error, "computeCells"),
               "Failed to throw exception: NullPtr\\(\"FindClass result\"\\)");

  // FindClass raising during the throw itself is fatal, unlike an exception that is already
  // pending when throw_on_error starts.
  vm.find_class_raises = true;
  EXPECT_DEATH(throw_on_error(&env_, error, "computeCells"),
               "Failed to throw exception: JavaException");

  vm.find_class_raises = false;
  vm.find_class_result = handle<jclass>(0x100);
  table_.ThrowNew = nullptr;
  EXPECT_DEATH(throw_on_error(&env_, error, "computeCells"),
               "Failed to throw exception: JNIEnvMethodNotFound\\(\"ThrowNew\"\\)");
}

// The guard of the C exports serves the native methods too. The fake's array
// is 3 bytes: its copy is the method's first request, and the size error's
// exception message its first of 64 bytes or more.
TEST_F(FrameDeathTest, AFailedAllocationInANativeMethodStops) {
  // Both sizes must end with the guard's message alone, as the anchored pattern demands; the zero
  // handle is never reached because each failure comes earlier.
  for (const size_t bytes : {size_t{1}, size_t{64}}) {
    SCOPED_TRACE(bytes);
    EXPECT_DEATH(
        {
          lumora_testing::fail_next_allocation_of(bytes);
          Java_zovevuda_cryptography_LibLumora_computeCells(&env_, nullptr, 0,
                                                            handle<jbyteArray>(0x500));
        },
        "^memory allocation failed\n$");
  }
}

TEST(ModifiedUtf8Test, EncodesNulAndSupplementaryCharactersTheVirtualMachineWay) {
  struct Case {
    std::string_view utf8;
    std::string_view expected;
  };
  // ASCII and two- and three-byte sequences must come out unchanged; the NUL case gives its length
  // because a view of the literal alone would stop at the embedded NUL.
  const Case cases[] = {
      {"function computeCells", "function computeCells"},
      {std::string_view("a\0b", 3),
       "a\xC0\x80"
       "b"},
      {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},  // U+00E9 U+20AC unchanged
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},  // U+1F600 as D83D DE00
      {"\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},  // U+10FFFF as DBFF DFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_modified_utf8(c.utf8), c.expected);
  }
}

}  // namespace
}  // namespace java_lumora
