"""The service on the simulated device bus, for the end-to-end scripts (standard library only): its environment,
with every folder it reads or writes in a scratch root, its end, and the scripts' common main."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile


def service_environment(root, pipes):
    """The environment of the service and of the simulators beside it: the pipe folder, the simulated device bus,
    and the common-files, state, configuration, settings and program-data folders under root."""
    return dict(os.environ, OV_PIPE_DIR=pipes, OV_DEVICE_BUS="simulated",
                OV_COMMONFILES_DIR=os.path.join(root, "common"), XDG_STATE_HOME=os.path.join(root, "state"),
                XDG_CONFIG_HOME=os.path.join(root, "config"), OV_SETTINGS_DIR=os.path.join(root, "settings"),
                OV_PROGRAMDATA_DIR=os.path.join(root, "programdata"))


def print_stacks(pid):
    """Prints every thread's stack of the process pid, with gdb where this machine has it and may attach, so that
    a service that does not end shows where it waits."""
    gdb = shutil.which("gdb")
    if gdb is None:
        print("no gdb here: the stacks of %d are not shown" % pid, file=sys.stderr)
        return
    try:
        result = subprocess.run([gdb, "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        print(result.stdout + result.stderr, file=sys.stderr)
    except subprocess.TimeoutExpired:
        print("gdb did not show the stacks of %d within a minute" % pid, file=sys.stderr)


def stop_service(service):
    """Ends the service as its service manager does (SIGTERM) and answers its exit status. A service that has not
    ended ten seconds later has its stacks printed and is killed, and the test fails at once."""
    service.send_signal(signal.SIGTERM)
    try:
        return service.wait(timeout=10)
    except subprocess.TimeoutExpired:
        print("%s did not end within 10 s of SIGTERM; its threads:" % service.args[0], file=sys.stderr)
        print_stacks(service.pid)
        service.kill()
        service.wait()
        raise


def main_with_scratch_root(script, prefix, run, done):
    """<script> <devicehost> <ovsim>: run(devicehost, ovsim, root) in a scratch folder, then prints done."""
    if len(sys.argv) != 3:
        print("usage: %s <devicehost> <ovsim>" % script, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix=prefix) as root:
        run(sys.argv[1], sys.argv[2], root)
    print(done)
    return 0
