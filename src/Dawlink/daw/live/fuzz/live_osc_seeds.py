#!/usr/bin/env python3
"""Writes the seeds of the Live link's OSC fuzz target into a folder: one datagram a file, each a message or a
bundle as the control script sends them (the script's own messages, each address the link handles with its
arguments, bundles of meters and of a session's description, a nested bundle), and the hostile datagrams met in
the field (a bundle whose element size walks back, the 16 KiB bundle of 454 sizes)."""

import pathlib
import struct
import sys


def padded(data: bytes) -> bytes:
    return data + b"\0" * (4 - len(data) % 4)


def message(address: str, *arguments) -> bytes:
    tags = ","
    payload = b""
    for argument in arguments:
        if isinstance(argument, bool) or isinstance(argument, int):
            tags += "i"
            payload += struct.pack(">i", int(argument))
        elif isinstance(argument, float):
            tags += "f"
            payload += struct.pack(">f", argument)
        else:
            tags += "s"
            payload += padded(argument.encode())
    return padded(address.encode()) + padded(tags.encode()) + payload


def bundle(*elements: bytes) -> bytes:
    data = b"#bundle\0" + struct.pack(">Q", 1)
    for element in elements:
        data += struct.pack(">i", len(element)) + element
    return data


def seeds() -> dict:
    session = [message("/live/size", 4, 8, 2)]
    session += [message("/live/track/info", 5, index, "Track %d" % index, 12, 0, 1, 0, 0.85, 0.0) for index in range(4)]
    session += [message("/live/track/info", 3, 0, "A-Reverb", 3, 0, 0, 1, 0.5, -0.25)]
    session += [message("/live/name/track", index, "Name %d" % index, 7, 1) for index in range(4)]
    meters = [message("/live/meter", 1, index // 2, index % 2, 0.001 * index) for index in range(250)]
    return {
        "pong": message("/script/pong"),
        "shutdown": message("/script/shutdown"),
        "ping": message("/script/ping"),
        "play": message("/live/play", 2),
        "play-without-argument": message("/live/play"),
        "record": message("/live/record", 1),
        "session-record": message("/live/session_record", 2),
        "metronome": message("/live/metronome", 2),
        "loop": message("/live/loop", 1),
        "session-automation-record": message("/live/session_automation_record", 1),
        "undo-redo": message("/live/undo_redo", 1, 0),
        "name-track": message("/live/name/track", 2, "Bass", 5, 1),
        "name-return": message("/live/name/return", 1, "B-Delay", 9, 2),
        "arm": message("/live/arm", 1, 0, 1),
        "mute": message("/live/mute", 3, 1, 1),
        "solo": message("/live/solo", 0, 2, 1),
        "meter": message("/live/meter", 1, 0, 1, 0.75),
        "volume": message("/live/volume", 4, 0, 0.85),
        "pan": message("/live/pan", 1, 1, -0.5),
        "size": message("/live/size", 4, 8, 2),
        "trackblock": message("/live/name/trackblock", "a", "b"),
        "track": message("/live/track", 5, 1, "ovPD01"),
        "scene": message("/live/scene", 3),
        "beat": message("/live/beat", 12),
        "track-info": message("/live/track/info", 5, 0, "Keys", 3, 1, 0, 1, 0.9, 0.0),
        "clip-info": message("/live/clip/info", 1, 2, "Clip", 4, 0, 0, 0, 0, 0),
        "clip-status": message("/live/clip/status", 1, 2, 1, 1, 0, 0.5, 0.25, 1.0, 0.0),
        "clip-removed": message("/live/clip/removed", 1, 2),
        "instance-name": message("/track/device/instance-name", "ovPD01"),
        "session-bundle": bundle(message("/script/pong"), *session),
        "meters-bundle": bundle(*meters),
        "nested-bundle": bundle(message("/live/play", 2), bundle(message("/live/stop")), message("/live/scene", 1)),
        "element-size-walks-back": bundle()[:16] + struct.pack(">i", -4) + message("/script/pong"),
        "sizes-flood": bundle(*[message("/live/size", 1024, 0, 1024)] * 454),
    }


def main() -> None:
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds().items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
