"""The hardware service's pipe protocol as an outside client speaks it (standard library only): frames of a 32-bit
little-endian byte count followed by the bytes, and the message ids and layouts of the requests."""

import socket
import struct


def code(text):
    """A two- or three-character message code: first character in bits 23-16."""
    chars = (text + "\0\0")[:3]
    return (ord(chars[0]) << 16) | (ord(chars[1]) << 8) | ord(chars[2])


def message_id(text, version=3):
    return code(text) | (version << 24)


def fourcc(text):
    return struct.unpack(">I", text.encode("ascii"))[0]


def send_frame(sock, body):
    sock.sendall(struct.pack("<I", len(body)) + body)


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("the peer closed the pipe")
        data += chunk
    return data


def read_frame(sock):
    (length,) = struct.unpack("<I", read_exactly(sock, 4))
    return read_exactly(sock, length)


def one_shot(path, body):
    """One transaction on a listening pipe: the request, then the reply."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.settimeout(5)
        sock.connect(path)
        send_frame(sock, body)
        return read_frame(sock)


def counted_text(data, offset):
    """A counted, zero-terminated text of a reply at offset: the text and the offset after it."""
    (count,) = struct.unpack_from("<I", data, offset)
    text = data[offset + 4:offset + 4 + count]
    assert text.endswith(b"\0"), "a name in the reply is not terminated"
    return text[:-1].decode("utf-8"), offset + 4 + count


def string_message(text, message_code):
    """A string message from its id on: words 16 and 20, the count with the zero at 24, the text at 28."""
    data = text.encode("utf-8") + b"\0"
    return struct.pack("<IIII", message_id(message_code), 0, 0, len(data)) + data
