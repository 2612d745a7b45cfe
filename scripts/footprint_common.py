"""What the footprint scripts (footprint-devicehost, footprint-editor, footprint-dawlink) share: building a bare
reference program (the services' listener among them) and the same program linked against a measured program's
shared libraries, starting a program and timing it to its listening socket, reading a process's figures from /proc
(resident memory, threads, descriptors, voluntary context switches per thread and by thread name), waiting for a
process to settle, the service's private environment, a simulated unit, and the table they print."""

import os
import shutil
import signal
import socket
import statistics
import subprocess
import time

DEVICE_THREAD_PREFIX = "OV::QHL ("  # the name of an open device's worker thread in the service

# A bare program that listens on the Unix socket its argument names until SIGTERM: the reference of the services.
LISTENER_SOURCE = r"""
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) != 0 || listen(fd, 64) != 0) return 1;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, 0);
    int received = 0;
    sigwait(&set, &received);
    unlink(argv[1]);
    return 0;
}
"""


def shared_libraries(program):
    paths = []
    for line in subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        if "=>" in parts and len(parts) >= 3 and parts[2].startswith("/"):
            paths.append(parts[2])
    return paths


def build_references(folder, name, source_text, program, extra_flags=()):
    """Builds the reference program bare and linked against the program's shared libraries; answers the two paths
    and the number of libraries."""
    source = os.path.join(folder, name + ".c")
    with open(source, "w") as out:
        out.write(source_text)
    compiler = shutil.which("cc") or shutil.which("gcc")
    bare = os.path.join(folder, name)
    linked = os.path.join(folder, name + "-linked")
    subprocess.run([compiler, "-O2", "-o", bare, source] + list(extra_flags), check=True)
    libraries = shared_libraries(program)
    subprocess.run([compiler, "-O2", "-o", linked, source] + list(extra_flags) + ["-Wl,--no-as-needed"] + libraries,
                   check=True)
    return bare, linked, len(libraries)


def compile_program(folder, name, source_text, extra_flags=()):
    source = os.path.join(folder, name + ".c")
    with open(source, "w") as out:
        out.write(source_text)
    compiler = shutil.which("cc") or shutil.which("gcc")
    path = os.path.join(folder, name)
    subprocess.run([compiler, "-O2", "-o", path, source] + list(extra_flags), check=True)
    return path


def task_names(pid):
    names = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/comm" % (pid, task)) as comm:
                    names.append(comm.read().strip())
            except OSError:
                pass
    except OSError:
        pass
    return names


def switches(pid):
    """Voluntary context switches by thread id."""
    counts = {}
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return counts
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        counts[task] = int(line.split()[1])
        except OSError:
            pass
    return counts


def figures(pid):
    values = {"fds": len(os.listdir("/proc/%d/fd" % pid))}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "RssAnon", "Threads"):
                values[key] = int(rest.split()[0])
    return values


def thread_wakeups(pid, seconds):
    """Wake-ups per second of each thread alive at the end of the span, by thread id (a thread that ended meanwhile
    takes its count along; one that began counts from zero)."""
    before = switches(pid)
    time.sleep(seconds)
    after = switches(pid)
    return {task: (count - before.get(task, 0)) / seconds for task, count in after.items()}


def wakeups_per_second(pid, seconds):
    return sum(thread_wakeups(pid, seconds).values())


def thread_name(pid, task):
    try:
        with open("/proc/%d/task/%s/comm" % (pid, task)) as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def by_thread(pid, per_thread, main_name="UI"):
    """Wake-ups per second summed by thread name, the busiest first; the main thread is named main_name."""
    named = {}
    for task, rate in per_thread.items():
        name = main_name if task == str(pid) else thread_name(pid, task)
        named[name] = named.get(name, 0.0) + rate
    return sorted(named.items(), key=lambda item: -item[1])


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.01)


def stop_process(process, seconds=20):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Started:
    """One started program, with the time from its spawn to the first successful connect to its listening
    socket; stops it on leaving."""

    def __init__(self, command, environment, socket_path):
        self.socket_path = socket_path
        began = time.monotonic()
        self.process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        while True:
            probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                probe.connect(socket_path)
                break
            except OSError:
                if self.process.poll() is not None:
                    raise RuntimeError("%s ended before listening" % command[0])
                time.sleep(0.0002)
            finally:
                probe.close()
        self.start_ms = (time.monotonic() - began) * 1000.0

    def stop(self):
        stop_process(self.process)


# Each environment variable that names a folder the suite uses, and its place below a measurement's private root:
# the same list as the benchmarks' (tests/support/include/OV/TestSupport/PrivateMachineFolders.h), checked against
# the folders the code reads by the BenchPrivateFolders test.
PRIVATE_FOLDER_VARIABLES = {
    "HOME": "home",
    "XDG_CONFIG_HOME": "home/.config",
    "XDG_DATA_HOME": "home/.local/share",
    "XDG_STATE_HOME": "home/.local/state",
    "XDG_CACHE_HOME": "home/.cache",
    "XDG_RUNTIME_DIR": "run",
    "TMPDIR": "tmp",
    "OV_SETTINGS_DIR": "settings",
    "OV_MACHINE_SETTINGS_DIR": "machinesettings",
    "OV_PROGRAMDATA_DIR": "programdata",
    "OV_PUBLIC_DOCUMENTS_DIR": "programdata/public",
    "OV_COMMONFILES_DIR": "common",
    "OV_PROGRAMFILES_DIR": "programfiles",
    "OV_PIPE_DIR": "pipes",
}


def service_environment(root, base=None):
    """The environment of the programs a measurement starts: every folder of the suite private below root (settings,
    program data, home, runtime and pipe folders), so that a run leaves the machine as it found it and measures no
    file an earlier run or an installed suite left behind; the simulated device bus. Answers the pipe folder too."""
    environment = dict(base if base is not None else os.environ, OV_DEVICE_BUS="simulated")
    for name, folder in PRIVATE_FOLDER_VARIABLES.items():
        path = os.path.join(root, folder)
        os.makedirs(path, mode=0o700, exist_ok=True)
        environment[name] = path
    return environment["OV_PIPE_DIR"], environment


def open_devices(pid):
    return sum(1 for name in task_names(pid) if name.startswith(DEVICE_THREAD_PREFIX))


class Unit:
    """One simulated unit plugged by ovsim; unplugged on leaving."""

    def __init__(self, ovsim, environment, model, interface, serial):
        self.process = subprocess.Popen([ovsim, "--hex", "--model", model, "--interface", interface, "--serial", serial],
                                        env=environment, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def unplug(self):
        try:
            self.process.stdin.write(b"unplug\n")
            self.process.stdin.close()
        except OSError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def plug_and_wait(ovsim, environment, service_pid, units):
    """Plugs each unit and waits until the service opened it."""
    plugged = []
    for model, interface, serial in units:
        before = open_devices(service_pid)
        unit = Unit(ovsim, environment, model, interface, serial)
        plugged.append(unit)
        wait_until(lambda: open_devices(service_pid) > before, 20, "the service to open " + model)
    return plugged


def unplug_and_wait(service_pid, units):
    for unit in units:
        unit.unplug()
    wait_until(lambda: open_devices(service_pid) == 0, 20, "the service to close the units")


def settle(pid, seconds=1.0, still=1.5):
    """Lets a start-up or a plug finish its work: waits until the threads and descriptors hold still for `still`
    seconds (longer than an in-service client's delivery thread lives without traffic)."""
    last, since = None, time.monotonic()
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        time.sleep(seconds / 4)
        now = figures(pid)
        key = (now["Threads"], now["fds"])
        if key != last:
            last, since = key, time.monotonic()
        elif time.monotonic() - since >= still:
            return now
    return figures(pid)


def median(values):
    return statistics.median(values) if values else float("nan")


def show_header(first_column):
    print("%-*s %8s %9s %9s %8s %6s %8s" % (first_column, "", "start ms", "RSS MB", "anon MB", "threads", "fds",
                                            "wakes/s"))


def show(name, start, samples, wakeups, first_column=26):
    def middle(key):
        return median([sample[key] for sample in samples])

    start_text = "%8.1f" % median(start) if start else "%8s" % "-"
    wake_text = "%8.1f" % wakeups if wakeups is not None else "%8s" % "-"
    print("%-*s %s %9.1f %9.1f %8d %6d %s" % (first_column, name, start_text, middle("VmRSS") / 1024.0,
                                              middle("RssAnon") / 1024.0, middle("Threads"), middle("fds"),
                                              wake_text))


def load_average():
    with open("/proc/loadavg") as load:
        return " ".join(load.read().split()[:3])
