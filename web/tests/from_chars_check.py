"""Compares how this machine's std::from_chars and the web build's stand-in
(web/compat/from_chars.cpp) read the same texts as doubles: the error, the
characters taken and the bits, in each format; and the value written back
by std::to_chars in the shortest fixed notation.
Usage: from_chars_check.py LINUX-BITS WEB-BITS COUNT SEED
LINUX-BITS and WEB-BITS are from_chars_bits built for this machine and for
the web build (a command run by sh: "node from_chars_bits.js")."""

import random
import re
import struct
import subprocess
import sys

# Texts at the edges of the rules: signs, points, exponents, words, ranges.
EDGES = """1.5 -1.5 +1 \x201 .5 5. -.5 - . -. 1e5 1E+5 1e-5 1e 1e+ 1e- 1.e3 .e3 0x1p3 1p3 ff.8p-1 -ff 1P-2 0
-0 00012 inf -inf INF infinity Infinity infin nan -nan NaN nan(abc_12) nan( nan() nan(a\x20b) 1e400 -1e400
1e-400 1e-310 2.2250738585072011e-308 2.2250738585072014e-308 4.9e-324 2.4703282292062327e-324
2.4703282292062328e-324 1.7976931348623157e308 1.7976931348623158e308 1.7976931348623159e308
0.1 0.30000000000000004441 9007199254740993 9007199254740992.5 123456789012345678901234567890
0.000000000000000000000000000000000000001 1_0 1,5 0.5x 23.838 0.001 DTMAX 4 4.0000000000000001""".split()
EDGES += ["", " ", "1 ", "12345678901234567890123456789012345678901234567890.5", "1" * 400 + ".5", "0." + "0" * 320 + "1"]


def texts(count, seed):
    rng = random.Random(seed)
    out = list(EDGES)
    for _ in range(count):
        kind = rng.randrange(4)
        if kind == 0:  # a double written exactly, halfway to its neighbour, or just off it
            bits = rng.getrandbits(63)
            value = struct.unpack("<d", struct.pack("<Q", bits))[0]
            if value != value or value in (float("inf"),):
                continue
            text = repr(value)
            if rng.random() < 0.5:
                nxt = struct.unpack("<d", struct.pack("<Q", bits + 1))[0]
                if nxt == nxt and nxt != float("inf"):
                    from decimal import Decimal, getcontext
                    getcontext().prec = 800
                    half = (Decimal(value) + Decimal(nxt)) / 2
                    text = format(half + rng.choice([0, 0, Decimal(10) ** (half.adjusted() - 40),
                                                     -Decimal(10) ** (half.adjusted() - 40)]), "e")
            out.append(("-" if rng.random() < 0.3 else "") + text.lstrip("-"))
        elif kind == 1:  # plain decimals as case files and canal write them
            out.append(f"{rng.choice(['', '-'])}{rng.randrange(10 ** rng.randrange(1, 8))}.{rng.randrange(10 ** rng.randrange(0, 10))}")
        elif kind == 2:  # random strings of number characters
            out.append("".join(rng.choice("0123456789.eE+-xpPaf") for _ in range(rng.randrange(1, 12))))
        else:  # long digit strings
            out.append("".join(rng.choice("0123456789") for _ in range(rng.randrange(15, 60))) + "e" + str(rng.randrange(-340, 310)))
    return out


def run(command, data):
    done = subprocess.run(command, shell=True, input=data, capture_output=True, timeout=600)
    if done.returncode != 0:
        sys.exit(f"{command}: exit status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode().splitlines()


def main():
    linux, web, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    cases = texts(count, seed)
    data = "".join(t + "\n" for t in cases).encode()
    expected, actual = run(linux, data), run(web, data)
    if len(expected) != len(cases) or len(actual) != len(cases):
        sys.exit(f"{len(cases)} texts, {len(expected)} lines from {linux}, {len(actual)} from {web}")
    # This machine's library reads a hexadecimal "1p+-4" as 1p-4 (two signs):
    # that one format of those texts is left out.
    def same(text, e, a):
        if re.search(r"[pP][+-][+-]", text):
            e, a = e.split(" ")[:9] + e.split(" ")[12:], a.split(" ")[:9] + a.split(" ")[12:]
        return e == a
    differ = [(t, e, a) for t, e, a in zip(cases, expected, actual) if not same(t, e, a)]
    for t, e, a in differ[:20]:
        print(f"{t!r}:\n  this machine {e}\n  web build    {a}")
    print(f"{len(cases)} texts in four formats, {len(differ)} read otherwise")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
