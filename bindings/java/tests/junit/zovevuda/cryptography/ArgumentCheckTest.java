package zovevuda.cryptography;

import static org.junit.jupiter.api.Named.named;
import static org.junit.jupiter.params.provider.Arguments.arguments;
import static zovevuda.cryptography.TestSupport.BYTES_PER_BLOB;
import static zovevuda.cryptography.TestSupport.BYTES_PER_CELL;
import static zovevuda.cryptography.TestSupport.BYTES_PER_POINT;
import static zovevuda.cryptography.TestSupport.BYTES_PER_SCALAR;
import static zovevuda.cryptography.TestSupport.assertReason;
import static zovevuda.cryptography.TestSupport.sizeReason;

import java.util.stream.Stream;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The checks this layer makes before the library sees anything: null arrays and elements, item sizes,
 * the order of those checks, and the zero handle. None of these cases needs valid cryptographic
 * content, since the context is never reached.
 */
class ArgumentCheckTest {
  private static final String NULL_BYTE_ARRAY = "NullPtr(\"convert_byte_array array argument\")";
  private static final String NULL_LIST = "NullPtr(\"get_array_length array argument\")";
  private static final String NULL_HANDLE = "NullPtr(\"context handle\")";

  private static final long CTX = TestSupport.context();
  private static final byte[] BLOB = new byte[BYTES_PER_BLOB];
  private static final byte[] POINT = TestSupport.infinity();
  private static final byte[] SCALAR = new byte[BYTES_PER_SCALAR];
  private static final byte[] CELL = new byte[BYTES_PER_CELL];

  private static byte[] bytes(int length) {
    return new byte[length];
  }

  private static byte[][] cells(int count) {
    return TestSupport.repeat(CELL, count);
  }

  private static byte[][] points(int count) {
    return TestSupport.repeat(POINT, count);
  }

  private static byte[][] withElement(byte[][] list, int index, byte[] element) {
    list[index] = element;
    return list;
  }

  private static Arguments check(String description, String method, String reason, Executable call) {
    return arguments(named(description, call), method, reason);
  }

  static Stream<Arguments> nullArguments() {
    long[] one = {0};
    return Stream.of(
        check("null blob", "computeCellsAndKZGProofs", NULL_BYTE_ARRAY,
            () -> LibLumora.computeCellsAndKZGProofs(CTX, null)),
        check("null blob", "computeCells", NULL_BYTE_ARRAY,
            () -> LibLumora.computeCells(CTX, null)),
        check("null blob", "blobToKZGCommitment", NULL_BYTE_ARRAY,
            () -> LibLumora.blobToKZGCommitment(CTX, null)),
        check("null z after a valid blob", "computeKzgProof", NULL_BYTE_ARRAY,
            () -> LibLumora.computeKzgProof(CTX, BLOB, null)),
        check("null blob before a null commitment", "computeBlobKzgProof", NULL_BYTE_ARRAY,
            () -> LibLumora.computeBlobKzgProof(CTX, null, null)),
        check("null proof", "verifyKzgProof", NULL_BYTE_ARRAY,
            () -> LibLumora.verifyKzgProof(CTX, POINT, SCALAR, SCALAR, null)),
        check("null commitment", "verifyBlobKzgProof", NULL_BYTE_ARRAY,
            () -> LibLumora.verifyBlobKzgProof(CTX, BLOB, null, POINT)),
        check("null commitments", "verifyCellKZGProofBatch", NULL_LIST,
            () -> LibLumora.verifyCellKZGProofBatch(CTX, null, one, cells(1), points(1))),
        check("null cell indices", "verifyCellKZGProofBatch", NULL_LIST,
            () -> LibLumora.verifyCellKZGProofBatch(CTX, points(1), null, cells(1), points(1))),
        check("null cell at index 3", "verifyCellKZGProofBatch", NULL_LIST,
            () -> LibLumora.verifyCellKZGProofBatch(
                CTX, points(5), new long[5], withElement(cells(5), 3, null), points(5))),
        check("wrong-size cells, then null proofs: null first", "verifyCellKZGProofBatch",
            NULL_LIST,
            () -> LibLumora.verifyCellKZGProofBatch(
                CTX, points(1), one, new byte[][] {bytes(7)}, null)),
        check("null cell indices", "recoverCellsAndKZGProofs", NULL_LIST,
            () -> LibLumora.recoverCellsAndKZGProofs(CTX, null, cells(64))),
        check("null cell at index 3", "recoverCellsAndKZGProofs", NULL_LIST,
            () -> LibLumora.recoverCellsAndKZGProofs(
                CTX, new long[64], withElement(cells(64), 3, null))),
        check("null proofs", "verifyBlobKzgProofBatch", NULL_LIST,
            () -> LibLumora.verifyBlobKzgProofBatch(CTX, new byte[][] {BLOB}, points(1), null)),
        check("wrong-size blob, then a null commitment: null first", "verifyBlobKzgProofBatch",
            NULL_LIST,
            () -> LibLumora.verifyBlobKzgProofBatch(
                CTX, new byte[][] {bytes(3)}, new byte[][] {null}, points(1))));
  }

  static Stream<Arguments> wrongSizes() {
    long[] one = {0};
    return Stream.of(
        check("100-byte blob", "computeCells", sizeReason("blob", BYTES_PER_BLOB, 100),
            () -> LibLumora.computeCells(CTX, bytes(100))),
        check("blob one byte long", "computeCellsAndKZGProofs",
            sizeReason("blob", BYTES_PER_BLOB, BYTES_PER_BLOB + 1),
            () -> LibLumora.computeCellsAndKZGProofs(CTX, bytes(BYTES_PER_BLOB + 1))),
        check("empty blob", "blobToKZGCommitment", sizeReason("blob", BYTES_PER_BLOB, 0),
            () -> LibLumora.blobToKZGCommitment(CTX, bytes(0))),
        check("short blob before a null z", "computeKzgProof",
            sizeReason("blob", BYTES_PER_BLOB, BYTES_PER_BLOB - 1),
            () -> LibLumora.computeKzgProof(CTX, bytes(BYTES_PER_BLOB - 1), null)),
        check("31-byte z", "computeKzgProof", sizeReason("z", 32, 31),
            () -> LibLumora.computeKzgProof(CTX, BLOB, bytes(31))),
        check("short blob", "computeBlobKzgProof",
            sizeReason("blob", BYTES_PER_BLOB, BYTES_PER_BLOB - 1),
            () -> LibLumora.computeBlobKzgProof(CTX, bytes(BYTES_PER_BLOB - 1), POINT)),
        check("49-byte commitment", "computeBlobKzgProof", sizeReason("commitment", 48, 49),
            () -> LibLumora.computeBlobKzgProof(CTX, BLOB, bytes(49))),
        check("47-byte commitment before a null z", "verifyKzgProof",
            sizeReason("commitment", 48, 47),
            () -> LibLumora.verifyKzgProof(CTX, bytes(47), null, SCALAR, POINT)),
        check("33-byte y", "verifyKzgProof", sizeReason("y", 32, 33),
            () -> LibLumora.verifyKzgProof(CTX, POINT, SCALAR, bytes(33), POINT)),
        check("empty proof", "verifyKzgProof", sizeReason("proof", 48, 0),
            () -> LibLumora.verifyKzgProof(CTX, POINT, SCALAR, SCALAR, bytes(0))),
        check("47-byte proof", "verifyBlobKzgProof", sizeReason("proof", 48, 47),
            () -> LibLumora.verifyBlobKzgProof(CTX, BLOB, POINT, bytes(47))),
        check("2047-byte cell and 47-byte commitment: cells first", "verifyCellKZGProofBatch",
            sizeReason("cell", BYTES_PER_CELL, 2047),
            () -> LibLumora.verifyCellKZGProofBatch(
                CTX, new byte[][] {bytes(47)}, one, new byte[][] {bytes(2047)}, points(1))),
        check("commitments 1 and 4 wrong: the first decides", "verifyCellKZGProofBatch",
            sizeReason("commitment", 48, 49),
            () -> LibLumora.verifyCellKZGProofBatch(
                CTX,
                withElement(withElement(points(5), 1, bytes(49)), 4, bytes(47)),
                new long[5],
                cells(5),
                points(5))),
        check("47-byte proof", "verifyCellKZGProofBatch", sizeReason("proof", 48, 47),
            () -> LibLumora.verifyCellKZGProofBatch(
                CTX, points(2), new long[2], cells(2), withElement(points(2), 1, bytes(47)))),
        check("2049-byte cell", "recoverCellsAndKZGProofs",
            sizeReason("cell", BYTES_PER_CELL, 2049),
            () -> LibLumora.recoverCellsAndKZGProofs(
                CTX, new long[64], withElement(cells(64), 63, bytes(2049)))),
        check("wrong-size blob and proof: blobs first", "verifyBlobKzgProofBatch",
            sizeReason("blob", BYTES_PER_BLOB, 5),
            () -> LibLumora.verifyBlobKzgProofBatch(
                CTX, new byte[][] {BLOB, bytes(5)}, points(2), new byte[][] {POINT, bytes(9)})),
        check("second commitment 47 bytes", "verifyBlobKzgProofBatch",
            sizeReason("commitment", 48, 47),
            () -> LibLumora.verifyBlobKzgProofBatch(
                CTX, new byte[][] {BLOB, BLOB}, withElement(points(2), 1, bytes(47)), points(2))));
  }

  /** Every operation refuses the zero handle, but only once its arguments have passed. */
  static Stream<Arguments> zeroHandle() {
    long[] one = {0};
    return Stream.of(
        check("valid blob", "computeCellsAndKZGProofs", NULL_HANDLE,
            () -> LibLumora.computeCellsAndKZGProofs(0, BLOB)),
        check("valid blob", "computeCells", NULL_HANDLE, () -> LibLumora.computeCells(0, BLOB)),
        check("valid blob", "blobToKZGCommitment", NULL_HANDLE,
            () -> LibLumora.blobToKZGCommitment(0, BLOB)),
        check("valid lists", "verifyCellKZGProofBatch", NULL_HANDLE,
            () -> LibLumora.verifyCellKZGProofBatch(0, points(1), one, cells(1), points(1))),
        check("empty lists", "verifyCellKZGProofBatch", NULL_HANDLE,
            () -> LibLumora.verifyCellKZGProofBatch(
                0, new byte[0][], new long[0], new byte[0][], new byte[0][])),
        check("valid lists", "recoverCellsAndKZGProofs", NULL_HANDLE,
            () -> LibLumora.recoverCellsAndKZGProofs(0, new long[64], cells(64))),
        check("valid blob and z", "computeKzgProof", NULL_HANDLE,
            () -> LibLumora.computeKzgProof(0, BLOB, SCALAR)),
        check("valid blob and commitment", "computeBlobKzgProof", NULL_HANDLE,
            () -> LibLumora.computeBlobKzgProof(0, BLOB, POINT)),
        check("valid arguments", "verifyKzgProof", NULL_HANDLE,
            () -> LibLumora.verifyKzgProof(0, POINT, SCALAR, SCALAR, POINT)),
        check("valid arguments", "verifyBlobKzgProof", NULL_HANDLE,
            () -> LibLumora.verifyBlobKzgProof(0, BLOB, POINT, POINT)),
        check("empty lists", "verifyBlobKzgProofBatch", NULL_HANDLE,
            () -> LibLumora.verifyBlobKzgProofBatch(0, new byte[0][], new byte[0][], new byte[0][])),
        check("a short blob is reported first", "computeCells", sizeReason("blob", BYTES_PER_BLOB, 1),
            () -> LibLumora.computeCells(0, bytes(1))),
        check("a null list is reported first", "verifyBlobKzgProofBatch", NULL_LIST,
            () -> LibLumora.verifyBlobKzgProofBatch(0, null, new byte[0][], new byte[0][])));
  }

  @ParameterizedTest(name = "{1}: {0}")
  @MethodSource("nullArguments")
  void nullArgumentsAreReported(Executable call, String method, String reason) {
    assertReason(method, reason, call);
  }

  @ParameterizedTest(name = "{1}: {0}")
  @MethodSource("wrongSizes")
  void wrongSizesAreReportedWithTheSizeMessage(Executable call, String method, String reason) {
    assertReason(method, reason, call);
  }

  @ParameterizedTest(name = "{1}: {0}")
  @MethodSource("zeroHandle")
  void zeroHandleIsRefusedAfterTheArgumentChecks(Executable call, String method, String reason) {
    assertReason(method, reason, call);
  }
}
