// lumora_compute_cells on any blob. The first 64 cells of an extended blob
// are the blob itself (the even points of the extended domain, in
// bit-reversed order); a constant blob extends to constant cells.

#include <algorithm>

#include "fuzz_support.hpp"
#include "known_blobs.hpp"

using namespace lumora_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const Bytes blob = fuzz_blob(data);

  Outputs out;
  const std::string got =
      outcome(lumora_compute_cells(context(), blob.data(), out.cell_ptrs.data()), out, false);
  if (const auto bad = first_bad_element(blob)) {
    FUZZ_EXPECT_EQ(got, "Serialization(" + scalar_error(&blob[*bad]) + ")");
    return 0;
  }
  FUZZ_EXPECT_EQ(got, "Ok");
  for (size_t i = 0; i < CELLS; ++i) {
    FUZZ_CHECK(!first_bad_element(out.cells[i]), "cell " + std::to_string(i) + " not canonical");
    if (i < CELLS / 2) {
      FUZZ_CHECK(std::equal(out.cells[i].begin(), out.cells[i].end(),
                            blob.begin() + static_cast<ptrdiff_t>(i * CELL_SIZE)),
                 "cell " + std::to_string(i) + " is not the blob's");
    }
  }
  if (is_constant(blob)) {
    for (const Bytes& cell : out.cells) {
      FUZZ_CHECK(std::equal(cell.begin(), cell.end(), blob.begin()), "constant blob");
    }
  }
  FUZZ_CHECK(std::none_of(out.proofs.begin(), out.proofs.end(),
                          [](const Bytes& p) { return p != Bytes(POINT_SIZE, Outputs::MARK); }),
             "proof outputs are not ours to write");
  return 0;
}
