#!/usr/bin/env python3
"""The vector kernel library through ctypes, as an audio engine calls it, against numpy float32 arithmetic done in
the kernels' own order of single-precision steps.

Usage: kernel_table_tests.py LIBRARY [unittest arguments]. Exits 77 (skipped) with the reason where numpy or AVX is
missing.
"""

import ctypes
import ctypes.util
import faulthandler
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools" / "avxengine"))

SIZES = [0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1000]
OFFSETS = [0, 4, 8, 28]  # bytes past a 32-byte boundary
LIBRARY = None

try:
    import numpy as np
    from kerneltable import Buffer, KernelLibrary, KERNELS, TABLE_BYTES, avx_missing_reason
except ImportError as error:
    np = None
    IMPORT_ERROR = error

if np is not None:
    F = np.float32
    RNG = np.random.default_rng(20260518)


def bits(values):
    return np.asarray(values, dtype=np.float32).view(np.uint32)


def random_values(n, low=-4.0, high=4.0):
    return RNG.uniform(low, high, n).astype(np.float32)


def exp2_reference(x):
    """fastExp2Floats in float32 steps: r nearest (ties to even), d = x - r, ((d * 0.248 + 0.708) * d + 1) * 2^r."""
    x = np.asarray(x, dtype=np.float32)
    r = np.rint(x)
    d = x - r
    t = d * np.array([0x3E7DF3B6], dtype=np.uint32).view(np.float32)[0]
    t = t + np.array([0x3F353F7D], dtype=np.uint32).view(np.float32)[0]
    t = t * d
    t = t + F(1)
    power = ((r.astype(np.int32) + 127).astype(np.uint32) << np.uint32(23)).view(np.float32)
    return t * power


def sum_abs_reference(values, address):
    """sumAbsFloats' order: fewer than 8 one by one; otherwise the elements before the 32-byte boundary (none when
    the address is not a multiple of 4) one by one, whole 32-element steps in eight lanes, the lanes added as
    (l0 + l4, ..., l3 + l7) then (s0 + s2) + (s1 + s3), and the rest one by one."""
    x = np.abs(np.asarray(values, dtype=np.float32))
    n = len(x)
    total = F(0)
    i = 0
    if n >= 8:
        head = min(n, ((32 - address % 32) % 32) // 4) if address % 4 == 0 else 0
        for i in range(head):
            total = F(total + x[i])
        i = head
        steps = (n - head) // 32
        if steps:
            lanes = np.zeros(8, dtype=np.float32)
            for k in range(steps * 4):
                lanes = lanes + x[head + 8 * k:head + 8 * k + 8]
            s4 = lanes[:4] + lanes[4:]
            total = F(total + F(F(s4[0] + s4[2]) + F(s4[1] + s4[3])))
            i = head + steps * 32
    for j in range(i, n):
        total = F(total + x[j])
    return total


class GuardedRegion:
    """Pages of memory between two inaccessible pages, so that a kernel that reads or writes one byte outside the
    buffers placed against either end faults at once."""

    PROT_NONE, PROT_READ_WRITE = 0, 3

    def __init__(self, size):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.mmap.restype = ctypes.c_void_p
        self.libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_long]
        self.libc.mprotect.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
        self.libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
        page = 4096
        self.inner = (size + page - 1) // page * page
        self.total = self.inner + 2 * page
        map_private_anonymous = 0x22
        self.base = self.libc.mmap(None, self.total, self.PROT_READ_WRITE, map_private_anonymous, -1, 0)
        if self.base in (None, ctypes.c_void_p(-1).value):
            raise OSError(ctypes.get_errno(), "mmap failed")
        self.libc.mprotect(self.base, page, self.PROT_NONE)
        self.libc.mprotect(self.base + page + self.inner, page, self.PROT_NONE)
        self.start = self.base + page
        self.end = self.start + self.inner

    def floats(self, address, n):
        return np.ctypeslib.as_array((ctypes.c_float * n).from_address(address)) if n else np.zeros(0, np.float32)

    def close(self):
        self.libc.munmap(self.base, self.total)


class KernelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = KernelLibrary(LIBRARY)

    def assertSameBits(self, actual, expected, what=""):
        actual, expected = np.asarray(actual, np.float32), np.asarray(expected, np.float32)
        if not np.array_equal(bits(actual), bits(expected)):
            wrong = np.nonzero(bits(actual) != bits(expected))[0]
            i = wrong[0]
            self.fail(f"{what}: {len(wrong)} elements differ, first at {i}: {actual[i]!r} != {expected[i]!r}")

    def assertGuards(self, *buffers):
        for buffer in buffers:
            self.assertTrue(buffer.guards_intact(), "a kernel wrote outside its buffer")


class InitTest(KernelTest):
    def test_init_writes_version_and_fifteen_pointers_only(self):
        init = self.lib.init
        raw = (ctypes.c_uint8 * (TABLE_BYTES + 16))(*([0xC3] * (TABLE_BYTES + 16)))
        self.assertTrue(init(ctypes.addressof(raw)))
        first = bytes(raw)
        self.assertEqual(first[0:4], (1).to_bytes(4, "little"))
        self.assertEqual(first[4:8], b"\xC3" * 4, "the padding after the version is the caller's")
        self.assertEqual(first[TABLE_BYTES:], b"\xC3" * 16, "nothing past the last pointer")
        pointers = [int.from_bytes(first[8 * slot:8 * slot + 8], "little") for slot in range(1, 16)]
        self.assertEqual(len(set(pointers)), 15)
        self.assertNotIn(0, pointers)
        for (slot, name, _), pointer in zip(KERNELS, pointers):
            self.assertEqual(getattr(self.lib.table, name), pointer, f"slot {slot} is {name}")
        self.assertTrue(init(ctypes.addressof(raw)))
        self.assertEqual(bytes(raw), first, "a second call gives the same table")


# Element-wise kernels: name, number of buffer inputs, scalar arguments, reference over the inputs.
ELEMENTWISE = [
    ("scaleFloats", 1, (F(-0.37),), lambda p: p * F(-0.37)),
    ("offsetFloats", 1, (F(1.7),), lambda p: p + F(1.7)),
    ("addFloats", 2, (), lambda a, b: a + b),
    ("multiplyAddFloats", 2, (F(0.61),), lambda a, b: a + b * F(0.61)),
    ("multiplyFloats", 2, (), lambda a, b: a * b),
    ("clipFloats", 1, (), lambda p: np.maximum(F(-1), np.minimum(p, F(1)))),
    ("fastExp2Floats", 1, (), exp2_reference),
    ("blendFloats", 2, (True,), lambda p, c: (F(1) - np.maximum(c, F(0))) * p),
    ("blendFloats", 2, (False,), lambda p, c: (np.minimum(c, F(0)) + F(1)) * p),
] if np is not None else []


def call_elementwise(lib, name, addresses, scalars, n):
    kernel = getattr(lib, name)
    if name == "blendFloats":
        kernel(addresses[0], addresses[1], n, *scalars)
    elif len(addresses) == 2:
        kernel(addresses[0], addresses[1], *scalars, n)
    else:
        kernel(addresses[0], *scalars, n)


def inputs_for(name, n):
    if name == "fastExp2Floats":
        return random_values(n, -126.0, 127.0)
    if name == "blendFloats":
        return random_values(n, -1.5, 1.5)
    return random_values(n)


class ElementwiseTest(KernelTest):
    def test_kernels_against_numpy_on_every_path(self):
        for name, inputs, scalars, reference in ELEMENTWISE:
            for n in SIZES:
                for k, offset in enumerate(OFFSETS):
                    # The second input at the same offset and at another one: alignment changes only the speed.
                    for other in ([offset, OFFSETS[(k + 1) % 4]] if inputs == 2 else [None]):
                        with self.subTest(kernel=name, flag=scalars, n=n, offset=offset, other=other):
                            first = random_values(n) if inputs == 2 else inputs_for(name, n)
                            values = [first] + ([inputs_for(name, n)] if inputs == 2 else [])
                            buffers = [Buffer(values[0], offset)] + ([Buffer(values[1], other)] if inputs == 2 else [])
                            call_elementwise(self.lib, name, [b.address for b in buffers], scalars, n)
                            self.assertSameBits(buffers[0].view, reference(*values), name)
                            if inputs == 2:
                                self.assertSameBits(buffers[1].view, values[1], "the second input is unchanged")
                            self.assertGuards(*buffers)

    def test_scale_floats_to_into_another_buffer(self):
        for n in SIZES:
            for k, offset in enumerate(OFFSETS):
                for dst_offset in (offset, OFFSETS[(k + 1) % 4]):
                    with self.subTest(n=n, src=offset, dst=dst_offset):
                        values = random_values(n)
                        src, dst = Buffer(values, offset), Buffer(np.full(n, 9.0), dst_offset)
                        self.lib.scaleFloatsTo(dst.address, src.address, F(2.3), n)
                        self.assertSameBits(dst.view, values * F(2.3), "scaleFloatsTo")
                        self.assertSameBits(src.view, values, "the source is unchanged")
                        self.assertGuards(src, dst)

    def test_in_place_use_equals_a_rising_loop(self):
        cases = [
            ("addFloats", lambda p: self.lib.addFloats(p, p, n), lambda v: v + v),
            ("multiplyAddFloats", lambda p: self.lib.multiplyAddFloats(p, p, F(0.3), n), lambda v: v + v * F(0.3)),
            ("multiplyFloats", lambda p: self.lib.multiplyFloats(p, p, n), lambda v: v * v),
            ("scaleFloatsTo", lambda p: self.lib.scaleFloatsTo(p, p, F(-1.9), n), lambda v: v * F(-1.9)),
            ("blendFloats", lambda p: self.lib.blendFloats(p, p, n, True),
             lambda v: (F(1) - np.maximum(v, F(0))) * v),
            ("blendFloats", lambda p: self.lib.blendFloats(p, p, n, False),
             lambda v: (np.minimum(v, F(0)) + F(1)) * v),
        ]
        for name, call, reference in cases:
            for n in SIZES:
                for offset in OFFSETS:
                    with self.subTest(kernel=name, n=n, offset=offset):
                        values = random_values(n, -1.5, 1.5)
                        buffer = Buffer(values, offset)
                        call(buffer.address)
                        self.assertSameBits(buffer.view, reference(values), name)
                        self.assertGuards(buffer)

    def test_multiply_add_is_never_fused(self):
        # a = -(b * s rounded): unfused, a + b * s is exactly 0; fused, it is the product's rounding error.
        for n in (7, 1000):
            for offset in OFFSETS:
                with self.subTest(n=n, offset=offset):
                    b = RNG.uniform(1.0, 2.0, n).astype(np.float32)
                    s = F(1.0 + 3 * 2.0 ** -23)
                    a = -(b * s)
                    fused = a.astype(np.float64) + b.astype(np.float64) * np.float64(s)
                    self.assertGreater(np.count_nonzero(fused), n // 2, "the values tell fused from unfused")
                    buffers = Buffer(a, offset), Buffer(b, offset)
                    self.lib.multiplyAddFloats(buffers[0].address, buffers[1].address, s, n)
                    self.assertSameBits(buffers[0].view, np.zeros(n, np.float32), "a + b * s rounded")

    def test_fast_exp2_over_its_range_bit_for_bit(self):
        # Every 64th from -126 to 127: every integer and every tie half-way between two.
        grid = (np.arange(-126 * 64, 127 * 64 + 1) / 64).astype(np.float32)
        for offset in (0, 4):
            with self.subTest(offset=offset):
                buffer = Buffer(grid, offset)
                self.lib.fastExp2Floats(buffer.address, len(grid))
                self.assertSameBits(buffer.view, exp2_reference(grid), "fastExp2Floats")

    def test_fast_exp2_rounds_ties_to_even_whatever_the_rounding_mode(self):
        libm = ctypes.CDLL(ctypes.util.find_library("m"))
        fe_upward = 0x800
        # Ties go to the even integer; under a rounding mode followed blindly, 0.3 would take r = 1 (about 1.252, not
        # 1.235) and -0.7 r = 0.
        values = np.array([0.5, 2.5, 0.3, 2.2, -0.7, -1.5], dtype=np.float32)
        nearest = exp2_reference(values)
        for copies, offset in ((1, 4), (8, 0)):  # the scalar path, the vector path
            with self.subTest(path="scalar" if copies == 1 else "vector"):
                buffer = Buffer(np.tile(values, copies), offset)
                self.assertEqual(libm.fesetround(fe_upward), 0)
                try:
                    self.assertEqual(libm.fegetround(), fe_upward)
                    self.lib.fastExp2Floats(buffer.address, len(values) * copies)
                finally:
                    libm.fesetround(0)
                # The quadratic itself is rounded upward here, a few units in the last place at most.
                np.testing.assert_allclose(buffer.view, np.tile(nearest, copies), rtol=1e-6)
                np.testing.assert_allclose(buffer.view[:2], [1.416, 5.664], rtol=1e-6)


class MemoryTest(KernelTest):
    def test_copy_floats_with_overlaps_both_ways(self):
        for n in SIZES:
            for shift in (0, 1, 3, 8, 13, -1, -3, -8, -13):
                for offset in (0, 4):
                    with self.subTest(n=n, shift=shift, offset=offset):
                        values = random_values(n + 32)
                        buffer = Buffer(values, offset)
                        src = 16
                        self.lib.copyFloats(buffer.address + 4 * (src + shift), buffer.address + 4 * src, n)
                        expected = values.copy()
                        expected[src + shift:src + shift + n] = values[src:src + n]
                        self.assertSameBits(buffer.view, expected, "copyFloats")
                        self.assertGuards(buffer)

    def test_copy_floats_between_buffers(self):
        for n in SIZES:
            for k, offset in enumerate(OFFSETS):
                with self.subTest(n=n, offset=offset):
                    values = random_values(n)
                    src, dst = Buffer(values, offset), Buffer(np.zeros(n), OFFSETS[(k + 1) % 4])
                    self.lib.copyFloats(dst.address, src.address, n)
                    self.assertSameBits(dst.view, values, "copyFloats")
                    self.assertGuards(src, dst)

    def test_fill_floats_on_each_path(self):
        # Offset 0 with n a multiple of 8: eight at a time; otherwise +0 clears the bytes at once and every other
        # value, -0 included, is stored one by one. The result is the same on every path.
        for value in (0.0, -0.0, -2.75):
            for n in SIZES:
                for offset in OFFSETS:
                    with self.subTest(value=value, n=n, offset=offset):
                        buffer = Buffer(random_values(n), offset)
                        self.lib.fillFloats(buffer.address, F(value), n)
                        self.assertSameBits(buffer.view, np.full(n, value, np.float32), "fillFloats")
                        self.assertGuards(buffer)


class ReductionTest(KernelTest):
    def test_min_max_floats(self):
        for n in SIZES[1:]:
            for offset in OFFSETS:
                with self.subTest(n=n, offset=offset):
                    values = random_values(n)
                    buffer = Buffer(values, offset)
                    pair = self.lib.minMaxFloats(buffer.address, n)
                    self.assertEqual((pair.minimum, pair.maximum), (values.min(), values.max()))
                    self.assertSameBits(buffer.view, values, "the source is unchanged")

    def test_min_max_floats_of_nothing_reads_nothing(self):
        pair = self.lib.minMaxFloats(None, 0)
        self.assertEqual((pair.minimum, pair.maximum), (0.0, 0.0))

    def test_peak_abs_floats(self):
        for n in SIZES:
            for k, offset in enumerate(OFFSETS + [2]):
                with self.subTest(n=n, offset=offset):
                    a, b = random_values(n), random_values(n)
                    buffer_a, buffer_b = Buffer(a, offset), Buffer(b, OFFSETS[k % 4])
                    peak_a = np.abs(a).max() if n else F(0)
                    peak_ab = max(peak_a, np.abs(b).max()) if n else F(0)
                    self.assertEqual(self.lib.peakAbsFloats(buffer_a.address, n), peak_a)
                    self.assertEqual(self.lib.peakAbsFloats2(buffer_a.address, buffer_b.address, n), peak_ab)

    def test_sum_abs_floats_in_its_order_of_additions(self):
        # Offsets 2 and 30: not even 4-byte aligned, the middle part in two groups of four lanes.
        for n in SIZES:
            for offset in OFFSETS + [2, 30]:
                with self.subTest(n=n, offset=offset):
                    values = random_values(n)
                    buffer = Buffer(values, offset)
                    total = self.lib.sumAbsFloats(buffer.address, n)
                    self.assertSameBits([total], [sum_abs_reference(values, buffer.address)], "sumAbsFloats")
                    exact = np.abs(values.astype(np.float64)).sum()
                    self.assertLessEqual(abs(total - exact), n * 2.0 ** -24 * exact, "within the rounding of n sums")


class EdgeCaseTest(KernelTest):
    def test_nothing_to_do(self):
        for offset in (0, 4, 2):
            with self.subTest(offset=offset):
                buffer = Buffer([], offset)
                p = buffer.address
                lib = self.lib
                for call in (lambda: lib.copyFloats(p, p + 8, 0), lambda: lib.fillFloats(p, F(1), 0),
                             lambda: lib.scaleFloats(p, F(2), 0), lambda: lib.scaleFloatsTo(p, p, F(2), 0),
                             lambda: lib.offsetFloats(p, F(2), 0), lambda: lib.addFloats(p, p, 0),
                             lambda: lib.multiplyAddFloats(p, p, F(2), 0), lambda: lib.multiplyFloats(p, p, 0),
                             lambda: lib.clipFloats(p, 0), lambda: lib.fastExp2Floats(p, 0),
                             lambda: lib.blendFloats(p, p, 0, True), lambda: lib.blendFloats(p, p, 0, False)):
                    call()
                self.assertGuards(buffer)
                self.assertEqual(lib.peakAbsFloats(p, 0), 0.0)
                self.assertEqual(lib.peakAbsFloats2(p, p, 0), 0.0)
                self.assertEqual(lib.sumAbsFloats(p, 0), 0.0)

    def test_scale_floats_on_thirteen_floats_past_a_boundary(self):
        values = random_values(13)
        buffer = Buffer(values, 4)
        self.lib.scaleFloats(buffer.address, F(0.7), 13)
        self.assertSameBits(buffer.view, [F(v * F(0.7)) for v in values], "scaleFloats")
        src, dst = Buffer(values, 4), Buffer(np.zeros(13), 0)
        self.lib.scaleFloatsTo(dst.address, src.address, F(0.7), 13)
        self.assertSameBits(dst.view, [F(v * F(0.7)) for v in values], "scaleFloatsTo")

    def test_element_values(self):
        cases = [
            ("clipFloats", [1.5, -3.0, 0.25], None, [1.0, -1.0, 0.25]),
            ("fastExp2Floats", [0.0, 1.0, -1.0], None, [1.0, 2.0, 0.5]),
            ("blendFloats", [3.0, 3.0], ([0.5, -1.0], True), [1.5, 3.0]),
            ("blendFloats", [3.0, 3.0], ([0.5, -1.0], False), [3.0, 0.0]),
        ]
        for name, values, control, expected in cases:
            # As listed, and repeated to 24 elements on a boundary and past one: the vector and scalar paths.
            for copies, offset in ((1, 0), (8, 0), (8, 4)):
                with self.subTest(kernel=name, control=control, copies=copies, offset=offset):
                    buffer = Buffer(np.tile(values, copies), offset)
                    n = len(values) * copies
                    if control is None:
                        getattr(self.lib, name)(buffer.address, n)
                    else:
                        c = Buffer(np.tile(control[0], copies), offset)
                        self.lib.blendFloats(buffer.address, c.address, n, control[1])
                    self.assertSameBits(buffer.view, np.tile(expected, copies), name)
        x = Buffer([0.5, 1.5], 0)
        self.lib.fastExp2Floats(x.address, 2)
        np.testing.assert_allclose(x.view, [1.416, 2.832], rtol=1e-6)

    def test_reduction_values(self):
        a, b = Buffer([-3.0, 1.0]), Buffer([2.0, 2.5])
        self.assertEqual(self.lib.peakAbsFloats2(a.address, b.address, 2), 3.0)
        pair = self.lib.minMaxFloats(Buffer([3.0, -1.0, 2.0]).address, 3)
        self.assertEqual((pair.minimum, pair.maximum), (-1.0, 3.0))
        self.assertEqual(self.lib.sumAbsFloats(Buffer([-1.0, 2.0, -3.0]).address, 3), 6.0)
        self.assertEqual(self.lib.sumAbsFloats(Buffer([-1.0] * 8 + [2.0] * 8, 0).address, 16), 24.0)

    def test_no_kernel_touches_memory_outside_its_buffers(self):
        # Every buffer ends against an inaccessible page (and so starts at every alignment the sizes give), then
        # starts against one.
        lib = self.lib
        for n in SIZES:
            for against in ("end", "start"):
                with self.subTest(n=n, against=against):
                    regions = [GuardedRegion(4 * n) for _ in range(2)]
                    try:
                        a, b = (r.end - 4 * n if against == "end" else r.start for r in regions)
                        for r, address in zip(regions, (a, b)):
                            r.floats(address, n)[:] = random_values(n, -1.5, 1.5)
                        lib.copyFloats(a, b, n)
                        lib.scaleFloatsTo(a, b, F(0.5), n)
                        for call in (lib.scaleFloats, lib.offsetFloats):
                            call(a, F(0.5), n)
                        for call in (lib.addFloats, lib.multiplyFloats, lib.peakAbsFloats2):
                            call(a, b, n)
                        lib.multiplyAddFloats(a, b, F(0.5), n)
                        lib.blendFloats(a, b, n, True)
                        for call in (lib.clipFloats, lib.fastExp2Floats, lib.peakAbsFloats, lib.sumAbsFloats):
                            call(a, n)
                        if n:
                            lib.minMaxFloats(a, n)
                        for value in (0.0, 1.0):
                            lib.fillFloats(a, F(value), n)
                    finally:
                        for r in regions:
                            r.close()


def main():
    global LIBRARY
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    LIBRARY = sys.argv.pop(1)
    if np is None:
        print(f"SKIP: numpy is missing ({IMPORT_ERROR}); install python3-numpy", file=sys.stderr)
        return 77
    reason = avx_missing_reason()
    if reason:
        print(f"SKIP: {reason}", file=sys.stderr)
        return 77
    faulthandler.enable()  # a kernel that strays outside its buffers faults: say where
    result = unittest.main(exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
