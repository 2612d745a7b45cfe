#!/usr/bin/env python3
"""An accessibility client of the agent, as the speech companion is one (standard library only): attaches with 'Au'
on the main port, confirms its pipes, prints "ready", then prints one line per 'Az' message received - the frame's
byte count, the count n and the text as hex - until it has the number asked for; then detaches.

Arguments: the main port's socket, the pipe folder, the number of texts."""

import os
import socket
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support", "python"))
from pipe_client import counted_text, fourcc, message_id, one_shot, read_frame, send_frame, string_message  # noqa


def main():
    main_port, folder, wanted = sys.argv[1], sys.argv[2], int(sys.argv[3])
    reply = one_shot(main_port, struct.pack("<IIIII", message_id("Au"), 0, fourcc("Pyth"), fourcc("prmy"), 0))
    (status,) = struct.unpack_from("<I", reply, 0)
    if status != fourcc("true"):
        print("refused %08x" % status, flush=True)
        return 1
    request_name, offset = counted_text(reply, 4)
    notification_name, _ = counted_text(reply, offset)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as listener, \
            socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as requests:
        listener.bind(os.path.join(folder, notification_name))
        listener.listen(1)
        listener.settimeout(20)
        requests.settimeout(20)
        requests.connect(os.path.join(folder, request_name))
        send_frame(requests, string_message(notification_name, "@C"))
        if read_frame(requests) != struct.pack("<I", fourcc("true")):
            print("confirmation refused", flush=True)
            return 1
        notifications, _ = listener.accept()
        with notifications:
            notifications.settimeout(20)
            print("ready", flush=True)
            received = 0
            while received < wanted:
                frame = read_frame(notifications)
                (identifier,) = struct.unpack_from("<I", frame, 0)
                if identifier != message_id("Az"):
                    continue  # keep-alives and anything else
                (count,) = struct.unpack_from("<I", frame, 12)
                text = frame[16:].split(b"\0", 1)[0]
                print("%d %d %s" % (len(frame), count, text.hex()), flush=True)
                received += 1
            send_frame(requests, struct.pack("<I", message_id("D-")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
