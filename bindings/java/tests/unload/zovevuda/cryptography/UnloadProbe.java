package zovevuda.cryptography;

/**
 * Runs inside a class loader of its own beside that loader's copy of LibLumora, so the native
 * library it loads belongs to that loader and is unloaded when the loader is collected. Only
 * java.lang types cross to the caller, which must keep no reference into the loader.
 */
public final class UnloadProbe {
  private UnloadProbe() {}

  /** System.load binds the library to the loader of its caller: this class's. */
  public static void load(String library) {
    System.load(library);
  }

  /** Commits to the blob on a new context, checks the blob proof, and returns the commitment. */
  public static byte[] commit(boolean usePrecomp, byte[] blob) {
    long ctx = LibLumora.DASContextNew(usePrecomp);
    try {
      byte[] commitment = LibLumora.blobToKZGCommitment(ctx, blob);
      byte[] proof = LibLumora.computeBlobKzgProof(ctx, blob, commitment);
      if (!LibLumora.verifyBlobKzgProof(ctx, blob, commitment, proof)) {
        throw new IllegalStateException("the blob's own proof fails");
      }
      return commitment;
    } finally {
      LibLumora.DASContextDestroy(ctx);
    }
  }
}
