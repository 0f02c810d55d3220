#include "eip4844/tests/eip4844_fixture.hpp"

#include <cstring>
#include <memory>
#include <random>

#include "common/stop.hpp"

namespace eip4844_testing {

const lumora::DASContext& context() {
  static const auto ctx = std::make_unique<lumora::DASContext>(false);
  return *ctx;
}

Bytes random_blob(uint64_t seed) {
  std::mt19937_64 gen(seed);
  Bytes blob(lumora_serialization::BYTES_PER_BLOB);
  for (size_t i = 0; i < blob.size(); i += 8) {
    const uint64_t word = gen();
    std::memcpy(&blob[i], &word, sizeof(word));
  }
  // A top byte below r's (0x73) keeps every element canonical.
  for (size_t i = 0; i < blob.size(); i += 32) blob[i] %= 0x73;
  return blob;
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
