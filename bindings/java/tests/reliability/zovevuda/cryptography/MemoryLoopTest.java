package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;

/**
 * Thousands of calls, valid and failing, in one virtual machine whose heap is fixed and touched up
 * front: the process's resident memory stays flat, so no call leaves native memory (copies, results,
 * messages) behind. Local references that outlive a call are -Xcheck:jni's to report.
 */
class MemoryLoopTest {
  private static final Path STATUS = Path.of("/proc/self/status");
  private static final long MIB = 1024 * 1024;

  private static final long CTX = TestSupport.context();
  private static final byte[] BLOB = TestSupport.randomBlob(11);
  private static final byte[] BAD_BLOB = badBlob();
  private static final byte[] COMMITMENT = LibLumora.blobToKZGCommitment(CTX, BLOB);
  private static final byte[] Z = TestSupport.scalar(5);
  private static final byte[][] PROOF_AND_Y = LibLumora.computeKzgProof(CTX, BLOB, Z);
  private static final CellsAndProofs EXTENDED = LibLumora.computeCellsAndKZGProofs(CTX, BLOB);
  private static final byte[] BAD_SCALAR = badScalar();
  private static final byte[] NO_FLAG_POINT = new byte[48];

  private static byte[] badBlob() {
    byte[] blob = TestSupport.randomBlob(12);
    blob[31 * 32] = (byte) 0xff;
    return blob;
  }

  private static byte[] badScalar() {
    byte[] scalar = new byte[32];
    java.util.Arrays.fill(scalar, (byte) 0xff);
    return scalar;
  }

  private static long residentBytes() throws IOException {
    for (String line : Files.readAllLines(STATUS)) {
      if (line.startsWith("VmRSS:")) {
        return Long.parseLong(line.replaceAll("[^0-9]", "")) * 1024;
      }
    }
    throw new IllegalStateException("no VmRSS in " + STATUS);
  }

  /**
   * The failing calls that cost microseconds, each through the whole frame: copies, size checks,
   * the library's cheap checks, the message and the exception.
   */
  private static void cheapRound(int i) {
    assertThrows(
        IllegalArgumentException.class, () -> LibLumora.blobToKZGCommitment(CTX, new byte[100]));
    assertThrows(
        IllegalArgumentException.class,
        () -> LibLumora.verifyKzgProof(CTX, NO_FLAG_POINT, Z, Z, PROOF_AND_Y[0]));
    assertThrows(
        IllegalArgumentException.class,
        () -> LibLumora.verifyKzgProof(CTX, COMMITMENT, Z, Z, new byte[47]));
    assertThrows(
        IllegalArgumentException.class, () -> LibLumora.computeKzgProof(CTX, BLOB, new byte[31]));
    assertThrows(
        IllegalArgumentException.class,
        () ->
            LibLumora.recoverCellsAndKZGProofs(
                CTX, new long[] {0, i % 128}, new byte[][] {EXTENDED.cells[0], EXTENDED.cells[1]}));
    assertThrows(
        IllegalArgumentException.class,
        () ->
            LibLumora.verifyCellKZGProofBatch(
                CTX,
                new byte[][] {COMMITMENT},
                new long[] {i % 128, 7},
                new byte[][] {EXTENDED.cells[i % 128]},
                new byte[][] {EXTENDED.proofs[i % 128]}));
    assertThrows(
        IllegalArgumentException.class,
        () ->
            LibLumora.verifyBlobKzgProofBatch(
                CTX, new byte[][] {BLOB, null}, new byte[][] {COMMITMENT}, new byte[][] {}));
  }

  /** Valid calls and failures that reach the library's decoders and pairings. */
  private static void fullRound(int i) {
    assertTrue(LibLumora.verifyKzgProof(CTX, COMMITMENT, Z, PROOF_AND_Y[1], PROOF_AND_Y[0]));
    assertFalse(LibLumora.verifyKzgProof(CTX, COMMITMENT, Z, Z, PROOF_AND_Y[0]));
    assertThrows(
        IllegalArgumentException.class,
        () -> LibLumora.verifyKzgProof(CTX, COMMITMENT, BAD_SCALAR, Z, PROOF_AND_Y[0]));
    assertThrows(IllegalArgumentException.class, () -> LibLumora.blobToKZGCommitment(CTX, BAD_BLOB));
    assertTrue(
        LibLumora.verifyCellKZGProofBatch(
            CTX,
            new byte[][] {COMMITMENT},
            new long[] {i % 128},
            new byte[][] {EXTENDED.cells[i % 128]},
            new byte[][] {EXTENDED.proofs[i % 128]}));
    if (i % 20 == 0) assertEquals(128, LibLumora.computeCells(CTX, BLOB).cells.length);
  }

  private static void rounds(int cheap, int full) {
    for (int i = 0; i < cheap; i++) cheapRound(i);
    for (int i = 0; i < full; i++) fullRound(i);
  }

  @Test
  void residentMemoryStaysFlatOverThousandsOfCalls() throws IOException {
    assumeTrue(Files.isReadable(STATUS), "needs /proc/self/status");
    rounds(20_000, 200);
    System.gc();
    long before = residentBytes();
    rounds(200_000, 1_000);
    System.gc();
    long growth = residentBytes() - before;
    // Noise is a few hundred KiB. Freed memory the allocator keeps absorbs
    // small leaks, so the cheap calls run often enough that 16 bytes lost per
    // call (1.4 million calls) would pass the bound, and a leaked blob copy on
    // the full path would pass it many times over.
    assertTrue(growth < 4 * MIB, "resident memory grew by " + growth / 1024 + " KiB");
  }
}
