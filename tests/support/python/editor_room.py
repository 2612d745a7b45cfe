"""The editor started for an end-to-end script: its folders under a scratch root, its environment (the simulated
device bus, the pipe folder, the automation port), devicehost on the simulated bus, a copy of the program with the
automation marker beside it, the robot's calls to its automation server, and the processes ended once the script is
done (standard library only). Every wait has a deadline."""

import os
import shutil
import socket
import subprocess
import xmlrpc.client

from end_to_end import check, wait_for
import pipe_room

SERVICE_PORTS = ("OVHWMainHandler", "OVDeviceBus")

FOLDERS = ("pipes", "run", "state", "config", "home", "common", "programdata", "settings", "program")


def make_folders(root):
    for sub in FOLDERS:
        os.mkdir(os.path.join(root, sub), 0o700)


def editor_environment(root, port, **settings):
    """The environment of the service, the simulator and the editor: everything they keep lies under root; the
    settings given are added (DISPLAY, OV_WINDOW_SYSTEM ...)."""
    return dict(os.environ, OV_PIPE_DIR=os.path.join(root, "pipes"), OV_DEVICE_BUS="simulated",
                OV_SETTINGS_DIR=os.path.join(root, "settings"), XDG_RUNTIME_DIR=os.path.join(root, "run"),
                XDG_STATE_HOME=os.path.join(root, "state"), XDG_DATA_HOME=os.path.join(root, "state"),
                XDG_CONFIG_HOME=os.path.join(root, "config"), HOME=os.path.join(root, "home"),
                OV_COMMONFILES_DIR=os.path.join(root, "common"), OV_PROGRAMDATA_DIR=os.path.join(root, "programdata"),
                OV_MESSAGEBOX="stderr", OV_AUTOMATION_PORT=str(port), **settings)


def start_automated_editor(bin_folder, root, environment):
    """The editor copied alone into root's program folder with the automation marker beside it, started."""
    editor_path = os.path.join(root, "program", "assignery")
    shutil.copy2(os.path.join(bin_folder, "assignery"), editor_path)
    os.mkdir(os.path.join(root, "program", "Assignery.robot_enable"))
    return subprocess.Popen([editor_path], env=environment)


class Robot:
    """The remote library's calls: one connection per call, as the robot's library makes them."""

    def __init__(self, port, keyword_count=None):
        self.url = "http://127.0.0.1:%d/RPC2" % port
        self.keyword_count = keyword_count

    def proxy(self):
        return xmlrpc.client.ServerProxy(self.url)

    def run(self, name, *arguments):
        return self.proxy().run_keyword(name, list(arguments))

    def passed(self, name, *arguments):
        result = self.run(name, *arguments)
        check(result["status"] == "PASS", "%s %r: %r" % (name, arguments, result))
        return result["return"]

    def failed(self, name, *arguments):
        result = self.run(name, *arguments)
        check(result["status"] == "FAIL", "%s %r passed: %r" % (name, arguments, result))
        return result["error"]

    def fault(self, name, arguments):
        try:
            self.proxy().run_keyword(name, arguments)
        except xmlrpc.client.Fault as fault:
            return fault.faultCode, fault.faultString
        raise AssertionError("%s %r: no fault" % (name, arguments))

    def answers(self):
        """The server lists its keywords (as many as expected, when the robot knows how many)."""
        try:
            names = self.proxy().get_keyword_names()
        except (OSError, xmlrpc.client.Error):
            return False
        return self.keyword_count is None or len(names) == self.keyword_count


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_program(bin_folder, name, ports, environment, processes, deadline):
    """A service program of bin_folder (added to processes at once), once its pipes are there."""
    pipes = environment["OV_PIPE_DIR"]
    program = subprocess.Popen([os.path.join(bin_folder, name)], env=environment)
    processes.append(program)
    wait_for(lambda: all(os.path.exists(pipe_room.socket_path(pipes, port)) for port in ports) or
             program.poll() is not None, "the ports of " + name, deadline)
    check(program.poll() is None, name + " ended")
    return program


def start_service(bin_folder, environment, processes, deadline):
    """devicehost, once its main port and the simulated device bus are there."""
    return start_program(bin_folder, "devicehost", SERVICE_PORTS, environment, processes, deadline)


AGENT_PORTS = ("com.orvanta.Dawlink", "OVDeviceBus.Dawlink")


def start_agent(bin_folder, environment, processes, deadline):
    """dawlink, once its main port and its simulated device bus are there."""
    return start_program(bin_folder, "dawlink", AGENT_PORTS, environment, processes, deadline)


def start_serving_editor(bin_folder, root, environment, robot, processes, deadline):
    """start_automated_editor (the editor added to processes at once), once it serves its keywords."""
    editor = start_automated_editor(bin_folder, root, environment)
    processes.append(editor)
    wait_for(lambda: robot.answers() or editor.poll() is not None, "the editor serves its keywords", deadline)
    check(editor.poll() is None, "the editor ended")
    return editor


def end_processes(processes):
    """Kills what still runs, last started first, and closes the pipes to them."""
    for process in reversed(processes):
        if process.poll() is None:
            process.kill()
        process.wait()
        for stream in (process.stdin, process.stdout):
            if stream:
                stream.close()
