/*
 * Shares one lazily built DASContext across the EIP-4844 tests. It also wraps byte vectors as
 * fixed-size refs, asserting each length first, so a wrong size stops the test instead of reading
 * past the buffer.
 */
#include "eip4844/tests/eip4844_fixture.hpp"

#include <cstring>
#include <memory>

#include "common/stop.hpp"
#include "testing/bytes.hpp"

namespace eip4844_testing {

const lumora::DASContext& context() {
  // A function-local static is built once, on first use, and lives until exit.
  static const auto ctx = std::make_unique<lumora::DASContext>(false);
  return *ctx;
}

Bytes random_blob(uint64_t seed) {
  return lumora_testing::random_field_elements(seed, lumora_serialization::BYTES_PER_BLOB);
}

lumora::BlobRef blob_ref(const Bytes& blob) {
  LUMORA_ASSERT(blob.size() == lumora_serialization::BYTES_PER_BLOB);
  return lumora::BlobRef(blob.data(), blob.size());
}

lumora::Bytes48Ref bytes48(const Bytes& bytes) {
  LUMORA_ASSERT(bytes.size() == 48);
  return lumora::Bytes48Ref(bytes.data(), 48);
}

lumora::Bytes32Ref bytes32(const Bytes& bytes) {
  LUMORA_ASSERT(bytes.size() == 32);
  return lumora::Bytes32Ref(bytes.data(), 32);
}

}  // namespace eip4844_testing
