#!/usr/bin/env python3
"""Build-time helper for linking two copies of blst into one library.

blst 0.3.10 picks its MULX/ADX code at compile time, so the library carries
two builds of it and chooses one when it is loaded. This script:

  rename    merges the objects of one build into a relocatable object
            (`ld -r`) and prefixes every global symbol it defines, so two
            builds can sit side by side and each still calls its own code
            (on ELF the symbols are also made hidden);
  generate  reads blst.h (through the C preprocessor) and writes the forwarding
            layer: one table of function pointers per build and a public
            blst_* function per prototype that jumps through the table chosen
            at load time.

Outputs go to the build directory only.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

IDENT = re.compile(r"[A-Za-z_]\w*")
C_QUALIFIERS = {"const", "volatile", "restrict", "struct", "union", "enum",
                "unsigned", "signed"}


def run(cmd, **kwargs):
    proc = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if proc.returncode != 0:
        sys.exit(f"blst_dispatch: {' '.join(cmd)} failed:\n{proc.stderr}")
    sys.stderr.write(proc.stderr)
    return proc.stdout


def preprocess(cc, header):
    return run([cc, "-E", "-P", "-x", "c", header])


def split_statements(text):
    """Top-level declarations: split at ';' outside braces."""
    out, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
        elif ch == ";" and depth == 0:
            out.append(" ".join(text[start:i].split()))
            start = i + 1
    return [s for s in out if s]


def split_params(text):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


def param_name(param, func):
    core = re.sub(r"(\s*\[[^\]]*\])+$", "", param).strip()
    idents = [t for t in IDENT.findall(core) if t not in C_QUALIFIERS]
    if core.endswith("*") or len(idents) < 2:
        sys.exit(f"blst_dispatch: unnamed parameter '{param}' in {func}")
    return idents[-1]


class Function:
    def __init__(self, ret, name, params):
        self.ret, self.name = ret, name
        self.params = [] if params in ("", "void") else split_params(params)
        self.args = [param_name(p, name) for p in self.params]

    def param_list(self):
        return ", ".join(self.params) if self.params else "void"


FUNC = re.compile(r"^(?P<ret>.*?[\s*])(?P<name>blst_\w+)\s*\((?P<params>.*)\)$")
DATA = re.compile(r"^extern\s+(?P<type>[^()]*?)\s+(?P<name>\w+)$")


def parse_header(cc, header):
    functions, data = [], []
    for stmt in split_statements(preprocess(cc, header)):
        if stmt.startswith("typedef"):
            continue
        m = DATA.match(stmt)
        if m:
            data.append(m.group("name"))
            continue
        m = FUNC.match(stmt)
        if m:
            functions.append(Function(m.group("ret").strip(), m.group("name"),
                                      m.group("params").strip()))
    if not functions:
        sys.exit(f"blst_dispatch: no prototypes found in {header}")
    return functions, data


def defined_globals(nm, obj):
    names = []
    for line in run([nm, "-P", "-g", "--defined-only", obj]).splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[1] not in ("U", "w", "v"):
            names.append(fields[0])
    return names


def symbol_prefix(names):
    """Mach-O puts an underscore before every C name; ELF and COFF x64 do not."""
    return "_" if "_blst_fr_mul" in names and "blst_fr_mul" not in names else ""


def hide_elf_globals(path):
    """Gives every defined global symbol hidden visibility (ELF64 little-endian
    only). A few of blst's assembly routines are declared without .hidden; the
    renamed copies are internal to this library and must never be exported."""
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
            return
        shoff, = struct.unpack_from("<Q", data, 0x28)
        shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
        for i in range(shnum):
            sh = shoff + i * shentsize
            sh_type, = struct.unpack_from("<I", data, sh + 4)
            if sh_type != 2:  # SHT_SYMTAB
                continue
            offset, size = struct.unpack_from("<QQ", data, sh + 24)
            entsize, = struct.unpack_from("<Q", data, sh + 56)
            for sym in range(offset, offset + size, entsize):
                binding = data[sym + 4] >> 4
                shndx, = struct.unpack_from("<H", data, sym + 6)
                if binding in (1, 2) and shndx != 0:  # GLOBAL or WEAK, defined
                    data[sym + 5] = (data[sym + 5] & ~3) | 2  # STV_HIDDEN
        f.seek(0)
        f.write(data)


def cmd_rename(args):
    keep = set()
    if args.keep_header_data:
        _, keep = parse_header(args.cc, args.header)
        keep = set(keep)
    out_dir = os.path.dirname(os.path.abspath(args.output))
    with tempfile.TemporaryDirectory(dir=out_dir) as tmp:
        merged = os.path.join(tmp, "merged.o")
        run([args.ld, "-r", "-o", merged] + args.objects)
        names = defined_globals(args.nm, merged)
        mangle = symbol_prefix(names)
        mapping, plain = [], []
        for sym in names:
            c_name = sym[len(mangle):]
            plain.append(c_name)
            if c_name in keep:
                continue
            mapping.append(f"{sym} {mangle}{args.prefix}{c_name}\n")
        map_file = os.path.join(tmp, "rename.map")
        with open(map_file, "w") as f:
            f.writelines(mapping)
        renamed = os.path.join(tmp, "renamed.o")
        run([args.objcopy, f"--redefine-syms={map_file}", merged, renamed])
        hide_elf_globals(renamed)
        left = [s for s in defined_globals(args.nm, renamed)
                if s[len(mangle):] not in keep and not s[len(mangle):].startswith(args.prefix)]
        if left:
            sys.exit(f"blst_dispatch: symbols left unrenamed: {left}")
        os.replace(renamed, args.output)
    write_if_changed(args.symbols, "".join(f"{n}\n" for n in sorted(plain)))


def read_lines(path):
    with open(path) as f:
        return set(f.read().split())


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def cmd_generate(args):
    functions, _ = parse_header(args.cc, args.header)
    copies = [(name, prefix, read_lines(syms)) for name, prefix, syms in
              (c.split(":", 2) for c in args.copy)]
    # A prototype without a definition (blst declares a few) was never callable.
    kept = [f for f in functions if all(f.name in syms for _, _, syms in copies)]
    missing = sorted(f.name for f in functions if f not in kept)

    hidden = "LUMORA_BLST_HIDDEN"
    out = []
    w = out.append
    w("/* Generated by cmake/blst_dispatch.py from blst.h and blst_aux.h. Do not edit. */\n")
    if missing:
        w(f"/* Declared but not defined by blst: {', '.join(missing)}. */\n")
    w("\n#include \"blst.h\"\n\n")
    w("#if defined(__GNUC__) && !defined(_WIN32)\n")
    w(f"# define {hidden} __attribute__((visibility(\"hidden\")))\n")
    w("#else\n")
    w(f"# define {hidden}\n")
    w("#endif\n\n")
    w("struct lumora_blst_table {\n")
    for f in kept:
        w(f"    {f.ret} (*{f.name})({f.param_list()});\n")
    w("};\n\n")
    for copy, prefix, _ in copies:
        for f in kept:
            w(f"{hidden} {f.ret} {prefix}{f.name}({f.param_list()});\n")
        w(f"\nstatic const struct lumora_blst_table lumora_blst_{copy}_table = {{\n")
        for f in kept:
            w(f"    {prefix}{f.name},\n")
        w("};\n\n")
    w("/* Starts at the copy that runs everywhere, so calls made before the\n"
      "   load-time probe are safe. */\n")
    w(f"static const struct lumora_blst_table *lumora_blst_active = &lumora_blst_{args.default}_table;\n\n")
    for f in kept:
        ret = "" if f.ret == "void" else "return "
        w(f"{f.ret} {f.name}({f.param_list()})\n")
        w(f"{{ {ret}lumora_blst_active->{f.name}({', '.join(f.args)}); }}\n")
    write_if_changed(args.output, "".join(out))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = p.add_subparsers(dest="cmd", required=True)

    r = sub.add_parser("rename")
    r.add_argument("--ld", required=True)
    r.add_argument("--nm", required=True)
    r.add_argument("--objcopy", required=True)
    r.add_argument("--prefix", required=True)
    r.add_argument("--output", required=True)
    r.add_argument("--symbols", required=True, help="where to list the C names defined")
    r.add_argument("--keep-header-data", action="store_true",
                   help="leave the data objects declared in the header under their own names")
    r.add_argument("--cc")
    r.add_argument("--header")
    r.add_argument("objects", nargs="+")

    g = sub.add_parser("generate")
    g.add_argument("--cc", required=True)
    g.add_argument("--header", required=True)
    g.add_argument("--copy", action="append", required=True,
                   help="name:prefix:symbol-list, one per build of blst")
    g.add_argument("--default", required=True, help="copy used before the probe runs")
    g.add_argument("--output", required=True)

    args = p.parse_args()
    {"rename": cmd_rename, "generate": cmd_generate}[args.cmd](args)


if __name__ == "__main__":
    main()
