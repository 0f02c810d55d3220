package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static zovevuda.cryptography.TestSupport.CELLS_PER_EXT_BLOB;
import static zovevuda.cryptography.TestSupport.assertReason;
import static zovevuda.cryptography.TestSupport.sizeReason;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Many Java threads on one context, and host threads with small stacks. */
class ThreadTest {
  private static final long CTX = TestSupport.context();
  private static final int SMALL_STACK = 256 * 1024;
  private static final int BLOBS = 4;

  private static final byte[][] blobs = new byte[BLOBS][];
  private static final CellsAndProofs[] extended = new CellsAndProofs[BLOBS];
  private static final byte[][] commitments = new byte[BLOBS][];
  private static final byte[][] blobProofs = new byte[BLOBS][];
  private static final long[] ALL_INDICES = new long[CELLS_PER_EXT_BLOB];

  @BeforeAll
  static void computeExpectedResults() {
    for (int i = 0; i < CELLS_PER_EXT_BLOB; i++) ALL_INDICES[i] = i;
    for (int b = 0; b < BLOBS; b++) {
      blobs[b] = TestSupport.randomBlob(100 + b);
      extended[b] = LibLumora.computeCellsAndKZGProofs(CTX, blobs[b]);
      commitments[b] = LibLumora.blobToKZGCommitment(CTX, blobs[b]);
      blobProofs[b] = LibLumora.computeBlobKzgProof(CTX, blobs[b], commitments[b]);
    }
  }

  /** Runs each task on its own thread, all released at once, and rethrows the first failure. */
  private static void runConcurrently(List<Runnable> tasks, long stackSize) throws Exception {
    CountDownLatch start = new CountDownLatch(1);
    ConcurrentLinkedQueue<Throwable> failures = new ConcurrentLinkedQueue<>();
    List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < tasks.size(); t++) {
      Runnable task = tasks.get(t);
      Runnable guarded =
          () -> {
            try {
              start.await();
              task.run();
            } catch (Throwable failure) {
              failures.add(failure);
            }
          };
      Thread thread = new Thread(null, guarded, "lumora-test-" + t, stackSize);
      threads.add(thread);
      thread.start();
    }
    start.countDown();
    for (Thread thread : threads) {
      thread.join(TimeUnit.SECONDS.toMillis(120));
      assertFalse(thread.isAlive(), thread.getName() + " did not finish");
    }
    Throwable first = failures.peek();
    if (first != null) fail(failures.size() + " thread(s) failed", first);
  }

  @Test
  void sixteenThreadsShareOneContext() throws Exception {
    List<Runnable> tasks = new ArrayList<>();
    for (int t = 0; t < 16; t++) {
      int b = t % BLOBS;
      tasks.add(
          () -> {
            for (int round = 0; round < 2; round++) {
              CellsAndProofs mine = LibLumora.computeCellsAndKZGProofs(CTX, blobs[b]);
              assertTrue(Arrays.deepEquals(extended[b].cells, mine.cells));
              assertTrue(Arrays.deepEquals(extended[b].proofs, mine.proofs));
              assertArrayEquals(commitments[b], LibLumora.blobToKZGCommitment(CTX, blobs[b]));
              assertTrue(
                  LibLumora.verifyCellKZGProofBatch(
                      CTX,
                      TestSupport.repeat(commitments[b], CELLS_PER_EXT_BLOB),
                      ALL_INDICES,
                      mine.cells,
                      mine.proofs));
              assertTrue(LibLumora.verifyBlobKzgProof(CTX, blobs[b], commitments[b], blobProofs[b]));
              assertFalse(
                  LibLumora.verifyBlobKzgProof(
                      CTX, blobs[b], commitments[b], blobProofs[(b + 1) % BLOBS]));
              assertReason("computeCells", sizeReason("blob", 131072, b),
                  () -> LibLumora.computeCells(CTX, new byte[b]));
            }
          });
    }
    runConcurrently(tasks, 0);
  }

  /** Every operation, its error paths included, on a thread with a 256 KiB stack. */
  @Test
  void everyOperationRunsOnA256KiBStack() throws Exception {
    byte[] blob = blobs[0];
    CellsAndProofs expected = extended[0];
    byte[] commitment = commitments[0];
    Runnable everything =
        () -> {
          CellsAndProofs cellsAndProofs = LibLumora.computeCellsAndKZGProofs(CTX, blob);
          assertTrue(Arrays.deepEquals(expected.proofs, cellsAndProofs.proofs));
          assertTrue(Arrays.deepEquals(expected.cells, LibLumora.computeCells(CTX, blob).cells));
          assertArrayEquals(commitment, LibLumora.blobToKZGCommitment(CTX, blob));
          assertTrue(
              LibLumora.verifyCellKZGProofBatch(
                  CTX,
                  TestSupport.repeat(commitment, CELLS_PER_EXT_BLOB),
                  ALL_INDICES,
                  expected.cells,
                  expected.proofs));
          long[] half = Arrays.copyOfRange(ALL_INDICES, CELLS_PER_EXT_BLOB / 2, CELLS_PER_EXT_BLOB);
          CellsAndProofs recovered =
              LibLumora.recoverCellsAndKZGProofs(
                  CTX, half, Arrays.copyOfRange(expected.cells, half.length, CELLS_PER_EXT_BLOB));
          assertTrue(Arrays.deepEquals(expected.proofs, recovered.proofs));
          byte[] z = TestSupport.scalar(3);
          byte[][] proofAndY = LibLumora.computeKzgProof(CTX, blob, z);
          assertTrue(LibLumora.verifyKzgProof(CTX, commitment, z, proofAndY[1], proofAndY[0]));
          byte[] blobProof = LibLumora.computeBlobKzgProof(CTX, blob, commitment);
          assertArrayEquals(blobProofs[0], blobProof);
          assertTrue(LibLumora.verifyBlobKzgProof(CTX, blob, commitment, blobProof));
          assertTrue(LibLumora.verifyBlobKzgProofBatch(CTX, blobs, commitments, blobProofs));
          assertFalse(
              LibLumora.verifyBlobKzgProofBatch(
                  CTX, new byte[][] {blobs[1]}, new byte[][] {commitments[1]},
                  new byte[][] {blobProof}));
          assertReason("recoverCellsAndKZGProofs", "Recovery(CellIndicesNotUnique)",
              () -> LibLumora.recoverCellsAndKZGProofs(
                  CTX, new long[64], Arrays.copyOf(expected.cells, 64)));
          assertReason("verifyKzgProof", sizeReason("z", 32, 0),
              () -> LibLumora.verifyKzgProof(CTX, commitment, new byte[0], z, proofAndY[0]));
        };
    runConcurrently(List.of(everything), SMALL_STACK);
  }

  /** A second context, made and destroyed on a small stack, agrees with the shared one. */
  @Test
  void contextWithoutTablesAgreesAndIsDestroyed() throws Exception {
    Runnable lifecycle =
        () -> {
          long plain = LibLumora.DASContextNew(false);
          assertNotEquals(0, plain);
          assertNotEquals(CTX, plain);
          CellsAndProofs result = LibLumora.computeCellsAndKZGProofs(plain, blobs[2]);
          assertTrue(Arrays.deepEquals(extended[2].cells, result.cells));
          assertTrue(Arrays.deepEquals(extended[2].proofs, result.proofs));
          assertTrue(LibLumora.verifyBlobKzgProof(plain, blobs[2], commitments[2], blobProofs[2]));
          LibLumora.DASContextDestroy(plain);
        };
    runConcurrently(List.of(lifecycle), SMALL_STACK);
  }
}
