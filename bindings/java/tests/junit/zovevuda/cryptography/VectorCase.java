package zovevuda.cryptography;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * One conformance case: the data.yaml of a case directory. The files use a small subset of YAML:
 * "input:" with indented "key: value" lines, then "output: value" or "output:" followed by "- value"
 * lines. A value is a quoted 0x hex string (byte[]), a flow list "[...]" of hex strings (List of
 * byte[]) or of integers (long[]), true, false or null.
 */
final class VectorCase {
  final String name;
  final Map<String, Object> input = new LinkedHashMap<>();
  final Object output;

  private VectorCase(String name, Object output) {
    this.name = name;
    this.output = output;
  }

  static VectorCase read(Path dataYaml) throws IOException {
    List<String> lines = Files.readAllLines(dataYaml);
    Map<String, Object> input = new LinkedHashMap<>();
    Object output = null;
    for (int i = 0; i < lines.size(); i++) {
      String line = lines.get(i);
      if (line.isBlank() || line.equals("input:")) continue;
      if (line.startsWith("  ")) {
        int colon = line.indexOf(':');
        input.put(line.substring(0, colon).trim(), value(line.substring(colon + 1)));
      } else if (line.startsWith("output:")) {
        String rest = line.substring("output:".length()).trim();
        if (!rest.isEmpty()) {
          output = value(rest);
        } else {
          List<Object> items = new ArrayList<>();
          while (i + 1 < lines.size() && lines.get(i + 1).startsWith("- ")) {
            items.add(value(lines.get(++i).substring(2)));
          }
          output = items;
        }
      } else {
        throw new IOException(dataYaml + ": unexpected line " + (i + 1));
      }
    }
    VectorCase vectorCase = new VectorCase(dataYaml.getParent().getFileName().toString(), output);
    vectorCase.input.putAll(input);
    return vectorCase;
  }

  private static Object value(String text) {
    String value = text.trim();
    switch (value) {
      case "null":
        return null;
      case "true":
        return Boolean.TRUE;
      case "false":
        return Boolean.FALSE;
      default:
        break;
    }
    if (value.startsWith("'")) return TestSupport.hex(value.substring(1, value.length() - 1));
    if (value.startsWith("[")) {
      String body = value.substring(1, value.length() - 1).trim();
      if (body.isEmpty()) return new ArrayList<byte[]>();
      String[] items = body.split(",");
      if (!items[0].trim().startsWith("'")) {
        long[] numbers = new long[items.length];
        for (int k = 0; k < items.length; k++) numbers[k] = Long.parseLong(items[k].trim());
        return numbers;
      }
      List<Object> list = new ArrayList<>();
      for (String item : items) list.add(value(item));
      return list;
    }
    throw new IllegalArgumentException("unsupported value: " + value);
  }

  byte[] bytes(String key) {
    return (byte[]) input.get(key);
  }

  /** A list of byte strings; an empty flow list "[]" reads as an empty list. */
  @SuppressWarnings("unchecked")
  byte[][] list(String key) {
    return ((List<byte[]>) input.get(key)).toArray(new byte[0][]);
  }

  /** A list of integers; "[]" reads as an empty list. */
  long[] longs(String key) {
    Object value = input.get(key);
    return value instanceof long[] ? (long[]) value : new long[0];
  }

  @Override
  public String toString() {
    return name;
  }
}
