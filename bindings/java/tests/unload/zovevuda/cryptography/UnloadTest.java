package zovevuda.cryptography;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.ref.WeakReference;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Random;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * The virtual machine unloads a native library when the class loader that loaded it is collected,
 * and the library must survive that: its thread pool outlives every call. Each round loads
 * LibLumora and the library in a class loader of its own, whose parent cannot see the host's
 * classes, uses them, and drops the loader until it is collected. A library still held by a dead
 * loader cannot be loaded by another, so the rounds after the first prove the unload happened.
 */
class UnloadTest {
  private static final String LIBRARY = System.getProperty("lumora.library");
  private static final Path HOST_JAR = Path.of(System.getProperty("lumora.hostJar"));
  private static final String PROBE = "zovevuda.cryptography.UnloadProbe";
  private static final String HOST_CLASS = "zovevuda.cryptography.LibLumora";
  private static final long LOAD_DEADLINE_NANOS = 10_000_000_000L;

  private static final byte[] BLOB = blob();

  /** Canonical field elements: each 32-byte chunk's first byte stays below 0x73. */
  private static byte[] blob() {
    byte[] blob = new byte[131072];
    new Random(7).nextBytes(blob);
    for (int i = 0; i < blob.length; i += 32) {
      blob[i] &= 0x3f;
    }
    return blob;
  }

  private record Round(WeakReference<ClassLoader> loader, byte[] commitment) {}

  @Test
  void libraryUnloadsWithItsClassLoaderAndLoadsAgain() throws Throwable {
    assertThrows(
        ClassNotFoundException.class,
        () -> Class.forName(HOST_CLASS),
        "the host's classes must not be on the test's class path");

    byte[] first = null;
    boolean[] usePrecomp = {true, false, false};
    for (int round = 0; round < usePrecomp.length; round++) {
      // A host thread of its own makes the calls and, like a pooled thread of
      // a real host, outlives the unload: it exits only afterwards.
      ExecutorService host = Executors.newSingleThreadExecutor();
      Round done;
      try {
        boolean precomp = usePrecomp[round];
        boolean mayWait = round > 0;
        done = host.submit(() -> runInOwnLoader(precomp, mayWait)).get();
      } catch (ExecutionException e) {
        host.shutdown();
        throw e.getCause();
      }
      awaitCollection(done.loader(), round);
      // The virtual machine's cleaner unloads the library soon after.
      Thread.sleep(200);
      host.shutdown();
      assertTrue(host.awaitTermination(60, TimeUnit.SECONDS), "the host thread did not exit");

      if (first == null) {
        first = done.commitment();
        assertEquals(48, first.length);
        assertFalse(Arrays.equals(new byte[48], first));
      } else {
        assertArrayEquals(first, done.commitment(), "round " + round);
      }
    }
  }

  /**
   * Loads the probe in a new loader, loads the library from it, commits to the blob, and returns
   * the loader only as a weak reference. A loader after the first may have to wait for the
   * virtual machine's cleaner to finish unloading the library from the previous one.
   */
  private static Round runInOwnLoader(boolean usePrecomp, boolean mayWait) throws Exception {
    URL probeJar = UnloadTest.class.getProtectionDomain().getCodeSource().getLocation();
    URL[] urls = {HOST_JAR.toUri().toURL(), probeJar};
    try (URLClassLoader loader =
        new URLClassLoader("lumora-unload", urls, ClassLoader.getPlatformClassLoader())) {
      Class<?> probe = Class.forName(PROBE, true, loader);
      assertSame(loader, probe.getClassLoader());
      assertSame(loader, Class.forName(HOST_CLASS, false, loader).getClassLoader());
      load(probe.getMethod("load", String.class), mayWait);
      Method commit = probe.getMethod("commit", boolean.class, byte[].class);
      byte[] commitment = (byte[]) invoke(commit, usePrecomp, BLOB);
      return new Round(new WeakReference<>(loader), commitment);
    }
  }

  private static void load(Method load, boolean mayWait) throws Exception {
    long start = System.nanoTime();
    while (true) {
      try {
        invoke(load, LIBRARY);
        return;
      } catch (UnsatisfiedLinkError e) {
        boolean heldElsewhere = String.valueOf(e.getMessage()).contains("another classloader");
        if (!mayWait || !heldElsewhere) throw e;
        if (System.nanoTime() - start > LOAD_DEADLINE_NANOS) {
          fail("the library was never unloaded from the collected loader: " + e.getMessage());
        }
        System.gc();
        Thread.sleep(20);
      }
    }
  }

  /** Method.invoke, rethrowing what the method threw. */
  private static Object invoke(Method method, Object... arguments) throws Exception {
    try {
      return method.invoke(null, arguments);
    } catch (InvocationTargetException e) {
      if (e.getCause() instanceof Error error) throw error;
      if (e.getCause() instanceof Exception exception) throw exception;
      throw e;
    }
  }

  private static void awaitCollection(WeakReference<ClassLoader> loader, int round)
      throws InterruptedException {
    for (int i = 0; i < 200 && loader.get() != null; i++) {
      System.gc();
      Thread.sleep(25);
    }
    assertNull(loader.get(), "the class loader of round " + round + " was never collected");
  }
}
