package zovevuda.cryptography;

/**
 * The native methods of the lumora library, as a host declares them. A context
 * handle comes from {@link #DASContextNew} and is released once with {@link
 * #DASContextDestroy}. Every failure throws an IllegalArgumentException whose
 * message names the method; a verify method returns false only when
 * well-formed proofs fail their check.
 */
public final class LibLumora {
  private LibLumora() {}

  public static native long DASContextNew(boolean usePrecomp);

  public static native void DASContextDestroy(long ctxPtr);

  public static native CellsAndProofs computeCellsAndKZGProofs(long ctxPtr, byte[] blob);

  public static native Cells computeCells(long ctxPtr, byte[] blob);

  public static native byte[] blobToKZGCommitment(long ctxPtr, byte[] blob);

  public static native boolean verifyCellKZGProofBatch(
      long ctxPtr, byte[][] commitments, long[] cellIndices, byte[][] cells, byte[][] proofs);

  public static native CellsAndProofs recoverCellsAndKZGProofs(
      long ctxPtr, long[] cellIndices, byte[][] cells);

  /** Returns {proof (48 bytes), y (32 bytes)}. */
  public static native byte[][] computeKzgProof(long ctxPtr, byte[] blob, byte[] z);

  public static native byte[] computeBlobKzgProof(long ctxPtr, byte[] blob, byte[] commitment);

  public static native boolean verifyKzgProof(
      long ctxPtr, byte[] commitment, byte[] z, byte[] y, byte[] proof);

  public static native boolean verifyBlobKzgProof(
      long ctxPtr, byte[] blob, byte[] commitment, byte[] proof);

  public static native boolean verifyBlobKzgProofBatch(
      long ctxPtr, byte[][] blobs, byte[][] commitments, byte[][] proofs);
}
