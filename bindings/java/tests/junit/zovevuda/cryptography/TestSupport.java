package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Random;
import org.junit.jupiter.api.function.Executable;

/** The library, one shared context and sample data for every test class of this JVM. */
final class TestSupport {
  static final int BYTES_PER_BLOB = 131072;
  static final int BYTES_PER_CELL = 2048;
  static final int BYTES_PER_POINT = 48;
  static final int BYTES_PER_SCALAR = 32;
  static final int CELLS_PER_EXT_BLOB = 128;

  static {
    System.load(System.getProperty("lumora.library"));
  }

  private TestSupport() {}

  /** Context creation takes seconds: one context with precomputed tables serves every test. */
  private static final class Shared {
    static final long CONTEXT = LibLumora.DASContextNew(true);
  }

  static long context() {
    return Shared.CONTEXT;
  }

  /** A blob of canonical field elements: each 32-byte chunk's first byte stays below 0x73. */
  static byte[] randomBlob(long seed) {
    byte[] blob = new byte[BYTES_PER_BLOB];
    new Random(seed).nextBytes(blob);
    for (int i = 0; i < BYTES_PER_BLOB; i += BYTES_PER_SCALAR) {
      blob[i] &= 0x3f;
    }
    return blob;
  }

  static byte[] scalar(int value) {
    byte[] bytes = new byte[BYTES_PER_SCALAR];
    bytes[BYTES_PER_SCALAR - 1] = (byte) value;
    bytes[BYTES_PER_SCALAR - 2] = (byte) (value >>> 8);
    return bytes;
  }

  /** The compressed point at infinity: a valid commitment and proof. */
  static byte[] infinity() {
    byte[] point = new byte[BYTES_PER_POINT];
    point[0] = (byte) 0xc0;
    return point;
  }

  static byte[][] repeat(byte[] item, int count) {
    byte[][] items = new byte[count][];
    for (int i = 0; i < count; i++) {
      items[i] = item.clone();
    }
    return items;
  }

  static String message(String method, String reason) {
    return "function " + method + " has thrown an exception, with reason: " + reason;
  }

  static String sizeReason(String label, int expected, int got) {
    return label + " is not the correct size. expected: " + expected + "\ngot: " + got;
  }

  /** Runs a native call that must throw IllegalArgumentException with exactly this reason. */
  static void assertReason(String method, String reason, Executable call) {
    IllegalArgumentException thrown = assertThrows(IllegalArgumentException.class, call);
    assertEquals(message(method, reason), thrown.getMessage());
  }

  /** The debug text of a byte vector: "[b0, b1, ...]" in unsigned decimal. */
  static String debugBytes(byte[] bytes) {
    StringBuilder text = new StringBuilder("[");
    for (int i = 0; i < bytes.length; i++) {
      if (i != 0) text.append(", ");
      text.append(bytes[i] & 0xff);
    }
    return text.append(']').toString();
  }

  static byte[] hex(String text) {
    String digits = text.startsWith("0x") ? text.substring(2) : text;
    byte[] bytes = new byte[digits.length() / 2];
    for (int i = 0; i < bytes.length; i++) {
      bytes[i] = (byte) Integer.parseInt(digits.substring(2 * i, 2 * i + 2), 16);
    }
    return bytes;
  }
}
