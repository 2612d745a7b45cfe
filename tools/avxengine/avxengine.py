#!/usr/bin/env python3
"""avxengine: a small outside audio engine for the vector kernel library. It loads libBrakkaLibAVX.so, fills its
table through init, runs each of the fifteen kernels on one block of samples and prints the kernel's result beside
numpy's and the time of one call of each (through ctypes, so a call's fixed cost of about a microsecond is part of
both columns).

numpy computes each result its own way: the element-wise kernels must match it bit for bit; fastExp2Floats is an
approximation of numpy's exp2 (its quadratic is off by at most 0.291%), and sumAbsFloats adds in another order than
numpy's pairwise sum (within the rounding of n additions).

  avxengine.py [--library PATH] [--block N] [--offset BYTES] [--check]

--check runs the block from a 32-byte boundary and 4 bytes past one, with a short timing, and exits 1 where a result
is outside its allowance.
"""

import argparse
import pathlib
import statistics
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

try:
    import numpy as np
except ImportError as error:
    print(f"avxengine needs numpy ({error}); install python3-numpy", file=sys.stderr)
    sys.exit(77)

from kerneltable import Buffer, KernelLibrary, avx_missing_reason  # noqa: E402

F = np.float32
EXP2_ALLOWANCE = 3e-3  # the quadratic's largest relative error against 2^d on [-0.5, 0.5] is 0.291%


class Kernel:
    """One kernel run: its buffers, the call through the table, numpy's way to the same result, and how close the two
    must be (None: bit for bit)."""

    def __init__(self, name, inputs, call, numpy_result, allowance=None, mutates=True):
        self.name = name
        self.inputs = inputs
        self.call = call
        self.numpy_result = numpy_result
        self.allowance = allowance
        self.mutates = mutates


def make_kernels(lib, n, offset, rng):
    def block(low=-4.0, high=4.0):
        return rng.uniform(low, high, n).astype(np.float32)

    s = F(0.75)
    x, y = block(), block()
    control = block(-1.0, 1.0)
    exponents = block(-20.0, 20.0)
    dst = Buffer(np.zeros(n), offset)

    def element_wise(name, values, call, numpy_result, allowance=None):
        buffers = [Buffer(v, offset) for v in values]
        return Kernel(name, buffers, lambda: call(*[b.address for b in buffers]) or buffers[0].view,
                      numpy_result, allowance)

    def reduction(name, values, call, numpy_result, allowance=None):
        buffers = [Buffer(v, offset) for v in values]
        return Kernel(name, buffers, lambda: call(*[b.address for b in buffers]), numpy_result, allowance,
                      mutates=False)

    def into_dst(name, call, numpy_result):
        src = Buffer(x, offset)
        return Kernel(name, [src], lambda: call(dst.address, src.address) or dst.view, numpy_result, mutates=False)

    def min_max(p):
        pair = lib.minMaxFloats(p, n)
        return np.array([pair.minimum, pair.maximum], dtype=np.float32)

    return [
        into_dst("copyFloats", lambda d, p: lib.copyFloats(d, p, n), lambda: x.copy()),
        Kernel("fillFloats", [], lambda: lib.fillFloats(dst.address, s, n) or dst.view, lambda: np.full(n, s),
               mutates=False),
        element_wise("scaleFloats", [x], lambda p: lib.scaleFloats(p, s, n), lambda: x * s),
        into_dst("scaleFloatsTo", lambda d, p: lib.scaleFloatsTo(d, p, s, n), lambda: x * s),
        element_wise("offsetFloats", [x], lambda p: lib.offsetFloats(p, s, n), lambda: x + s),
        element_wise("addFloats", [x, y], lambda a, b: lib.addFloats(a, b, n), lambda: x + y),
        element_wise("multiplyAddFloats", [x, y], lambda a, b: lib.multiplyAddFloats(a, b, s, n), lambda: x + y * s),
        element_wise("multiplyFloats", [x, y], lambda a, b: lib.multiplyFloats(a, b, n), lambda: x * y),
        element_wise("clipFloats", [x], lambda p: lib.clipFloats(p, n), lambda: np.clip(x, F(-1), F(1))),
        element_wise("fastExp2Floats", [exponents], lambda p: lib.fastExp2Floats(p, n), lambda: np.exp2(exponents),
                     EXP2_ALLOWANCE),
        element_wise("blendFloats", [x, control], lambda p, c: lib.blendFloats(p, c, n, True),
                     lambda: (F(1) - np.maximum(control, F(0))) * x),
        reduction("minMaxFloats", [x], min_max,
                  lambda: np.array([x.min(), x.max()], dtype=np.float32) if n else np.zeros(2, np.float32)),
        reduction("peakAbsFloats", [x], lambda p: lib.peakAbsFloats(p, n),
                  lambda: np.abs(x).max(initial=F(0))),
        reduction("peakAbsFloats2", [x, y], lambda a, b: lib.peakAbsFloats2(a, b, n),
                  lambda: max(np.abs(x).max(initial=F(0)), np.abs(y).max(initial=F(0)))),
        reduction("sumAbsFloats", [x], lambda p: lib.sumAbsFloats(p, n), lambda: np.abs(x).sum(dtype=np.float32),
                  n * 2.0 ** -24),
    ]


def agreement(result, expected, allowance):
    """(text, within allowance) for a kernel's result against numpy's."""
    result = np.atleast_1d(np.asarray(result, dtype=np.float32))
    expected = np.atleast_1d(np.asarray(expected, dtype=np.float32))
    if np.array_equal(result.view(np.uint32), expected.view(np.uint32)):
        return "same bits", True
    if allowance is None:
        first = int(np.nonzero(result.view(np.uint32) != expected.view(np.uint32))[0][0])
        return f"differs at {first}", False
    scale = np.maximum(np.abs(expected.astype(np.float64)), np.finfo(np.float32).tiny)
    relative = float(np.max(np.abs(result.astype(np.float64) - expected) / scale))
    return f"{relative:.1e} relative", relative <= allowance


def shown(values):
    values = np.atleast_1d(values)
    if len(values) <= 2:
        return "(" + ", ".join(f"{v:.6g}" for v in values) + ")"
    return "[" + ", ".join(f"{v:.4g}" for v in values[:3]) + ", ...]"


def microseconds_per_call(call, restore, calls, batches):
    """Median over batches of one call's time; in-place kernels get their inputs back before each call, and that
    restoring is timed on its own and taken off."""
    def batch(with_call):
        start = time.perf_counter_ns()
        for _ in range(calls):
            restore()
            if with_call:
                call()
        return time.perf_counter_ns() - start

    samples = []
    for _ in range(batches):
        samples.append((batch(True) - batch(False)) / calls / 1000)
    return max(0.0, statistics.median(samples))


def run(lib, n, offset, calls, batches, rng):
    print(f"block of {n} floats, {offset} bytes past a 32-byte boundary; times in microseconds per call")
    print(f"{'kernel':<18} {'result':<32} {'numpy':<32} {'agreement':<17} {'kernel':>8} {'numpy':>8}")
    failures = []
    for kernel in make_kernels(lib, n, offset, rng):
        originals = [b.values() for b in kernel.inputs]

        def restore():
            for b, values in zip(kernel.inputs, originals):
                b.view[:] = values

        result = np.copy(kernel.call())
        expected = kernel.numpy_result()
        text, ok = agreement(result, expected, kernel.allowance)
        if not ok or not all(b.guards_intact() for b in kernel.inputs):
            failures.append(kernel.name)
        keep = restore if kernel.mutates else (lambda: None)
        kernel_us = microseconds_per_call(kernel.call, keep, calls, batches)
        numpy_us = microseconds_per_call(kernel.numpy_result, keep, calls, batches)
        print(f"{kernel.name:<18} {shown(result):<32} {shown(expected):<32} {text:<17} {kernel_us:8.2f} "
              f"{numpy_us:8.2f}")
    return failures


def default_library():
    return HERE.parents[1] / "build" / "lib" / "libBrakkaLibAVX.so"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--library", type=pathlib.Path, default=default_library(),
                        help="the library to load (default: %(default)s)")
    parser.add_argument("--block", type=int, default=1024, help="floats per block (default: %(default)s)")
    parser.add_argument("--offset", type=int, default=0, choices=range(0, 32, 4), metavar="BYTES",
                        help="start this many bytes past a 32-byte boundary, a multiple of 4 (default: 0)")
    parser.add_argument("--check", action="store_true",
                        help="offsets 0 and 4, short timing; exit 1 where a result is outside its allowance")
    args = parser.parse_args()
    if args.block < 0:
        parser.error("--block must not be negative")

    reason = avx_missing_reason()
    if reason:
        print(f"avxengine: {reason}; the kernels need AVX", file=sys.stderr)
        return 77
    if not args.library.exists():
        print(f"avxengine: {args.library} does not exist; build the target BrakkaLibAVX", file=sys.stderr)
        return 2
    lib = KernelLibrary(args.library)
    print(f"{args.library.name}: table version {lib.table.version}")
    rng = np.random.default_rng(1024)
    offsets = [0, 4] if args.check else [args.offset]
    calls, batches = (20, 3) if args.check else (2000, 9)
    failures = []
    for offset in offsets:
        failures += run(lib, args.block, offset, calls, batches, rng)
    if failures:
        print(f"outside the allowance: {', '.join(failures)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
