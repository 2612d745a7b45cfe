"""The vector kernel library as an audio engine sees it: libBrakkaLibAVX.so loaded with ctypes, its table filled by
init, and each kernel callable on numpy float32 buffers placed at a chosen distance from a 32-byte boundary.

Standard library and numpy only; shared by the engine (avxengine.py) and the library's tests.
"""

import ctypes
import pathlib

import numpy as np

VERSION = 1
VECTOR_BYTES = 32
POINTER_BYTES = 8
TABLE_BYTES = 128


class FloatPair(ctypes.Structure):
    """minMaxFloats' result, returned by value."""
    _fields_ = [("minimum", ctypes.c_float), ("maximum", ctypes.c_float)]


_p = ctypes.c_void_p
_n = ctypes.c_uint64
_f = ctypes.c_float

# Slot, name and prototype of each kernel, in the table's order.
KERNELS = [
    (1, "copyFloats", ctypes.CFUNCTYPE(None, _p, _p, _n)),
    (2, "fillFloats", ctypes.CFUNCTYPE(None, _p, _f, _n)),
    (3, "scaleFloats", ctypes.CFUNCTYPE(None, _p, _f, _n)),
    (4, "scaleFloatsTo", ctypes.CFUNCTYPE(None, _p, _p, _f, _n)),
    (5, "offsetFloats", ctypes.CFUNCTYPE(None, _p, _f, _n)),
    (6, "addFloats", ctypes.CFUNCTYPE(None, _p, _p, _n)),
    (7, "multiplyAddFloats", ctypes.CFUNCTYPE(None, _p, _p, _f, _n)),
    (8, "multiplyFloats", ctypes.CFUNCTYPE(None, _p, _p, _n)),
    (9, "clipFloats", ctypes.CFUNCTYPE(None, _p, _n)),
    (10, "fastExp2Floats", ctypes.CFUNCTYPE(None, _p, _n)),
    (11, "blendFloats", ctypes.CFUNCTYPE(None, _p, _p, _n, ctypes.c_bool)),
    (12, "minMaxFloats", ctypes.CFUNCTYPE(FloatPair, _p, _n)),
    (13, "peakAbsFloats", ctypes.CFUNCTYPE(_f, _p, _n)),
    (14, "peakAbsFloats2", ctypes.CFUNCTYPE(_f, _p, _p, _n)),
    (15, "sumAbsFloats", ctypes.CFUNCTYPE(_f, _p, _n)),
]


class VectorKernelTable(ctypes.Structure):
    """The caller's table: the 32-bit version, then one pointer per kernel (8 bytes past the start, 8 apart)."""
    _fields_ = [("version", ctypes.c_uint32)] + [(name, ctypes.c_void_p) for _, name, _ in KERNELS]


def avx_missing_reason():
    """Why the kernels cannot run on this processor, or None. The library itself never tests the processor."""
    try:
        cpuinfo = pathlib.Path("/proc/cpuinfo").read_text()
    except OSError as error:
        return f"cannot read /proc/cpuinfo: {error}"
    for line in cpuinfo.splitlines():
        if line.startswith("flags"):
            return None if "avx" in line.split(":", 1)[1].split() else "the processor has no AVX"
    return "/proc/cpuinfo lists no processor flags"


class KernelLibrary:
    """The loaded library and its filled table; each kernel is an attribute named as in the table."""

    def __init__(self, path):
        self.library = ctypes.CDLL(str(path))
        self.init = self.library.init
        self.init.argtypes = [ctypes.c_void_p]
        self.init.restype = ctypes.c_bool
        self.table = VectorKernelTable()
        if not self.init(ctypes.addressof(self.table)):
            raise RuntimeError(f"init of {path} returned false")
        if self.table.version != VERSION:
            raise RuntimeError(f"{path} fills version {self.table.version}, not {VERSION}")
        for _, name, prototype in KERNELS:
            setattr(self, name, prototype(getattr(self.table, name)))


class Buffer:
    """A numpy float32 view of n elements that starts `offset` bytes past a 32-byte boundary, inside a larger block
    whose guard bytes on either side let a test see any write outside the view."""

    GUARD = 64
    PATTERN = 0xA5

    def __init__(self, values, offset=0):
        values = np.asarray(values, dtype=np.float32)
        self.n = len(values)
        self.raw = np.full(self.n * 4 + 2 * self.GUARD + VECTOR_BYTES, self.PATTERN, dtype=np.uint8)
        base = self.raw.ctypes.data
        self.start = (-base) % VECTOR_BYTES + self.GUARD + offset
        self.view = self.raw[self.start:self.start + self.n * 4].view(np.float32)
        self.view[:] = values
        self.address = base + self.start

    def guards_intact(self):
        return bool(np.all(self.raw[:self.start] == self.PATTERN) and
                    np.all(self.raw[self.start + self.n * 4:] == self.PATTERN))

    def values(self):
        return self.view.copy()
