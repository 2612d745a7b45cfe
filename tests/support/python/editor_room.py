"""The editor started for an end-to-end script: its folders under a scratch root, its environment (the simulated
device bus, the pipe folder, the automation port) and a copy of the program with the automation marker beside it
(standard library only)."""

import os
import shutil
import subprocess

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
