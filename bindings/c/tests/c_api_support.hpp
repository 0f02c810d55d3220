#pragma once

// Helpers of the C interface tests. Everything goes through lumora.h; nothing
// of the library's C++ side is visible here.

#include <cstdint>
#include <string>
#include <vector>

#include "lumora.h"
#include "testing/bytes.hpp"

namespace c_api_testing {

using lumora_testing::Bytes;

// One context with precomputed tables per test process, built on first use
// and released at exit.
const DASContext* shared_context();

// 131072 bytes of canonical field elements, the same for the same seed.
Bytes random_blob(uint64_t seed);

// "Ok" or the error message, which it releases. Fails the test if the record
// is inconsistent (Ok with a message, Err without one, any other status).
std::string outcome(CResult result);

// A counted pointer list as the exports take it; an empty list passes a null
// pointer, which the exports must accept.
class PointerList {
 public:
  explicit PointerList(const std::vector<Bytes>& items);
  uint64_t count() const { return pointers_.size(); }
  const uint8_t* const* data() const { return pointers_.empty() ? nullptr : pointers_.data(); }

 private:
  std::vector<const uint8_t*> pointers_;
};

// The index list as the exports take it; null when empty.
inline const uint64_t* data_or_null(const std::vector<uint64_t>& values) {
  return values.empty() ? nullptr : values.data();
}

// Output buffers of every kind, filled with a marker so a test can tell
// whether a call wrote them.
struct Outputs {
  static constexpr uint8_t MARK = 0xa5;
  static constexpr uint8_t VERDICT_MARK = 0x5a;

  Outputs();

  std::vector<Bytes> cells;   // 128 x 2048
  std::vector<Bytes> proofs;  // 128 x 48
  std::vector<uint8_t*> cell_ptrs;
  std::vector<uint8_t*> proof_ptrs;
  Bytes commitment;  // 48
  Bytes proof;       // 48
  Bytes y;           // 32
  // The verdict is written through a bool*; its byte is read back raw, so a
  // test can see both "untouched" and "exactly 0 or 1".
  unsigned char verdict_byte = VERDICT_MARK;

  bool* verdict() { return reinterpret_cast<bool*>(&verdict_byte); }
  // True when no buffer (the verdict byte included) was written.
  bool untouched() const;
};

}  // namespace c_api_testing
