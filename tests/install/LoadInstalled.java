import zovevuda.cryptography.LibLumora;

/** Loads the installed library by name, as a Java host does, and uses it once. */
public final class LoadInstalled {
  public static void main(String[] args) {
    System.loadLibrary("java_lumora");
    long ctx = LibLumora.DASContextNew(false);
    byte[] commitment = LibLumora.blobToKZGCommitment(ctx, new byte[131072]);
    LibLumora.DASContextDestroy(ctx);
    // The zero blob commits to the point at infinity.
    if (commitment.length != 48 || (commitment[0] & 0xff) != 0xc0) {
      throw new AssertionError("unexpected commitment of the zero blob");
    }
    System.out.println("java: System.loadLibrary(\"java_lumora\") and one call succeeded");
  }
}
