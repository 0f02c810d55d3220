package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.BooleanSupplier;
import java.util.function.Supplier;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;

/**
 * The differential workload of tests/differential/workload.cpp, made through the Java methods. Each
 * line (a digest of what a call returned, a verdict, or the reason of its exception) must equal the
 * one the C interface gives, recorded in the file named by the system property lumora.digests.
 */
class DifferentialTest {
  private static final String PREFIX_END = " has thrown an exception, with reason: ";
  private static final long[] SEEDS = {1, 2, 3};

  private static final byte[] MODULUS =
      TestSupport.hex("73eda753299d7d483339d80809a1d80553bda402fffe5bfeffffffff00000001");

  private static byte[] sha256(byte[]... parts) {
    try {
      MessageDigest digest = MessageDigest.getInstance("SHA-256");
      for (byte[] part : parts) digest.update(part);
      return digest.digest();
    } catch (NoSuchAlgorithmException e) {
      throw new IllegalStateException(e);
    }
  }

  private static byte[] be(long value, int bytes) {
    byte[] out = new byte[bytes];
    for (int i = 0; i < bytes; i++) out[i] = (byte) (value >>> (8 * (bytes - 1 - i)));
    return out;
  }

  /** SHA-256 of the tag, the seed (8 bytes) and, unless negative, the index (4 bytes), top bits cleared. */
  private static byte[] tagged(String tag, long seed, int index) {
    byte[] tagBytes = tag.getBytes(StandardCharsets.US_ASCII);
    byte[] element =
        index < 0 ? sha256(tagBytes, be(seed, 8)) : sha256(tagBytes, be(seed, 8), be(index, 4));
    element[0] &= 0x3f;
    return element;
  }

  static byte[] blob(long seed) {
    byte[] blob = new byte[TestSupport.BYTES_PER_BLOB];
    for (int i = 0; i < TestSupport.BYTES_PER_BLOB / TestSupport.BYTES_PER_SCALAR; i++) {
      System.arraycopy(
          tagged("lumora differential blob", seed, i),
          0,
          blob,
          i * TestSupport.BYTES_PER_SCALAR,
          TestSupport.BYTES_PER_SCALAR);
    }
    return blob;
  }

  static byte[] z(long seed) {
    return tagged("lumora differential z", seed, -1);
  }

  private static String hex(byte[] bytes) {
    StringBuilder text = new StringBuilder();
    for (byte b : bytes) text.append(String.format("%02x", b & 0xff));
    return text.toString();
  }

  private static String digest(byte[][] items) {
    return hex(sha256(items));
  }

  /** The reason of the library's exception: the C message for the same inputs. */
  private static String reason(IllegalArgumentException e) {
    String message = e.getMessage();
    int end = message.indexOf(PREFIX_END);
    return end < 0 ? "unexpected message: " + message : message.substring(end + PREFIX_END.length());
  }

  private static String produced(Supplier<String> call) {
    try {
      return call.get();
    } catch (IllegalArgumentException e) {
      return reason(e);
    }
  }

  private static String verdict(BooleanSupplier call) {
    try {
      return call.getAsBoolean() ? "1" : "0";
    } catch (IllegalArgumentException e) {
      return reason(e);
    }
  }

  private static final class Extended {
    byte[] blob;
    byte[] commitment;
    CellsAndProofs cellsAndProofs;
    byte[] blobProof;
  }

  static List<String> lines(long ctx, long[] seeds) {
    List<String> out = new ArrayList<>();
    List<Extended> extended = new ArrayList<>();
    for (long seed : seeds) {
      String s = seed + " ";
      Extended e = new Extended();
      e.blob = blob(seed);
      e.commitment = LibLumora.blobToKZGCommitment(ctx, e.blob);
      out.add(s + "commitment " + hex(e.commitment));
      out.add(s + "cells " + produced(() -> digest(LibLumora.computeCells(ctx, e.blob).cells)));
      e.cellsAndProofs = LibLumora.computeCellsAndKZGProofs(ctx, e.blob);
      out.add(
          s
              + "cells_and_proofs "
              + digest(e.cellsAndProofs.cells)
              + " "
              + digest(e.cellsAndProofs.proofs));

      long[] odd = new long[64];
      byte[][] oddCells = new byte[64][];
      for (int k = 0; k < 64; k++) {
        odd[k] = 127 - 2 * k;
        oddCells[k] = e.cellsAndProofs.cells[(int) odd[k]];
      }
      out.add(
          s
              + "recover "
              + produced(
                  () -> {
                    CellsAndProofs r = LibLumora.recoverCellsAndKZGProofs(ctx, odd, oddCells);
                    return digest(r.cells) + " " + digest(r.proofs);
                  }));

      byte[] zs = z(seed);
      byte[][] proofAndY = LibLumora.computeKzgProof(ctx, e.blob, zs);
      out.add(s + "kzg_proof " + hex(proofAndY[0]) + " " + hex(proofAndY[1]));
      e.blobProof = LibLumora.computeBlobKzgProof(ctx, e.blob, e.commitment);
      out.add(s + "blob_proof " + hex(e.blobProof));

      out.add(
          s
              + "verify_kzg_proof "
              + verdict(
                  () -> LibLumora.verifyKzgProof(ctx, e.commitment, zs, proofAndY[1], proofAndY[0])));
      byte[] otherY = proofAndY[1].clone();
      otherY[31] ^= 1;
      out.add(
          s
              + "verify_kzg_proof_other_y "
              + verdict(() -> LibLumora.verifyKzgProof(ctx, e.commitment, zs, otherY, proofAndY[0])));
      out.add(
          s
              + "verify_blob_kzg_proof "
              + verdict(() -> LibLumora.verifyBlobKzgProof(ctx, e.blob, e.commitment, e.blobProof)));
      int[] some = {0, 5, 64, 127};
      byte[][] someCells = new byte[4][];
      byte[][] someProofs = new byte[4][];
      long[] someIndices = new long[4];
      for (int k = 0; k < 4; k++) {
        someIndices[k] = some[k];
        someCells[k] = e.cellsAndProofs.cells[some[k]];
        someProofs[k] = e.cellsAndProofs.proofs[some[k]];
      }
      out.add(
          s
              + "verify_cell_batch "
              + verdict(
                  () ->
                      LibLumora.verifyCellKZGProofBatch(
                          ctx,
                          TestSupport.repeat(e.commitment, 4),
                          someIndices,
                          someCells,
                          someProofs)));
      extended.add(e);
    }
    if (extended.size() < 2) return out;

    Extended a = extended.get(0);
    Extended b = extended.get(1);
    int n = extended.size();
    byte[][] blobs = new byte[n][];
    byte[][] commitments = new byte[n][];
    byte[][] proofs = new byte[n][];
    for (int i = 0; i < n; i++) {
      blobs[i] = extended.get(i).blob;
      commitments[i] = extended.get(i).commitment;
      proofs[i] = extended.get(i).blobProof;
    }
    out.add(
        "blob_batch "
            + verdict(() -> LibLumora.verifyBlobKzgProofBatch(ctx, blobs, commitments, proofs)));
    byte[][] rotated = new byte[n][];
    for (int i = 0; i < n; i++) rotated[i] = proofs[(i + 1) % n];
    out.add(
        "blob_batch_rotated "
            + verdict(() -> LibLumora.verifyBlobKzgProofBatch(ctx, blobs, commitments, rotated)));
    out.add(
        "cell_batch_two_rows "
            + verdict(
                () ->
                    LibLumora.verifyCellKZGProofBatch(
                        ctx,
                        new byte[][] {a.commitment, b.commitment, a.commitment},
                        new long[] {1, 1, 100},
                        new byte[][] {
                          a.cellsAndProofs.cells[1], b.cellsAndProofs.cells[1], a.cellsAndProofs.cells[100]
                        },
                        new byte[][] {
                          a.cellsAndProofs.proofs[1],
                          b.cellsAndProofs.proofs[1],
                          a.cellsAndProofs.proofs[100]
                        })));
    out.add(
        "cell_batch_swapped "
            + verdict(
                () ->
                    LibLumora.verifyCellKZGProofBatch(
                        ctx,
                        new byte[][] {a.commitment, b.commitment},
                        new long[] {1, 1},
                        new byte[][] {b.cellsAndProofs.cells[1], a.cellsAndProofs.cells[1]},
                        new byte[][] {b.cellsAndProofs.proofs[1], a.cellsAndProofs.proofs[1]})));

    byte[] badBlob = a.blob.clone();
    System.arraycopy(MODULUS, 0, badBlob, 7 * 32, 32);
    out.add("error commitment " + produced(() -> hex(LibLumora.blobToKZGCommitment(ctx, badBlob))));
    out.add(
        "error cells "
            + produced(() -> digest(LibLumora.computeCellsAndKZGProofs(ctx, badBlob).cells)));
    byte[] allOnes = new byte[32];
    Arrays.fill(allOnes, (byte) 0xff);
    out.add(
        "error kzg_proof_z "
            + produced(() -> hex(LibLumora.computeKzgProof(ctx, a.blob, allOnes)[0])));
    byte[] offSubgroup = new byte[48];
    offSubgroup[0] = (byte) 0x80;
    out.add(
        "error blob_proof_commitment "
            + produced(() -> hex(LibLumora.computeBlobKzgProof(ctx, a.blob, offSubgroup))));
    out.add(
        "error verify_kzg_proof "
            + verdict(() -> LibLumora.verifyKzgProof(ctx, a.commitment, allOnes, allOnes, offSubgroup)));
    out.add(
        "error recover_repeated "
            + produced(
                () ->
                    digest(
                        LibLumora.recoverCellsAndKZGProofs(
                                ctx, new long[64], TestSupport.repeat(a.cellsAndProofs.cells[0], 64))
                            .cells)));
    long[] few = new long[63];
    byte[][] fewCells = new byte[63][];
    for (int i = 0; i < 63; i++) {
      few[i] = i;
      fewCells[i] = a.cellsAndProofs.cells[i];
    }
    out.add(
        "error recover_few "
            + produced(() -> digest(LibLumora.recoverCellsAndKZGProofs(ctx, few, fewCells).cells)));
    out.add(
        "error cell_batch_lengths "
            + verdict(
                () ->
                    LibLumora.verifyCellKZGProofBatch(
                        ctx,
                        new byte[][] {a.commitment, a.commitment},
                        new long[] {0, 1},
                        new byte[][] {a.cellsAndProofs.cells[0]},
                        new byte[][] {a.cellsAndProofs.proofs[0], a.cellsAndProofs.proofs[1]})));
    out.add(
        "error cell_batch_index "
            + verdict(
                () ->
                    LibLumora.verifyCellKZGProofBatch(
                        ctx,
                        new byte[][] {a.commitment},
                        new long[] {128},
                        new byte[][] {a.cellsAndProofs.cells[0]},
                        new byte[][] {a.cellsAndProofs.proofs[0]})));
    out.add(
        "error blob_batch_lengths "
            + verdict(
                () ->
                    LibLumora.verifyBlobKzgProofBatch(
                        ctx, blobs, new byte[][] {a.commitment}, proofs)));
    return out;
  }

  @Test
  void everyLineMatchesTheCInterface() throws IOException {
    List<String> recorded =
        Files.readAllLines(Path.of(System.getProperty("lumora.digests"))).stream()
            .filter(line -> !line.isEmpty() && !line.startsWith("#"))
            .collect(Collectors.toList());
    assertFalse(recorded.isEmpty());
    List<String> got = lines(TestSupport.context(), SEEDS);
    assertEquals(recorded.size(), got.size());
    for (int i = 0; i < recorded.size(); i++) {
      assertEquals(recorded.get(i), got.get(i), "line " + i);
    }
  }
}
