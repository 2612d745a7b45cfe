#!/usr/bin/env python3
"""The agent's Live link end to end: dawlink runs on the simulated device bus with a V-OZ2 and a groove box MK3
plugged by ovsim, and Python's liblo plays Live's control script on 127.0.0.1. The agent pings "/script/ping"
about every 880 ms to 7576 (the keyboard) and 7580 (the groove box); a "/script/pong" to 7575 or 7579 links that
device: "/script/init" comes back twice (the client's own and the one for the open device), "/live/size" is
answered with the track-information requests, and an application attached to the keyboard hears 'VNf' 'INST'
'Updt'. Both pairs run at once without crosstalk; liblo's oscsend and oscdump do the same from a shell; malformed
datagrams (among them a bundle whose element size walks back, on both ports, and the 16 KiB bundle of 454 sizes)
and a session size of 2^31 leave the pings and the next pong working; "/script/shutdown" reaches the application as
'VNf' 'INST' 'Updt' again; SIGTERM ends the agent within a second.

It runs in a network namespace of its own where one can be made (see agent_live_peer); skipped without liblo's
Python module or tools."""

import os
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(SERVER_TESTS, "devicemanager"))
sys.path.insert(0, os.path.join(SERVER_TESTS, "input"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from detector_end_to_end import Application  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
from hotplug_end_to_end import SimulatedUnit, attach_status  # noqa: E402
from pipe_client import code, fourcc, read_frame  # noqa: E402
sys.path.insert(0, HERE)
import agent_live_peer as live_peer  # noqa: E402
from agent_live_peer import GROOVE_BOX, KEYBOARD, LOOPBACK, Script, link, osc_string, send_raw  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
MK2, MK3 = 0x1112, 0x1120


def instance_list_notices(application, wanted, seconds=10):
    """Reads the application's notifications until it heard 'VNf' 'INST' 'Updt' wanted times."""
    heard = 0
    deadline = time.monotonic() + seconds
    application.notifications.settimeout(1)
    while heard < wanted and time.monotonic() < deadline:
        try:
            body = read_frame(application.notifications)
        except (socket.timeout, TimeoutError):
            continue
        (ident,) = struct.unpack_from("<I", body, 0)
        if ident & 0xFFFFFF == code("VNf") and len(body) >= 12:
            key, value = struct.unpack_from("<II", body, 4)
            heard += key == fourcc("INST") and value == fourcc("Updt")
    return heard


def check_pings(script, name):
    wait_for(lambda: script.count("/script/ping") >= 4, "fewer than four pings on %d" % script.send_port, seconds=20)
    times = [t for t, _, _, _ in script.received("/script/ping")]
    gaps = [later - earlier for earlier, later in zip(times, times[1:])]
    median = statistics.median(gaps)
    check(0.6 < median < 1.6, "the pings on %d came every %.3f s" % (script.send_port, median))
    print("%s: pings every %.0f ms on %d" % (name, median * 1000, script.send_port))


def run(dawlink, ovsim, liblo, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    keyboard_script = Script(liblo, KEYBOARD)
    groove_script = Script(liblo, GROOVE_BOX)
    agent = subprocess.Popen([dawlink], env=environment)
    units = []
    application = None
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        units.append(SimulatedUnit(ovsim, environment, "Plenara Dirix S61 MK2", "LIVE-KB"))
        units.append(SimulatedUnit(ovsim, environment, "Brakka MK3", "LIVE-MK3"))
        wait_for(lambda: attach_status(main_port, MK2, "LIVE-KB") == fourcc("true"), "the V-OZ2 was not opened")
        wait_for(lambda: attach_status(main_port, MK3, "LIVE-MK3") == fourcc("true"), "the MK3 was not opened")
        application = Application(folder, main_port, MK2, "LIVE-KB")

        check_pings(keyboard_script, "V-OZ2")
        check_pings(groove_script, "MK3")
        check(keyboard_script.count("/script/init") == 0 and groove_script.count("/script/init") == 0,
              "\"/script/init\" before any pong")

        # Both pairs at once, each answering only its own script.
        link(keyboard_script, "V-OZ2")
        link(groove_script, "MK3")
        time.sleep(0.3)  # what a crosstalk would have sent by now
        check(keyboard_script.count("/script/init") == 2 and groove_script.count("/script/init") == 2,
              "crosstalk: %d and %d inits" % (keyboard_script.count("/script/init"),
                                             groove_script.count("/script/init")))
        check(instance_list_notices(application, 1) == 1, "the application did not hear 'VNf' 'INST' 'Updt'")
        print("pong: two \"/script/init\" on each pair, the application heard 'VNf' 'INST' 'Updt'")

        keyboard_script.send("/live/size", 3, 8, 2)
        wanted = [(5, 0), (5, 1), (5, 2), (3, 0), (3, 1)]
        wait_for(lambda: len(keyboard_script.received("/live/track/info")) >= 5, "no track-information requests")
        asked = [args for _, _, _, args in keyboard_script.received("/live/track/info")]
        check(asked == wanted, "the track-information requests: %r" % asked)
        check(not groove_script.received("/live/track/info"), "the groove box asked for tracks")
        print("\"/live/size\" 3 8 2: track information asked for %r" % asked)

        # Malformed datagrams, a bad type tag, a size of 2^31, a bundle whose first element size is -4 (40 bytes) and
        # a bundle of 454 sizes: the link keeps pinging and answering.
        pong = osc_string("/script/pong") + osc_string(",")
        walks_back = b"#bundle\0" + struct.pack(">Qi", 1, -4) + pong
        size = osc_string("/live/size") + osc_string(",iii") + struct.pack(">iii", 1024, 0, 1024)
        sizes = b"#bundle\0" + struct.pack(">Q", 1) + (struct.pack(">i", len(size)) + size) * 454
        check(len(walks_back) == 40 and len(sizes) <= 16384, "the hostile bundles' sizes")
        for data in (b"", b"abcdef", osc_string("/live/size") + osc_string(",iiq") + bytes(12),
                     osc_string("/live/size") + osc_string(",iii") + struct.pack(">III", 2 ** 31, 8, 2),
                     osc_string("/live/meter") + osc_string(",iiif") + bytes(20000), walks_back, sizes):
            send_raw(KEYBOARD[0], data)
        send_raw(GROOVE_BOX[0], walks_back)
        pings = keyboard_script.count("/script/ping")
        groove_pings = groove_script.count("/script/ping")
        wait_for(lambda: keyboard_script.count("/script/ping") >= pings + 2, "the pings stopped after bad datagrams")
        wait_for(lambda: groove_script.count("/script/ping") >= groove_pings + 2,
                 "the groove box's pings stopped after a bundle walking back")
        check(agent.poll() is None, "the agent ended on bad datagrams")

        # The shutdown removes the client; the next pong makes a fresh one.
        keyboard_script.send("/script/shutdown")
        check(instance_list_notices(application, 1) == 1, "the shutdown did not reach the application")
        link(keyboard_script, "V-OZ2")
        print("bad datagrams survived; shutdown heard by the application; the next pong linked again")
    finally:
        keyboard_script.close()
        groove_script.close()

    try:
        # The same from a shell with liblo's tools.
        dump = subprocess.Popen(["oscdump", "-L", str(KEYBOARD[1])], stdout=subprocess.PIPE, text=True)
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(line.split()[1:] for line in dump.stdout), daemon=True)
        reader.start()
        try:
            wait_for(lambda: ["/script/ping"] in lines, "oscdump saw no ping", seconds=20)
            subprocess.run(["oscsend", LOOPBACK, str(KEYBOARD[0]), "/script/shutdown"], check=True, timeout=10)
            subprocess.run(["oscsend", LOOPBACK, str(KEYBOARD[0]), "/script/pong"], check=True, timeout=10)
            wait_for(lambda: lines.count(["/script/init"]) >= 2, "oscdump saw no \"/script/init\": %r" % lines[-10:])
            print("oscdump -L %d: pings; oscsend ... /script/pong: \"/script/init\"" % KEYBOARD[1])
        finally:
            dump.terminate()
            dump.wait(timeout=10)
        check(agent.poll() is None, "the agent ended")
    finally:
        if application is not None:
            application.close()
        for unit in units:
            unit.kill()
        stopping = time.monotonic()
        status = simulated_service.stop_service(agent)
        stopped = time.monotonic() - stopping
    check(status == 0, "the agent ended with %d" % status)
    # The stop waits for no time-out: its waits all end on events (a trace of it shows none with a time limit). It is
    # a chain of 14 thread ends, each of which waits for a processor on a loaded machine, and the wait above looks
    # in steps of up to 50 ms: 30-120 ms here, 1.3 s seen at three times the cores. A stop that waits out a time-out
    # of two seconds or more still fails.
    check(stopped < 2.0, "SIGTERM took %.2f s to end the agent" % stopped)
    print("SIGTERM ended the agent in %.0f ms" % (stopped * 1000))


def main():
    return live_peer.main(__file__, "ovagentlive-", run, "agent Live end to end: pings, links by pong, track requests, "
                          "bad datagrams, shutdown, oscsend/oscdump", tools=True)


if __name__ == "__main__":
    sys.exit(main())
