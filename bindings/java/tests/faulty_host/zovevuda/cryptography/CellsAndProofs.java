package zovevuda.cryptography;

/** A host result class whose constructor refuses every result. */
public final class CellsAndProofs {
  public final byte[][] cells;
  public final byte[][] proofs;

  public CellsAndProofs(byte[][] cells, byte[][] proofs) {
    throw new IllegalStateException("CellsAndProofs refused by the host");
  }
}
