package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.DynamicContainer.dynamicContainer;
import static org.junit.jupiter.api.DynamicTest.dynamicTest;
import static zovevuda.cryptography.TestSupport.BYTES_PER_BLOB;
import static zovevuda.cryptography.TestSupport.BYTES_PER_CELL;
import static zovevuda.cryptography.TestSupport.BYTES_PER_POINT;
import static zovevuda.cryptography.TestSupport.BYTES_PER_SCALAR;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.DynamicContainer;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;

/**
 * Every case of the ten conformance suites through the Java methods. A case whose output is null must
 * throw; when one of its items has the wrong length, the message must be this layer's size message
 * for the first such item in check order.
 */
class ConformanceVectorTest {
  private interface Operation {
    Object run(long ctx, VectorCase c);
  }

  /** A size check: the input key, its label in messages and the required length. */
  private static final class Check {
    final String key;
    final String label;
    final int size;

    Check(String key, String label, int size) {
      this.key = key;
      this.label = label;
      this.size = size;
    }
  }

  private static final class Suite {
    final String directory;
    final String method;
    final Operation operation;
    final Check[] checks;

    Suite(String directory, String method, Operation operation, Check... checks) {
      this.directory = directory;
      this.method = method;
      this.operation = operation;
      this.checks = checks;
    }
  }

  private static final Check BLOB = new Check("blob", "blob", BYTES_PER_BLOB);
  private static final Check Z = new Check("z", "z", BYTES_PER_SCALAR);
  private static final Check Y = new Check("y", "y", BYTES_PER_SCALAR);
  private static final Check COMMITMENT = new Check("commitment", "commitment", BYTES_PER_POINT);
  private static final Check PROOF = new Check("proof", "proof", BYTES_PER_POINT);
  private static final Check BLOBS = new Check("blobs", "blob", BYTES_PER_BLOB);
  private static final Check CELLS = new Check("cells", "cell", BYTES_PER_CELL);
  private static final Check COMMITMENTS = new Check("commitments", "commitment", BYTES_PER_POINT);
  private static final Check PROOFS = new Check("proofs", "proof", BYTES_PER_POINT);

  private static final List<Suite> SUITES =
      List.of(
          new Suite(
              "blob_to_kzg_commitment",
              "blobToKZGCommitment",
              (ctx, c) -> LibLumora.blobToKZGCommitment(ctx, c.bytes("blob")),
              BLOB),
          new Suite(
              "compute_kzg_proof",
              "computeKzgProof",
              (ctx, c) -> Arrays.asList(LibLumora.computeKzgProof(ctx, c.bytes("blob"), c.bytes("z"))),
              BLOB,
              Z),
          new Suite(
              "compute_blob_kzg_proof",
              "computeBlobKzgProof",
              (ctx, c) -> LibLumora.computeBlobKzgProof(ctx, c.bytes("blob"), c.bytes("commitment")),
              BLOB,
              COMMITMENT),
          new Suite(
              "verify_kzg_proof",
              "verifyKzgProof",
              (ctx, c) ->
                  LibLumora.verifyKzgProof(
                      ctx, c.bytes("commitment"), c.bytes("z"), c.bytes("y"), c.bytes("proof")),
              COMMITMENT,
              Z,
              Y,
              PROOF),
          new Suite(
              "verify_blob_kzg_proof",
              "verifyBlobKzgProof",
              (ctx, c) ->
                  LibLumora.verifyBlobKzgProof(
                      ctx, c.bytes("blob"), c.bytes("commitment"), c.bytes("proof")),
              BLOB,
              COMMITMENT,
              PROOF),
          new Suite(
              "verify_blob_kzg_proof_batch",
              "verifyBlobKzgProofBatch",
              (ctx, c) ->
                  LibLumora.verifyBlobKzgProofBatch(
                      ctx, c.list("blobs"), c.list("commitments"), c.list("proofs")),
              BLOBS,
              COMMITMENTS,
              PROOFS),
          new Suite(
              "compute_cells",
              "computeCells",
              (ctx, c) -> Arrays.asList(LibLumora.computeCells(ctx, c.bytes("blob")).cells),
              BLOB),
          new Suite(
              "compute_cells_and_kzg_proofs",
              "computeCellsAndKZGProofs",
              (ctx, c) -> asList(LibLumora.computeCellsAndKZGProofs(ctx, c.bytes("blob"))),
              BLOB),
          new Suite(
              "recover_cells_and_kzg_proofs",
              "recoverCellsAndKZGProofs",
              (ctx, c) ->
                  asList(
                      LibLumora.recoverCellsAndKZGProofs(ctx, c.longs("cell_indices"), c.list("cells"))),
              CELLS),
          new Suite(
              "verify_cell_kzg_proof_batch",
              "verifyCellKZGProofBatch",
              (ctx, c) ->
                  LibLumora.verifyCellKZGProofBatch(
                      ctx,
                      c.list("commitments"),
                      c.longs("cell_indices"),
                      c.list("cells"),
                      c.list("proofs")),
              CELLS,
              COMMITMENTS,
              PROOFS));

  private static List<Object> asList(CellsAndProofs result) {
    return List.of(Arrays.asList(result.cells), Arrays.asList(result.proofs));
  }

  @TestFactory
  Stream<DynamicContainer> suites() throws IOException {
    Path root = Path.of(System.getProperty("lumora.vectors"));
    List<DynamicContainer> containers = new ArrayList<>();
    for (Suite suite : SUITES) {
      Path directory = root.resolve(suite.directory).resolve("kzg-mainnet");
      List<Path> cases;
      try (Stream<Path> listing = Files.list(directory)) {
        cases = listing.sorted().collect(Collectors.toList());
      }
      assertFalse(cases.isEmpty(), "no cases in " + directory);
      List<DynamicTest> tests = new ArrayList<>();
      for (Path casePath : cases) {
        VectorCase vectorCase = VectorCase.read(casePath.resolve("data.yaml"));
        tests.add(dynamicTest(vectorCase.name, () -> run(suite, vectorCase)));
      }
      containers.add(dynamicContainer(suite.directory, tests));
    }
    return containers.stream();
  }

  private static void run(Suite suite, VectorCase vectorCase) {
    long ctx = TestSupport.context();
    if (vectorCase.output == null) {
      IllegalArgumentException thrown =
          assertThrows(IllegalArgumentException.class, () -> suite.operation.run(ctx, vectorCase));
      String sizeReason = firstSizeError(suite, vectorCase);
      if (sizeReason != null) {
        assertEquals(TestSupport.message(suite.method, sizeReason), thrown.getMessage());
      } else {
        assertTrue(thrown.getMessage().startsWith(TestSupport.message(suite.method, "")));
        assertFalse(thrown.getMessage().contains("is not the correct size"), thrown.getMessage());
      }
      return;
    }
    assertMatches(vectorCase.output, suite.operation.run(ctx, vectorCase), "output");
  }

  /** The size reason this layer owes for the case, or null when every item has its length. */
  private static String firstSizeError(Suite suite, VectorCase vectorCase) {
    for (Check check : suite.checks) {
      Object value = vectorCase.input.get(check.key);
      List<?> items = value instanceof byte[] ? List.of(value) : (List<?>) value;
      for (Object item : items) {
        int length = ((byte[]) item).length;
        if (length != check.size) return TestSupport.sizeReason(check.label, check.size, length);
      }
    }
    return null;
  }

  private static void assertMatches(Object expected, Object actual, String where) {
    if (expected instanceof byte[]) {
      assertInstanceOf(byte[].class, actual, where);
      assertArrayEquals((byte[]) expected, (byte[]) actual, where);
    } else if (expected instanceof List) {
      List<?> expectedItems = (List<?>) expected;
      List<?> actualItems = (List<?>) actual;
      assertEquals(expectedItems.size(), actualItems.size(), where + " length");
      for (int i = 0; i < expectedItems.size(); i++) {
        assertMatches(expectedItems.get(i), actualItems.get(i), where + "[" + i + "]");
      }
    } else {
      assertEquals(expected, actual, where);
    }
  }
}
