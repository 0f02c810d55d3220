package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/**
 * Runs in a small heap of its own. When the Java heap cannot hold a call's result, the virtual
 * machine's OutOfMemoryError must reach the caller as it is: the process goes on, and nothing is
 * thrown over it. Once memory is free again the same call succeeds with the same result.
 */
class OutOfMemoryTest {
  private static final long CTX = TestSupport.context();
  private static final byte[] BLOB = TestSupport.randomBlob(21);
  private static final CellsAndProofs EXPECTED = LibLumora.computeCellsAndKZGProofs(CTX, BLOB);
  private static final long[] EVEN_INDICES = new long[64];
  private static final byte[][] EVEN_CELLS = new byte[64][];

  static {
    for (int i = 0; i < 64; i++) {
      EVEN_INDICES[i] = 2 * i;
      EVEN_CELLS[i] = EXPECTED.cells[2 * i];
    }
  }

  /**
   * Calls whose results take hundreds of KiB of Java heap: 128 cells, and 128 proofs for two. Each
   * allocates nothing itself before the native method returns.
   */
  enum Operation {
    COMPUTE_CELLS_AND_PROOFS {
      @Override
      byte[][][] call() {
        CellsAndProofs result = LibLumora.computeCellsAndKZGProofs(CTX, BLOB);
        return new byte[][][] {result.cells, result.proofs};
      }
    },
    COMPUTE_CELLS {
      @Override
      byte[][][] call() {
        Cells result = LibLumora.computeCells(CTX, BLOB);
        return new byte[][][] {result.cells, EXPECTED.proofs};
      }
    },
    RECOVER_CELLS_AND_PROOFS {
      @Override
      byte[][][] call() {
        CellsAndProofs result = LibLumora.recoverCellsAndKZGProofs(CTX, EVEN_INDICES, EVEN_CELLS);
        return new byte[][][] {result.cells, result.proofs};
      }
    };

    /** The result as {cells, proofs}. */
    abstract byte[][][] call();
  }

  /** A heap that still held the result lets the call succeed: fill it again, a few times. */
  private static final int ATTEMPTS = 5;

  /** Keeps the filling reachable while the call runs. */
  private static Object[] filler;

  @ParameterizedTest
  @EnumSource(Operation.class)
  void outOfMemoryReachesTheCallerAndLaterCallsSucceed(Operation operation) {
    byte[][][] expected = {EXPECTED.cells, EXPECTED.proofs};
    assertArrayEquals(expected, operation.call());
    // The same path with the heap free first: linking it takes heap too.
    assertNull(call(operation, false));

    OutOfMemoryError thrown = null;
    for (int attempt = 0; attempt < ATTEMPTS && thrown == null; attempt++) {
      thrown = call(operation, true);
    }
    assertNotNull(thrown, "the call succeeded on a full heap " + ATTEMPTS + " times");

    assertArrayEquals(expected, operation.call());
  }

  /**
   * Makes the call on a full heap, then frees the heap; returns the OutOfMemoryError the call threw,
   * or null when it succeeded. Anything else it throws fails the test. Linking a call site or a
   * class for the first time may take Java heap too, so the path is run once with the heap free
   * (onFullHeap false) before it counts.
   */
  private static OutOfMemoryError call(Operation operation, boolean onFullHeap) {
    if (onFullHeap) fill();
    try {
      operation.call();
      return null;
    } catch (OutOfMemoryError thrown) {
      return thrown;
    } finally {
      filler = null;
    }
  }

  /**
   * Allocates until the heap is full: blocks of 1 MiB first, then ever smaller ones, and last bare
   * links, so that what is left is too small for any array of the result. The first sizes exceed
   * the heap: they fail at once, which links the handler while memory is free.
   */
  private static void fill() {
    Object[] head = null;
    for (int size = 1 << 30; size >= 16; size >>= 2) {
      try {
        while (true) {
          head = new Object[] {head, new byte[size]};
        }
      } catch (OutOfMemoryError full) {
        // On to smaller blocks.
      }
    }
    try {
      while (true) {
        head = new Object[] {head};
      }
    } catch (OutOfMemoryError full) {
      filler = head;
    }
  }
}
