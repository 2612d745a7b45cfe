#!/usr/bin/env python3
"""What objdump sees in the vector kernel library: init is its only export, the kernels call nothing of the runtime
but memmove and memset, and no instruction needs more than AVX (no AVX2, no FMA, no AVX-512).

Usage: library_image_tests.py LIBRARY [unittest arguments]. Exits 77 (skipped) with the reason without objdump.
"""

import re
import shutil
import subprocess
import sys
import unittest

LIBRARY = None

# Symbols the C runtime's start-up and shut-down code of every shared library refers to, weakly.
START_UP_SYMBOLS = {"__cxa_finalize", "__gmon_start__", "_ITM_registerTMCloneTable", "_ITM_deregisterTMCloneTable"}

# Instructions that AVX2 added and whose operands do not give them away (the rest are the packed-integer
# instructions on ymm registers, which AVX has only for xmm).
AVX2_MNEMONICS = {
    "vpbroadcastb", "vpbroadcastw", "vpbroadcastd", "vpbroadcastq", "vbroadcasti128", "vperm2i128", "vpermd",
    "vpermps", "vpermq", "vpermpd", "vextracti128", "vinserti128", "vpmaskmovd", "vpmaskmovq", "vpsllvd", "vpsllvq",
    "vpsrlvd", "vpsrlvq", "vpsravd", "vpblendd", "vgatherdps", "vgatherdpd", "vgatherqps", "vgatherqpd",
    "vpgatherdd", "vpgatherdq", "vpgatherqd", "vpgatherqq",
}
# Packed-integer-named instructions that AVX itself has on ymm registers.
AVX_YMM_P_MNEMONICS = {"vptest", "vpermilps", "vpermilpd", "vperm2f128"}


def newer_than_avx(mnemonic, operands):
    """Why one disassembled instruction needs more than AVX, or None."""
    if re.match(r"v(fn?m(add|sub)|fmaddsub|fmsubadd)", mnemonic):
        return "FMA"
    if "zmm" in operands or re.search(r"%k[0-7]", operands) or "{" in operands:
        return "AVX-512"
    if mnemonic.rstrip("lqwb") in AVX2_MNEMONICS or mnemonic in AVX2_MNEMONICS:
        return "AVX2"
    if mnemonic.startswith("vp") and "ymm" in operands and mnemonic not in AVX_YMM_P_MNEMONICS:
        return "AVX2 (packed integers on ymm)"
    if mnemonic in ("vbroadcastss", "vbroadcastsd") and operands.startswith("%xmm"):
        return "AVX2 (broadcast from a register)"
    if mnemonic == "vmovntdqa" and "ymm" in operands:
        return "AVX2"
    return None


def instructions(disassembly):
    """(address, mnemonic, operands) of each instruction line of `objdump -d --no-show-raw-insn`."""
    for line in disassembly.splitlines():
        match = re.match(r"\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if match:
            yield match.group(1), match.group(2), match.group(3)


def objdump(*arguments):
    return subprocess.run(["objdump", *arguments, LIBRARY], check=True, capture_output=True, text=True).stdout


class InstructionClassifierTest(unittest.TestCase):
    """The check below only means something if it tells these apart."""

    def test_tells_newer_instructions_from_avx(self):
        newer = [
            ("vfmadd231ps", "%ymm2,%ymm1,%ymm0"), ("vfnmsub213ss", "%xmm2,%xmm1,%xmm0"),
            ("vpaddd", "%ymm2,%ymm1,%ymm0"), ("vpslld", "$0x17,%ymm0,%ymm0"), ("vpbroadcastd", "%xmm0,%ymm0"),
            ("vbroadcastss", "%xmm0,%ymm0"), ("vextracti128", "$0x1,%ymm0,%xmm1"), ("vpermd", "%ymm1,%ymm2,%ymm0"),
            ("vaddps", "%zmm1,%zmm2,%zmm0"), ("vmovups", "%ymm0,(%rdi){%k1}"),
        ]
        avx = [
            ("vaddps", "%ymm2,%ymm1,%ymm0"), ("vpaddd", "%xmm2,%xmm1,%xmm0"), ("vpslld", "$0x17,%xmm0,%xmm0"),
            ("vbroadcastss", "0x10(%rip),%ymm0"), ("vextractf128", "$0x1,%ymm0,%xmm1"),
            ("vinsertf128", "$0x1,%xmm1,%ymm0,%ymm0"), ("vptest", "%ymm0,%ymm0"), ("vpermilps", "$0x1,%ymm0,%ymm1"),
            ("vroundps", "$0x8,%ymm0,%ymm1"), ("vcvttps2dq", "%ymm0,%ymm0"), ("vzeroupper", ""),
        ]
        for mnemonic, operands in newer:
            self.assertIsNotNone(newer_than_avx(mnemonic, operands), mnemonic)
        for mnemonic, operands in avx:
            self.assertIsNone(newer_than_avx(mnemonic, operands), mnemonic)


class LibraryImageTest(unittest.TestCase):
    def test_no_instruction_needs_more_than_avx(self):
        listing = list(instructions(objdump("-d", "--no-show-raw-insn")))
        found = [(address, mnemonic, operands, why) for address, mnemonic, operands in listing
                 for why in [newer_than_avx(mnemonic, operands)] if why]
        self.assertEqual(found, [])
        self.assertTrue(any(m == "vaddps" and "ymm" in o for _, m, o in listing),
                        "the kernels do use 256-bit AVX arithmetic")

    def dynamic_symbols(self):
        """(name, defined) of each entry of the dynamic symbol table."""
        symbols = []
        for line in objdump("-T").splitlines():
            fields = line.split()
            if len(fields) >= 6 and re.fullmatch(r"[0-9a-f]{16}", fields[0]):
                symbols.append((fields[-1], "*UND*" not in fields))
        return symbols

    def test_init_is_the_only_export(self):
        self.assertEqual([name for name, defined in self.dynamic_symbols() if defined], ["init"])

    def test_the_runtime_calls_are_memmove_and_memset(self):
        needed = {name for name, defined in self.dynamic_symbols() if not defined} - START_UP_SYMBOLS
        self.assertEqual(needed, {"memmove", "memset"})


def main():
    global LIBRARY
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    LIBRARY = sys.argv.pop(1)
    if shutil.which("objdump") is None:
        print("SKIP: objdump is missing; install binutils", file=sys.stderr)
        return 77
    if re.search(r"__(asan|ubsan|tsan)_", objdump("-T")):
        print("SKIP: this build instruments the library with sanitizers; its image is checked in the plain build",
              file=sys.stderr)
        return 77
    result = unittest.main(exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
