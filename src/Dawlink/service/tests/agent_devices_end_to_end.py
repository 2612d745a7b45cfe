#!/usr/bin/env python3
"""The agent's device classes end to end: dawlink runs on the simulated device bus, ovsim plugs keyboards into the
agent's bus (unasked: ovsim picks the bus of the service that serves the product), and Python clients speak the pipe
protocol with nothing but the standard library. The seven classes are owned from the start and the single-unit
controllers exist; four first-generation and three second-generation keyboards open and one more of each does not;
a keyboard subscriber joining later learns the units present; a first-generation keyboard's knob and button reach
its application; an A keyboard's client sees its unit go and come back and gets its button as 'sN'; a second A takes
the class over; a groove box's button reaches its application, and its modifier with button 56 hands the focus
to the mapping client and back."""

import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(SERVER_TESTS, "devicemanager"))
sys.path.insert(0, os.path.join(SERVER_TESTS, "input"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from detector_end_to_end import Application, send  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
from hotplug_end_to_end import SimulatedUnit, Subscriber, attach_status  # noqa: E402
from s2mk3_client_end_to_end import next_event, wait_for_focus  # noqa: E402
from pipe_client import code, fourcc, message_id, one_shot, read_frame, send_frame  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
MK1, MK2, A, M, MK3 = 0x110F, 0x1112, 0x1118, 0x111B, 0x1120
CLASS_IDS = [MK1, MK2, A, M, MK3, 0x1125, 0x1126]
NOT_THE_AGENTS = 0x111F  # a groove box that only Devicehost serves
FAMILY_KEYBOARDS = 0xF001


def word_answer(main_port, request):
    return struct.unpack_from("<I", one_shot(main_port, request), 0)[0]


def owns(main_port, device_type):
    return word_answer(main_port, struct.pack("<II", message_id("Dg$"), device_type)) == fourcc("true")


def single_attach(main_port, device_type):
    """'DC', the protocol-2 attach to a class's one controller (its client's name in UTF-16): its first answer
    word."""
    name = "py\0".encode("utf-16-le")
    return word_answer(main_port, struct.pack("<IIIII", message_id("DC", 2), device_type, fourcc("Pyth"),
                                              fourcc("prmy"), len(name) // 2) + name)


def next_device_state(application):
    """The next 'DN' to an attached client: True for "true", False for 0."""
    while True:
        body = read_frame(application.notifications)
        (ident,) = struct.unpack_from("<I", body, 0)
        if ident & 0xFFFFFF == code("DN") and len(body) >= 8:
            return struct.unpack_from("<I", body, 4)[0] == fourcc("true")


def next_buttons(application):
    """The (index, pressed) entries of the next 'sN'."""
    return [(index, raw[0]) for index, raw in next_event(application, "sN")]


def next_focus(application):
    """The next 'CN' to an attached client: True while it holds the focus."""
    while True:
        body = read_frame(application.notifications)
        (ident,) = struct.unpack_from("<I", body, 0)
        if ident & 0xFFFFFF == code("CN") and len(body) >= 8:
            return struct.unpack_from("<I", body, 4)[0] == fourcc("true")


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    agent = subprocess.Popen([dawlink], env=environment)
    units = []

    def plug(model, serial):
        units.append(SimulatedUnit(ovsim, environment, model, serial))
        return units[-1]

    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        for device_type in CLASS_IDS:
            check(owns(main_port, device_type), "the class 0x%04X is not served" % device_type)
        check(not owns(main_port, NOT_THE_AGENTS), "the agent claims Devicehost's groove box")
        answer = single_attach(main_port, A)
        check(answer == fourcc("true"), "no A controller without a unit: %08x" % answer)
        check(single_attach(main_port, MK1) != fourcc("true"), "an MK1 controller without a unit")

        keyboards = Subscriber(folder, main_port, FAMILY_KEYBOARDS)
        first_mk1 = plug("Plenara Dirix S49 MK1", "MK1-1")
        check(keyboards.next_device_note() == ("DN+", MK1, "MK1-1"), "no arrival of MK1-1")
        # The first generation's knob and button reach its application once it takes the focus from the mapping
        # client.
        keyboard_client = Application(folder, main_port, MK1, "MK1-1")
        send_frame(keyboard_client.requests, struct.pack("<II", message_id("CC"), fourcc("user")))
        wait_for_focus(keyboard_client)
        send(first_mk1, "knob 2 40")
        knobs = next_event(keyboard_client, "eN")
        check(2 in [index for index, _ in knobs], "no 'eN' for the MK1's knob 2: %r" % knobs)
        send(first_mk1, "button 3 1")
        check((3, 1) in next_buttons(keyboard_client), "no 'sN' for the MK1's button 3")
        keyboard_client.close()
        plug("Plenara Dirix S61 MK1", "MK1-2")
        check(keyboards.next_device_note() == ("DN+", MK1, "MK1-2"), "no arrival of MK1-2")

        # A subscriber joining now learns the two at once.
        late = Subscriber(folder, main_port, FAMILY_KEYBOARDS)
        late.request_devices()
        present = {late.next_device_note(), late.next_device_note()}
        check(present == {("DN+", MK1, "MK1-1"), ("DN+", MK1, "MK1-2")}, "the late subscriber saw %r" % present)
        late.close()

        plug("Plenara Dirix S25 MK1", "MK1-3")
        plug("Plenara Dirix S88 MK1", "MK1-4")
        check(keyboards.next_device_note() == ("DN+", MK1, "MK1-3"), "no arrival of MK1-3")
        check(keyboards.next_device_note() == ("DN+", MK1, "MK1-4"), "no arrival of MK1-4")
        plug("Plenara Dirix S49 MK1", "MK1-5")  # the fifth: not opened
        for serial in ("MK2-1", "MK2-2", "MK2-3", "MK2-4"):
            plug("Plenara Dirix S61 MK2", serial)  # the fourth: not opened
        for serial in ("MK2-1", "MK2-2", "MK2-3"):
            check(keyboards.next_device_note() == ("DN+", MK2, serial), "no arrival of " + serial)
        check(attach_status(main_port, MK1, "MK1-5") != fourcc("true"), "the fifth MK1 was opened")
        check(attach_status(main_port, MK2, "MK2-4") != fourcc("true"), "the fourth MK2 was opened")

        first_a = plug("Plenara Dirix A49", "A-1")
        check(keyboards.next_device_note() == ("DN+", A, "A-1"), "the A is not announced under its class id")
        application = Application(folder, main_port, A, "A-1")
        send_frame(application.requests, struct.pack("<II", message_id("CC"), fourcc("user")))
        wait_for_focus(application)
        # Button 3 belongs to a control group, which reaches the application once it claims the group ('DA' 0).
        send_frame(application.requests, struct.pack("<II", message_id("DA"), 0))
        buttons = []
        for _ in range(50):  # the claim and the button travel apart: pressed again until the claim has arrived
            send(first_a, "button 3 1")
            buttons = next_buttons(application)
            if (3, 1) in buttons:
                break
            send(first_a, "button 3 0")
            next_buttons(application)
        check((3, 1) in buttons, "no 'sN' for the A's button 3: %r" % buttons)

        # Unplugged and plugged again: the same controller, and its client sees both.
        first_a.unplug()
        units.remove(first_a)
        check(keyboards.next_device_note() == ("DN-", A, "A-1"), "no removal of A-1")
        check(next_device_state(application) is False, "the client did not see its unit go")
        plug("Plenara Dirix A25", "A-1")
        check(keyboards.next_device_note() == ("DN+", A, "A-1"), "no second arrival of A-1")
        check(next_device_state(application) is True, "the client did not see its unit come back")

        # A second A takes the class over from the first.
        plug("Plenara Dirix A61", "A-2")
        check(keyboards.next_device_note() == ("DN-", A, "A-1"), "A-1 was not closed for A-2")
        check(keyboards.next_device_note() == ("DN+", A, "A-2"), "A-2 did not take the A class")
        application.close()
        keyboards.close()

        # A groove box through its device class: its button reaches its application.
        groove_box = plug("Brakka MK3", "MK3-1")
        wait_for(lambda: attach_status(main_port, MK3, "MK3-1") == fourcc("true"), "the MK3 was not opened")
        groove_client = Application(folder, main_port, MK3, "MK3-1")
        send_frame(groove_client.requests, struct.pack("<II", message_id("CC"), fourcc("user")))
        wait_for_focus(groove_client)
        send(groove_box, "button 5 1")
        check((5, 1) in next_buttons(groove_client), "no 'sN' for the MK3's button 5")
        # The modifier with 56 switches to the mapping client and back; the modifier itself reaches the application.
        send(groove_box, "button 6 1")
        check((6, 1) in next_buttons(groove_client), "the modifier did not reach the application")
        send(groove_box, "button 56 1")
        check(not next_focus(groove_client), "modifier and 56 did not hand the focus to the mapping client")
        send(groove_box, "button 56 0")
        send(groove_box, "button 56 1")
        check(next_focus(groove_client), "modifier and 56 again did not hand the focus back")
        send(groove_box, "button 6 0")
        groove_client.close()
    finally:
        for unit in units:
            unit.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_devices_end_to_end.py", "ovagentdev-", run,
                                                    "agent devices end to end: classes, unit limits, subscribers, an "
                                                    "A's client and its take-over seen")


if __name__ == "__main__":
    sys.exit(main())
