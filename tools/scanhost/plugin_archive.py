"""Plug-in collections in the portable binary archive, as the scanner writes and reads them: a reader for any
collection archive and a writer for a collection of one descriptor."""

import struct

SIGNATURE = b"serialization::archive"
LIBRARY_VERSION = 19
VST2_CLASS, VST3_CLASS = 1, 2


class ArchiveError(Exception):
    pass


class Descriptor:
    FIELDS = ("kind", "path", "last_write_time", "name", "vendor", "code", "category_flags", "vendor_version",
              "vst_version", "flag_c", "flag_a", "vst2_id", "vst3_cid", "compatible_ids")

    def __init__(self, kind, **fields):
        self.kind = kind
        self.path = ""
        self.last_write_time = 0
        self.name = ""
        self.vendor = ""
        self.code = 0
        self.category_flags = 0
        self.vendor_version = 0
        self.vst_version = 0
        self.flag_c = False
        self.flag_a = False
        self.vst2_id = 0
        self.vst3_cid = bytes(16)
        self.compatible_ids = []
        for key, value in fields.items():
            setattr(self, key, value)

    def as_dict(self):
        result = {key: getattr(self, key) for key in self.FIELDS}
        result["vst3_cid"] = self.vst3_cid.hex().upper()
        result["compatible_ids"] = [cid.hex().upper() for cid in self.compatible_ids]
        return result


class _Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0
        self.big_endian = False
        self.preambles = {}  # class -> (tracked, version)
        self.objects = 0  # object numbers handed out so far

    def raw(self, count):
        if count < 0 or self.at + count > len(self.data):
            raise ArchiveError("input stream error")
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk

    def integer(self, width):
        size = struct.unpack("b", self.raw(1))[0]
        if size == 0:
            return 0
        count = abs(size)
        if count > width:
            raise ArchiveError("integer cannot be represented")
        magnitude = self.raw(count)
        if self.big_endian:
            magnitude = magnitude[::-1]
        value = int.from_bytes(magnitude, "little")
        if size < 0:
            value = -value
        if count == 4 and value == 0xFFFFFFFF:
            value = -1
        return value

    def text(self):
        return self.raw(self.integer(8)).decode("utf-8", errors="replace")

    def header(self):
        if self.raw(self.integer(8)) != SIGNATURE:
            raise ArchiveError("invalid signature")
        if self.integer(2) > LIBRARY_VERSION:
            raise ArchiveError("unsupported version")
        flags = self.raw(1)[0] << 8
        self.big_endian = bool(flags & 0x4000)

    def preamble(self, cls):
        """The class's tracking flag and version: read on its first appearance, remembered after."""
        if cls not in self.preambles:
            tracked = self.integer(1) != 0
            self.preambles[cls] = (tracked, self.integer(4))
        return self.preambles[cls]

    def object_number(self, cls):
        """For a tracked class: True when the object is new (a reference answers False)."""
        if not self.preambles[cls][0]:
            return True
        number = self.integer(4)
        if number == self.objects:
            self.objects += 1
            return True
        if 0 <= number < self.objects:
            return False
        raise ArchiveError("invalid object number %d" % number)

    def node_pointer(self):
        """A pointer of an ordering record; False for the null pointer."""
        class_number = self.integer(2)
        if class_number == -1:
            return False
        self.preamble("index node")
        if self.object_number("index node"):
            raise ArchiveError("ordering record names an unknown node")
        return True

    def class_id(self):
        self.preamble("array")
        count = self.integer(8)
        if count > 16:
            raise ArchiveError("array size too short")
        return self.raw(count) + bytes(16 - count)

    def collection(self):
        self.header()
        self.preamble("PluginCollection")
        _, container_version = self.preamble("container")
        count = self.integer(8)
        if container_version >= 2:
            self.preamble("value version")
        descriptors = []
        by_number = {}
        for _ in range(count):
            self.preamble("shared pointer")
            descriptors.append(self._shared_descriptor(by_number))
            self.preamble("index node")
            self.object_number("index node")
        self.preamble("index node")
        self.object_number("index node")
        for _ in range(2):  # the path index's ordering record, then the name index's
            while self.node_pointer():
                while self.node_pointer():
                    pass
        if self.at != len(self.data):
            raise ArchiveError("%d bytes after the collection" % (len(self.data) - self.at))
        return descriptors

    def _shared_descriptor(self, by_number):
        class_number = self.integer(2)
        if class_number not in (VST2_CLASS, VST3_CLASS):
            raise ArchiveError("unregistered class")
        kind = "VST2" if class_number == VST2_CLASS else "VST3"
        self.preamble(kind)
        number = self.integer(4)
        if number < self.objects:
            if number not in by_number:
                raise ArchiveError("reference to an object that is no descriptor")
            return by_number[number]
        if number != self.objects:
            raise ArchiveError("invalid object number %d" % number)
        self.objects += 1
        by_number[number] = self._descriptor_body(kind)
        return by_number[number]

    def _descriptor_body(self, kind):
        _, version = self.preambles[kind]
        descriptor = Descriptor(kind)
        self.preamble("PluginDescriptor")
        self.preamble("path")
        descriptor.path = self.text()
        descriptor.last_write_time = self.integer(8)
        descriptor.name = self.text()
        descriptor.vendor = self.text()
        descriptor.code = self.integer(4)
        descriptor.category_flags = self.integer(4) & 0xFFFFFFFF
        descriptor.vendor_version = self.integer(4) & 0xFFFFFFFF
        descriptor.vst_version = self.integer(4) & 0xFFFFFFFF
        descriptor.flag_c = self.integer(1) != 0
        descriptor.flag_a = self.integer(1) != 0
        if kind == "VST2":
            descriptor.vst2_id = self.integer(4) & 0xFFFFFFFF
        else:
            descriptor.vst3_cid = self.class_id()
            if version >= 1:
                self.preamble("vector")
                count = self.integer(8)
                self.integer(4)  # item version
                descriptor.compatible_ids = [self.class_id() for _ in range(count)]
        return descriptor


def read_collection(data):
    """The descriptors of a collection archive in its path order. Raises ArchiveError."""
    return _Reader(bytes(data)).collection()


def _integer(value):
    if value == 0:
        return b"\x00"
    magnitude = -value if value < 0 else value
    count = max(1, (magnitude.bit_length() + 7) // 8)
    size = -count if value < 0 else count
    return struct.pack("b", size) + magnitude.to_bytes(count, "little")


def _text(data):
    return _integer(len(data)) + data


def write_collection(descriptor):
    """A collection archive holding the one descriptor."""
    out = bytearray(_text(SIGNATURE) + _integer(LIBRARY_VERSION) + b"\x00")
    out += _integer(0) + _integer(1)  # PluginCollection: untracked, version 1
    out += _integer(0) + _integer(2)  # container: untracked, version 2
    out += _integer(1)  # count
    out += _integer(0) + _integer(1)  # value version: untracked, version 1
    out += _integer(0) + _integer(1)  # shared pointer: untracked, version 1
    vst3 = descriptor.kind == "VST3"
    out += _integer(VST3_CLASS if vst3 else VST2_CLASS)
    out += _integer(1) + _integer(1 if vst3 else 0)  # descriptor class: tracked, version
    out += _integer(0)  # object number
    out += _integer(0) + _integer(0)  # PluginDescriptor: untracked, version 0
    out += _integer(0) + _integer(0) + _text(descriptor.path.encode("utf-8"))
    out += _integer(descriptor.last_write_time)
    out += _text(descriptor.name.encode("utf-8")) + _text(descriptor.vendor.encode("utf-8"))
    for value in (descriptor.code, descriptor.category_flags, descriptor.vendor_version, descriptor.vst_version):
        out += _integer(value)
    out += _integer(int(descriptor.flag_c)) + _integer(int(descriptor.flag_a))
    if vst3:
        out += _integer(0) + _integer(0) + _integer(16) + bytes(descriptor.vst3_cid)
        out += _integer(0) + _integer(0) + _integer(len(descriptor.compatible_ids)) + _integer(0)
        for cid in descriptor.compatible_ids:
            out += _integer(16) + bytes(cid)
    else:
        out += _integer(descriptor.vst2_id)
    out += _integer(1) + _integer(0) + _integer(1)  # index node: tracked, version 0, object number 1
    out += _integer(2)  # header node: object number 2
    out += _integer(-1) + _integer(-1)  # both ordering records: a null pointer
    return bytes(out)
