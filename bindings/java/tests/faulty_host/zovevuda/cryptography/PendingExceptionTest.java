package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Runs beside a CellsAndProofs whose constructor throws and without any Cells class. An exception the
 * virtual machine or the host's classes raise while a result is built must reach the caller as it
 * is, with nothing thrown over it, and the process must go on.
 */
class PendingExceptionTest {
  private static long ctx;

  @BeforeAll
  static void load() {
    System.load(System.getProperty("lumora.library"));
    ctx = LibLumora.DASContextNew(false);
  }

  @AfterAll
  static void destroy() {
    LibLumora.DASContextDestroy(ctx);
  }

  @Test
  void constructorExceptionReachesTheCaller() {
    IllegalStateException thrown =
        assertThrows(
            IllegalStateException.class,
            () -> LibLumora.computeCellsAndKZGProofs(ctx, new byte[131072]));
    assertEquals("CellsAndProofs refused by the host", thrown.getMessage());

    // The zero blob's cells are all zero, so any 64 of them recover it.
    long[] indices = new long[64];
    for (int i = 0; i < indices.length; i++) indices[i] = 2 * i;
    byte[][] cells = new byte[64][2048];
    thrown =
        assertThrows(
            IllegalStateException.class,
            () -> LibLumora.recoverCellsAndKZGProofs(ctx, indices, cells));
    assertEquals("CellsAndProofs refused by the host", thrown.getMessage());
  }

  @Test
  void missingResultClassReachesTheCaller() {
    NoClassDefFoundError thrown =
        assertThrows(NoClassDefFoundError.class, () -> LibLumora.computeCells(ctx, new byte[131072]));
    assertEquals("zovevuda/cryptography/Cells", thrown.getMessage());
  }

  @Test
  void laterCallsAreUnaffected() {
    assertThrows(NoClassDefFoundError.class, () -> LibLumora.computeCells(ctx, new byte[131072]));
    byte[] infinity = new byte[48];
    infinity[0] = (byte) 0xc0;
    assertArrayEquals(infinity, LibLumora.blobToKZGCommitment(ctx, new byte[131072]));
    IllegalArgumentException thrown =
        assertThrows(IllegalArgumentException.class, () -> LibLumora.computeCells(ctx, new byte[1]));
    assertEquals(
        "function computeCells has thrown an exception, with reason: "
            + "blob is not the correct size. expected: 131072\ngot: 1",
        thrown.getMessage());
  }
}
