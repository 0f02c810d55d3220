package zovevuda.cryptography;

/** The 128 cells of an extended blob, in cell-index order. */
public final class Cells {
  public final byte[][] cells;

  public Cells(byte[][] cells) {
    this.cells = cells;
  }
}
