"""A reader of a port of the loopback MIDI bus, for the end-to-end scripts (standard library only)."""

import socket
import struct


class LoopbackMidiReader:
    """Connects to a port's socket; each frame on it (a 32-bit little-endian length, then the bytes) is one MIDI
    message."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.sock.setblocking(False)
        self.buffer = b""

    def read(self):
        """The whole messages that arrived since the last read, without waiting."""
        try:
            while True:
                chunk = self.sock.recv(4096)
                if not chunk:
                    break
                self.buffer += chunk
        except BlockingIOError:
            pass
        messages = []
        while len(self.buffer) >= 4:
            (length,) = struct.unpack_from("<I", self.buffer, 0)
            if len(self.buffer) < 4 + length:
                break
            messages.append(self.buffer[4:4 + length])
            self.buffer = self.buffer[4 + length:]
        return messages

    def close(self):
        self.sock.close()
