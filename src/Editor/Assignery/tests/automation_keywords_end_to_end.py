#!/usr/bin/env python3
"""The editor's automation keywords end to end, as a test robot drives them with python3's xmlrpc.client.

devicehost runs on the simulated device bus in a private pipe folder with one simulated Brakka MK2 (its controls
and its MIDI function, whose output is read from the loopback MIDI bus); a copy of assignery with the automation
marker beside it serves its keywords on a free port (OV_AUTOMATION_PORT). The robot checks the 66 keywords'
names, arguments and documentation against the table below, how arguments are read, the changes the keywords make,
generated events that reach the unit as MIDI while the editor holds the device's focus, bad arguments and files,
and the answers once the hardware service is gone. Every wait has a deadline.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "python"))
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests"))
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests", "devicemanager"))
from end_to_end import check, wait_for  # noqa: E402
import pipe_room  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402
from loopback_midi import LoopbackMidiReader  # noqa: E402
import editor_room  # noqa: E402
from editor_room import Robot, end_processes, free_port, start_serving_editor, start_service  # noqa: E402

BIN = sys.argv[1]
# The build's file version ("2.8.2.0"): the editor answers its first three groups.
FILE_VERSION = sys.argv[2]
DEADLINE = 60
SERIAL = "OVKW0001"
MIDI_PORT = "OVKW0001"
DEVICE = "Brakka Controller MK2"

# name, argument names, description; in registration order.
KEYWORDS = [
    ('app.quit', [], 'Quit Application'),
    ('app.help.automation', [], 'List all available options'),
    ('app.query.version', [], 'Query version of AX'),
    ('app.query.version.major', [], 'Query major version of AX'),
    ('app.query.version.minor', [], 'Query minor version of AX'),
    ('app.query.version.micro', [], 'Query micro version of AX'),
    ('config.load', ['Path'], 'Load Configuration (Param: Path)'),
    ('config.save', ['Path'], 'Save Configuration (Param: Path)'),
    ('config.enable.showlabels', ['0 or 1'], 'Enable assignment labels (Param: 0 or 1)'),
    ('config.enable.listwrap', ['0 or 1'], 'Enable list wrapping (Param: 0 or 1)'),
    ('config.query.showlabels', [], 'Query if assignment labels are visible'),
    ('config.query.listwrap', [], 'Query if list wrapping is enabled'),
    ('hws.query.running', [], 'Query if HWS is active'),
    ('hws.query.version', [], 'Query version of HWS'),
    ('hws.query.version.major', [], 'Query major version of HWS'),
    ('hws.query.version.minor', [], 'Query minor version of HWS'),
    ('hws.query.version.micro', [], 'Query micro version of HWS'),
    ('ui.select.midi.tab', ['Index'], 'Select tab in the MIDI editing panel (Param: Index)'),
    ('ui.query.window.visible', [], 'Query if UI window is visible'),
    ('ui.query.labels.visible', [], 'Query if UI labels are visible'),
    ('device.select', ['Name'], 'Select device (Param: Name)'),
    ('device.query.supported', [], 'Query all supported devices'),
    ('device.query.selected.name', [], 'Selected device: Query name'),
    ('device.query.selected.connected', [], 'Selected device: Query if connected'),
    ('device.query.selected.focussed', [], 'Selected device: Query if focussed'),
    ('device.generate.event', ['Name', 'Value'], 'Generate hardware event for assignment (Param: Name) with value (Param: Value)'),
    ('template.select', ['Index'], 'Select template (Param: Index)'),
    ('template.add', ['Name'], 'Add template (Param: Name)'),
    ('template.delete', [], 'Delete selected template'),
    ('template.edit.selected.name', ['Name'], 'Selected template: Edit name (Param: Name)'),
    ('template.query.properties', [], 'List all supported template property names'),
    ('template.query.count', [], 'Selected device: Query number of templates'),
    ('template.query.name', ['Index'], 'Query template name (Param: Index)'),
    ('template.query.selected.property', ['Name'], 'Selected template: Query value of property (Param: Name)'),
    ('template.query.selected.index', [], 'Selected template: Query index'),
    ('template.query.selected.name', [], 'Selected template: Query name'),
    ('pageset.add.page', ['Name', 'Set'], 'Selected template: Add page (Param: Name) in pageset (Param: Index)'),
    ('pageset.delete.page', ['Set'], 'Selected template: Delete selected page in pageset (Param: Index)'),
    ('pageset.select.page', ['Page', 'Set'], 'Selected template: Select page (Param: Index) in pageset (Param: Index)'),
    ('pageset.edit.selected.page.name', ['Name', 'Set'], "Selected template: Edit selected page's name (Param: Name) in pageset (Param: Index)"),
    ('pageset.query.count', [], 'Selected template: Query number of pagesets'),
    ('pageset.query.enabled', ['Set'], 'Selected template: Query if pageset (Param: Index) is enabled'),
    ('pageset.query.name', ['Set'], 'Selected template: Query name of pageset (Param: Index)'),
    ('pageset.query.page.count', ['Set'], 'Selected template: Query number of pages in pageset (Param: Index)'),
    ('pageset.query.page.count.editable', ['Set'], 'Selected template: Query if count of pages in pageset (Param: Index) is editable'),
    ('pageset.query.page.count.max', ['Set'], 'Selected template: Query max. pages in pageset (Param: Index)'),
    ('pageset.query.page.name', ['Index', 'Set'], 'Selected template: Query page name (Param: Index) in pageset (Param: Index)'),
    ('pageset.query.selected.page.index', ['Set'], 'Selected template: Query selected page index in pageset (Param: Index)'),
    ('pageset.query.selected.page.name', ['Set'], 'Selected template: Query selected page name in pageset (Param: Index)'),
    ('assignment.select', ['Name'], 'Selected template: Select assignment (Param: Name)'),
    ('assignment.edit.enabled', ['Enable', 'Action'], 'Selected template: Enable/disable (Param: Enable) selected assignment action (Param: Action)'),
    ('assignment.edit.name', ['Name'], 'Selected template: Edit selected assignment name (Param: Name)'),
    ('assignment.query.available', [], 'Selected template: Query available assignments, with [Name, ID, Type]'),
    ('assignment.query.available.default', [], 'Selected template: Query available assignments (default action), with [Name, ID, Type]'),
    ('assignment.query.available.special', [], 'Selected template: Query available assignments (special action), with [Name, ID, Type]'),
    ('assignment.query.available.extra', [], 'Selected template: Query available assignments (extra action), with [Name, ID, Type]'),
    ('assignment.query.selected', [], 'Selected template: Query selected assignments'),
    ('assignment.query.selected.default', [], 'Selected template: Query selected assignments (default action)'),
    ('assignment.query.selected.special', [], 'Selected template: Query selected assignments (special action)'),
    ('assignment.query.selected.extra', [], 'Selected template: Query selected assignments (extra action)'),
    ('assignment.query.selected.count', [], 'Selected template: Query number of selected assignments'),
    ('assignment.query.selected.enabled', ['Index'], 'Selected template: Query if selected assignment (Param: Index) is enabled'),
    ('assignment.query.selected.name', ['Index'], 'Selected template: Query name of selected assignment (Param: Index)'),
    ('assignment.query.selected.type', ['Index'], 'Selected template: Query type of selected assignment (Param: Index)'),
    ('assignment.query.selected.label', ['Index'], 'Selected template: Query label of selected assignment (Param: Index)'),
    ('assignment.query.selected.id', ['Index'], 'Selected template: Query id of selected assignment (Param: Index)'),
]


class BusReader(LoopbackMidiReader):
    """The MIDI the service sends to the unit: every message kept until taken."""

    def __init__(self, path):
        super().__init__(path)
        self.messages = []

    def poll(self):
        self.messages += self.read()
        return self.messages

    def take(self):
        taken = self.poll()
        self.messages = []
        return taken


def check_table(robot):
    """Names, order, arguments and documentation of every keyword."""
    proxy = robot.proxy()
    check(proxy.get_keyword_names() == sorted(name for name, _, _ in KEYWORDS), "the keyword names")
    help_entries = robot.passed("app.help.automation")
    check(help_entries == ["%s,%s" % (name, description) for name, _, description in KEYWORDS],
          "app.help.automation: %r" % help_entries)
    check(help_entries[0] == "app.quit,Quit Application", help_entries[0])
    check(help_entries[-1] == "assignment.query.selected.id,Selected template: Query id of selected assignment "
          "(Param: Index)", help_entries[-1])
    for name, arguments, description in KEYWORDS:
        check(proxy.get_keyword_arguments(name) == arguments, "arguments of %s" % name)
        documentation = "Arguments: %s\n\n%s" % (" ".join(["string"] * len(arguments)), description)
        check(proxy.get_keyword_documentation(name) == documentation, "documentation of %s" % name)


def check_application(robot):
    version = robot.passed("app.query.version")
    check(FILE_VERSION.startswith(version + ".") or FILE_VERSION == version, "version %r of %r" % (version, FILE_VERSION))
    check([robot.passed("app.query.version." + part) for part in ("major", "minor", "micro")] == version.split("."),
          "the version's components")
    check(robot.passed("hws.query.running") == "1", "the service runs")
    service = robot.passed("hws.query.version")
    check(re.fullmatch(r"\d+\.\d+\.\d+", service) and service != "0.0.0", "the service's version %r" % service)
    check(service == ".".join(robot.passed("hws.query.version." + p) for p in ("major", "minor", "micro")), service)
    # The window shows once the start-up splash has attached the controllers and a device answered (or 3 s passed).
    wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
    supported = robot.passed("device.query.supported")
    check(DEVICE in supported and len(supported) == 38, "the supported devices: %r" % supported)


def select_connected_device(robot):
    robot.passed("device.select", DEVICE.lower())
    robot.passed("device.select", DEVICE)
    check(robot.passed("device.query.selected.name") == DEVICE, "the device is selected")
    wait_for(lambda: robot.passed("device.query.selected.connected") == "1", "the device connects", DEADLINE)
    wait_for(lambda: robot.passed("device.query.selected.focussed") == "1", "the editor holds the focus", DEADLINE)


def check_generated_events(robot, bus):
    bus.take()
    check(robot.passed("device.generate.event", "Knob1", "0.5") == "1", "the knob's event")
    wait_for(lambda: any(m[0] & 0xF0 == 0xB0 and m[1] == 14 for m in bus.poll()),
             lambda: "no control change on controller 14: %r" % bus.poll(), DEADLINE)
    # The touched control is reported to the model, which selects it on a later tick.
    wait_for(lambda: robot.passed("assignment.query.selected.default") == ["Knob1"], "the knob is selected", DEADLINE)
    robot.passed("assignment.select", "Pad1")
    check(robot.passed("assignment.query.selected.type", "0") == "pad-trigger", "Pad1 is a pad trigger")
    bus.take()
    robot.passed("device.generate.event", "Pad1", "0.5")
    wait_for(lambda: any(m[0] & 0xF0 == 0x90 and m[2] > 0 for m in bus.poll()),
             lambda: "no note-on for the pad: %r" % bus.poll(), DEADLINE)
    note = next(m for m in bus.poll() if m[0] & 0xF0 == 0x90)[1]
    robot.passed("device.generate.event", "Pad1", "0")
    wait_for(lambda: any(m[1] == note and (m[0] & 0xF0 == 0x80 or (m[0] & 0xF0 == 0x90 and m[2] == 0))
                         for m in bus.poll()), lambda: "no note-off for the pad: %r" % bus.poll(), DEADLINE)
    wait_for(lambda: robot.passed("assignment.query.selected.default") == ["Pad1"], "the pad is selected", DEADLINE)
    for value in ("nan", "inf", "1e39"):
        check(robot.failed("device.generate.event", "Knob1", value) == "Value is not a finite number", value)
    robot.passed("device.generate.event", "NoSuchControl", "1")


def check_arguments_and_models(robot, root):
    # Index " 7x" reads 7, "abc" 0, "-1" lies past every list.
    while robot.passed("template.query.count") != "8":
        robot.passed("template.add", "Robot %s" % robot.passed("template.query.count"))
    check(robot.passed("template.query.name", " 7x") == "Robot 7", "index ' 7x'")
    check(robot.passed("template.query.name", "abc") == robot.passed("template.query.name", "0"), "index 'abc'")
    check(robot.failed("assignment.query.selected.name", "-1") == "Index out of range", "index -1")
    check(robot.passed("template.query.selected.property", "Shift-Mode") == "0", "property names are exact")
    check(robot.passed("template.query.properties") ==
          ["fsw-continuous", "midi-port", "shift-mode", "transport-mode", "velocity-curve", "wrap-mode"], "properties")
    check(robot.passed("pageset.query.page.count.max", "0") == "18446744073709551615", "no page limit")
    pages = robot.passed("pageset.query.page.count", "0")
    check(robot.passed("pageset.query.selected.page.index", "7") == "0", "a page set past the count")
    check(robot.failed("pageset.query.page.name", pages, "0") == "Index out of range", "a page past the count")
    robot.passed("pageset.add.page", "Robot page", "0")
    check(robot.passed("pageset.query.selected.page.name", "0") == "Robot page", "the added page")
    # Deleting down to the last template leaves one.
    for _ in range(9):
        robot.passed("template.delete")
    check(robot.passed("template.query.count") == "1", "one template is left")
    # A controller of another family, without its device: its template has the shift mode's two pages.
    family = next(n for n in robot.passed("device.query.supported") if n.startswith("Spindra Dirix F1"))
    robot.passed("device.select", family)
    check(robot.passed("pageset.query.page.count.max", "0") == "2", "two pages with the shift mode")
    robot.passed("device.select", DEVICE)
    # Two knobs selected: their names by action.
    robot.passed("assignment.select", "Knob1")
    check(robot.passed("assignment.query.selected") == ["Knob1"], "one knob selected")
    check(robot.passed("assignment.query.selected.id", "0") == robot.passed("assignment.query.selected.name", "0"),
          "id and name")
    robot.passed("assignment.edit.name", "Robot knob")
    check(robot.passed("assignment.query.selected.label", "0") == "Robot knob", "the label")
    robot.passed("assignment.edit.enabled", "0", "SPECIAL")
    check(robot.passed("assignment.query.selected.enabled", "0") == "0", "disabled through the default action")
    robot.passed("assignment.edit.enabled", "1", "default")
    available = robot.passed("assignment.query.available")
    check(available.get("Knob1") == "knob" and "led" not in available.values(), "available: %r" % available)
    # Configuration flags: only "1" is true.
    robot.passed("config.enable.listwrap", "0")
    check(robot.passed("config.query.listwrap") == "0", "list wrap off")
    robot.passed("config.enable.listwrap", "1")
    check(robot.passed("config.query.listwrap") == "1", "list wrap on")
    check(robot.passed("config.enable.showlabels", "true") == "1", "labels")
    check(robot.passed("config.query.showlabels") == "0" and robot.passed("ui.query.labels.visible") == "0",
          "'true' switches the labels off")
    robot.passed("config.enable.showlabels", "1")
    # Bad arguments are the protocol's fault; bad files change nothing.
    for arguments in ([1], [["0"]], []):
        code, text = robot.fault("template.query.name", arguments)
        check(code == -32401 and text.startswith("Not String, type="), "%r: %d %s" % (arguments, code, text))
    saved = os.path.join(root, "robot configuration.qcc")
    robot.passed("config.save", saved)
    check(os.path.isfile(saved), "the configuration was saved")
    garbage = os.path.join(root, "garbage.qcc")
    with open(garbage, "wb") as out:
        out.write(os.urandom(10 * 1024 * 1024))
    count = robot.passed("template.query.count")
    for bad in (root, os.path.join(root, "missing.qcc"), garbage):
        check(bad in robot.failed("config.load", bad), bad)
        check(robot.passed("template.query.count") == count, "a bad file changed the templates: " + bad)
    check(robot.passed("config.load", saved) == "1", "the saved configuration loads")
    # A robot names its file: no dialog is opened inside the request; a refused save is a failure.
    for keyword in ("config.load", "config.save"):
        check("No path given" in robot.failed(keyword, ""), keyword + " with an empty path")
    check("could not be written" in robot.failed("config.save", os.path.join(root, "missing", "c.qcc")),
          "a save into a missing folder fails")


def check_without_service(robot, service):
    service.send_signal(signal.SIGTERM)
    service.wait(timeout=DEADLINE)
    wait_for(lambda: robot.run("device.query.selected.name")["status"] == "FAIL",
             "the editor forgets the selection once the service is gone", DEADLINE)
    for name, arguments, _ in KEYWORDS:
        if name.split(".")[0] in ("template", "pageset", "assignment") and name != "template.query.properties" or \
                name.startswith("device.query.selected.") or name == "device.generate.event":
            check(robot.failed(name, *["0"] * len(arguments)) == "No device selected", name)
    check(robot.passed("hws.query.version") == "0.0.0", "no service version")
    check(robot.passed("hws.query.running") == "0", "the service does not run")
    check(robot.answers(), "the editor answers")


def main():
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            print("automation keywords end to end: skipped, %s was not built" % name)
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="ovkeywords-")
    processes = []
    bus = None
    try:
        pipes = os.path.join(root, "pipes")
        pipe_room.skip_unless_sockets_fit(pipes, ["OVHWMainHandler", "OVDeviceBus"], ["ovsim.%s.midiport" % MIDI_PORT])
        port = free_port()
        editor_room.make_folders(root)
        environment = editor_room.editor_environment(root, port, OV_WINDOW_SYSTEM="headless", DISPLAY="")
        service = start_service(BIN, environment, processes, DEADLINE)
        ovsim = os.path.join(BIN, "ovsim")
        midi = subprocess.Popen([ovsim, "--hex", "--model", "Brakka MK2", "--serial", SERIAL, "--interface", "class",
                                 "--midi-port", MIDI_PORT], env=environment, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        processes.append(midi)
        outputs = [wait_until_plugged(midi, "the MIDI function")]
        midi_path = pipe_room.socket_path(pipes, "ovsim.%s.midiport" % MIDI_PORT)
        wait_for(lambda: os.path.exists(midi_path), "the unit's MIDI port", DEADLINE)
        bus = BusReader(midi_path)
        controls = subprocess.Popen([ovsim, "--hex", "--model", "Brakka MK2", "--serial", SERIAL], env=environment,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(controls)
        outputs.append(wait_until_plugged(controls, "the controls"))

        robot = Robot(port, keyword_count=len(KEYWORDS))
        editor = start_serving_editor(BIN, root, environment, robot, processes, DEADLINE)

        check_table(robot)
        check_application(robot)
        select_connected_device(robot)
        check_generated_events(robot, bus)
        check_arguments_and_models(robot, root)
        check_without_service(robot, service)

        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        print("automation keywords end to end: %d keywords checked" % len(KEYWORDS))
    finally:
        if bus:
            bus.close()
        end_processes(processes)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
