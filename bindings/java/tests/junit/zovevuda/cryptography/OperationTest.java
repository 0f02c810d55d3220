package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Named.named;
import static org.junit.jupiter.params.provider.Arguments.arguments;
import static zovevuda.cryptography.TestSupport.BYTES_PER_CELL;
import static zovevuda.cryptography.TestSupport.BYTES_PER_POINT;
import static zovevuda.cryptography.TestSupport.BYTES_PER_SCALAR;
import static zovevuda.cryptography.TestSupport.CELLS_PER_EXT_BLOB;
import static zovevuda.cryptography.TestSupport.assertReason;
import static zovevuda.cryptography.TestSupport.debugBytes;

import java.util.Arrays;
import java.util.IdentityHashMap;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.ThrowingSupplier;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Results, verdicts and library errors of the ten operations on well-formed arguments. */
class OperationTest {
  private static final long CTX = TestSupport.context();
  private static final byte[] BLOB_A = TestSupport.randomBlob(1);
  private static final byte[] BLOB_B = TestSupport.randomBlob(2);

  private static CellsAndProofs extendedA;
  private static byte[] commitmentA;
  private static byte[] commitmentB;
  private static byte[] blobProofA;
  private static byte[] blobProofB;

  @BeforeAll
  static void computeBlobResults() {
    extendedA = LibLumora.computeCellsAndKZGProofs(CTX, BLOB_A);
    commitmentA = LibLumora.blobToKZGCommitment(CTX, BLOB_A);
    commitmentB = LibLumora.blobToKZGCommitment(CTX, BLOB_B);
    blobProofA = LibLumora.computeBlobKzgProof(CTX, BLOB_A, commitmentA);
    blobProofB = LibLumora.computeBlobKzgProof(CTX, BLOB_B, commitmentB);
  }

  @Test
  void cellsAndProofsHold128NewArraysEach() {
    assertEquals(CELLS_PER_EXT_BLOB, extendedA.cells.length);
    assertEquals(CELLS_PER_EXT_BLOB, extendedA.proofs.length);
    IdentityHashMap<byte[], Boolean> seen = new IdentityHashMap<>();
    for (int i = 0; i < CELLS_PER_EXT_BLOB; i++) {
      assertEquals(BYTES_PER_CELL, extendedA.cells[i].length, "cell " + i);
      assertEquals(BYTES_PER_POINT, extendedA.proofs[i].length, "proof " + i);
      assertNull(seen.put(extendedA.cells[i], true), "cell array " + i + " is shared");
      assertNull(seen.put(extendedA.proofs[i], true), "proof array " + i + " is shared");
    }
    // The first cells of an extended blob are the blob itself.
    assertArrayEquals(Arrays.copyOf(BLOB_A, BYTES_PER_CELL), extendedA.cells[0]);
  }

  @Test
  void computeCellsGivesTheSameCells() {
    Cells cells = LibLumora.computeCells(CTX, BLOB_A);
    assertEquals(CELLS_PER_EXT_BLOB, cells.cells.length);
    for (int i = 0; i < CELLS_PER_EXT_BLOB; i++) {
      assertArrayEquals(extendedA.cells[i], cells.cells[i], "cell " + i);
      assertNotSame(extendedA.cells[i], cells.cells[i]);
    }
  }

  @Test
  void cellProofsVerifyAndRecoverFromHalfTheCells() {
    long[] all = new long[CELLS_PER_EXT_BLOB];
    for (int i = 0; i < all.length; i++) all[i] = i;
    byte[][] commitments = TestSupport.repeat(commitmentA, CELLS_PER_EXT_BLOB);
    assertTrue(
        LibLumora.verifyCellKZGProofBatch(CTX, commitments, all, extendedA.cells, extendedA.proofs));

    // Odd cells in descending order: any 64 distinct cells in any order suffice.
    long[] indices = new long[CELLS_PER_EXT_BLOB / 2];
    byte[][] cells = new byte[indices.length][];
    for (int k = 0; k < indices.length; k++) {
      indices[k] = CELLS_PER_EXT_BLOB - 1 - 2 * k;
      cells[k] = extendedA.cells[(int) indices[k]];
    }
    CellsAndProofs recovered = LibLumora.recoverCellsAndKZGProofs(CTX, indices, cells);
    assertTrue(Arrays.deepEquals(extendedA.cells, recovered.cells));
    assertTrue(Arrays.deepEquals(extendedA.proofs, recovered.proofs));
  }

  @Test
  void computeKzgProofReturnsProofThenY() {
    byte[] z = TestSupport.scalar(12345);
    byte[][] proofAndY = LibLumora.computeKzgProof(CTX, BLOB_A, z);
    assertEquals(2, proofAndY.length);
    assertEquals(BYTES_PER_POINT, proofAndY[0].length);
    assertEquals(BYTES_PER_SCALAR, proofAndY[1].length);
    assertTrue(LibLumora.verifyKzgProof(CTX, commitmentA, z, proofAndY[1], proofAndY[0]));
  }

  /** A proof that fails its pairing check is the verdict false in every verify method. */
  static Stream<Arguments> failedChecks() {
    byte[] z = TestSupport.scalar(7);
    long[] all = new long[CELLS_PER_EXT_BLOB];
    for (int i = 0; i < all.length; i++) all[i] = i;
    return Stream.of(
        arguments(named("verifyKzgProof: y of another point", (ThrowingSupplier<Boolean>) () -> {
          byte[][] proofAndY = LibLumora.computeKzgProof(CTX, BLOB_A, z);
          return LibLumora.verifyKzgProof(
              CTX, commitmentA, TestSupport.scalar(8), proofAndY[1], proofAndY[0]);
        })),
        arguments(named("verifyBlobKzgProof: another blob's proof",
            (ThrowingSupplier<Boolean>) () ->
                LibLumora.verifyBlobKzgProof(CTX, BLOB_A, commitmentA, blobProofB))),
        arguments(named("verifyBlobKzgProofBatch: proofs swapped",
            (ThrowingSupplier<Boolean>) () ->
                LibLumora.verifyBlobKzgProofBatch(
                    CTX,
                    new byte[][] {BLOB_A, BLOB_B},
                    new byte[][] {commitmentA, commitmentB},
                    new byte[][] {blobProofB, blobProofA}))),
        arguments(named("verifyCellKZGProofBatch: cell 5 under proof 6",
            (ThrowingSupplier<Boolean>) () ->
                LibLumora.verifyCellKZGProofBatch(
                    CTX,
                    new byte[][] {commitmentA},
                    new long[] {5},
                    new byte[][] {extendedA.cells[5]},
                    new byte[][] {extendedA.proofs[6]}))));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("failedChecks")
  void failedPairingChecksAreTheVerdictFalse(ThrowingSupplier<Boolean> verify) throws Throwable {
    assertFalse(verify.get());
  }

  @Test
  void validBlobProofsVerifySingleAndInABatch() {
    assertTrue(LibLumora.verifyBlobKzgProof(CTX, BLOB_B, commitmentB, blobProofB));
    assertTrue(
        LibLumora.verifyBlobKzgProofBatch(
            CTX,
            new byte[][] {BLOB_A, BLOB_B},
            new byte[][] {commitmentA, commitmentB},
            new byte[][] {blobProofA, blobProofB}));
    assertTrue(LibLumora.verifyBlobKzgProofBatch(CTX, new byte[0][], new byte[0][], new byte[0][]));
  }

  @Test
  void libraryErrorsCarryTheirDebugText() {
    byte[] zeros48 = new byte[BYTES_PER_POINT];
    assertReason(
        "verifyKzgProof",
        "EIP4844(Serialization(CouldNotDeserializeG1Point { bytes: " + debugBytes(zeros48) + " }))",
        () -> LibLumora.verifyKzgProof(
            CTX, zeros48, new byte[BYTES_PER_SCALAR], new byte[BYTES_PER_SCALAR], blobProofA));

    byte[] blob = BLOB_A.clone();
    Arrays.fill(blob, 0, BYTES_PER_SCALAR, (byte) 0xff);
    byte[] ones32 = Arrays.copyOf(blob, BYTES_PER_SCALAR);
    assertReason(
        "computeCells",
        "Serialization(CouldNotDeserializeScalar { bytes: " + debugBytes(ones32) + " })",
        () -> LibLumora.computeCells(CTX, blob));

    assertReason(
        "verifyBlobKzgProofBatch",
        "EIP4844(Verifier(BatchVerificationInputsMustHaveSameLength"
            + " { blobs_len: 2, commitments_len: 1, proofs_len: 2 }))",
        () -> LibLumora.verifyBlobKzgProofBatch(
            CTX,
            new byte[][] {BLOB_A, BLOB_B},
            new byte[][] {commitmentA},
            new byte[][] {blobProofA, blobProofB}));

    assertReason(
        "recoverCellsAndKZGProofs",
        "Recovery(NotEnoughCellsToReconstruct { num_cells_received: 63, min_cells_needed: 64 })",
        () -> {
          long[] indices = new long[63];
          for (int i = 0; i < indices.length; i++) indices[i] = i;
          LibLumora.recoverCellsAndKZGProofs(
              CTX, indices, Arrays.copyOf(extendedA.cells, indices.length));
        });
  }

  /** Java longs reach the library with their bits unchanged: negative indices are huge. */
  @Test
  void negativeCellIndicesAreOutOfRange() {
    assertReason(
        "verifyCellKZGProofBatch",
        "Verifier(CellIndexOutOfRange { cell_index: 18446744073709551615, max_number_of_cells: 128 })",
        () -> LibLumora.verifyCellKZGProofBatch(
            CTX,
            new byte[][] {commitmentA},
            new long[] {-1},
            new byte[][] {extendedA.cells[0]},
            new byte[][] {extendedA.proofs[0]}));

    long[] indices = new long[CELLS_PER_EXT_BLOB / 2];
    for (int i = 0; i < indices.length; i++) indices[i] = i;
    indices[40] = Long.MIN_VALUE;
    assertReason(
        "recoverCellsAndKZGProofs",
        "Recovery(CellIndexOutOfRange { cell_index: 9223372036854775808, max_number_of_cells: 128 })",
        () -> LibLumora.recoverCellsAndKZGProofs(
            CTX, indices, Arrays.copyOf(extendedA.cells, indices.length)));
  }

  @Test
  void destroyingTheZeroHandleDoesNothing() {
    LibLumora.DASContextDestroy(0);
  }
}
