"""The service on the simulated device bus, for the end-to-end scripts (standard library only): its environment,
with every folder it reads or writes in a scratch root, its end, and the scripts' common main."""

import os
import signal
import sys
import tempfile


def service_environment(root, pipes):
    """The environment of the service and of the simulators beside it: the pipe folder, the simulated device bus,
    and the common-files, state, configuration, settings and program-data folders under root."""
    return dict(os.environ, OV_PIPE_DIR=pipes, OV_DEVICE_BUS="simulated",
                OV_COMMONFILES_DIR=os.path.join(root, "common"), XDG_STATE_HOME=os.path.join(root, "state"),
                XDG_CONFIG_HOME=os.path.join(root, "config"), OV_SETTINGS_DIR=os.path.join(root, "settings"),
                OV_PROGRAMDATA_DIR=os.path.join(root, "programdata"))


def stop_service(service):
    """Ends the service as its service manager does (SIGTERM) and answers its exit status."""
    service.send_signal(signal.SIGTERM)
    return service.wait(timeout=10)


def main_with_scratch_root(script, prefix, run, done):
    """<script> <devicehost> <ovsim>: run(devicehost, ovsim, root) in a scratch folder, then prints done."""
    if len(sys.argv) != 3:
        print("usage: %s <devicehost> <ovsim>" % script, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix=prefix) as root:
        run(sys.argv[1], sys.argv[2], root)
    print(done)
    return 0
