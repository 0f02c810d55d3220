package zovevuda.cryptography;

/** The 128 cells of an extended blob and their proofs; entry i of each belongs to cell i. */
public final class CellsAndProofs {
  public final byte[][] cells;
  public final byte[][] proofs;

  public CellsAndProofs(byte[][] cells, byte[][] proofs) {
    this.cells = cells;
    this.proofs = proofs;
  }
}
