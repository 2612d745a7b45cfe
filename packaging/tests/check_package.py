"""The suite's Debian package, as a user's system would take it: `make package`'s CPack run into a scratch folder,
unpacked with dpkg-deb (nothing is installed on this machine), its file list, the shared libraries of every program
and library in it, lintian's verdict, the validators of its unit, desktop entry and MIME types, and `cmake --install`
into a DESTDIR, which must install the same files.

    check_package.py BUILD_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile

EXPECTED = {
    "usr/bin/devicehost", "usr/bin/dawlink", "usr/bin/assignery", "usr/bin/voicebridge", "usr/bin/ovpdsm2usb", "usr/bin/ovpdbdusb",
    "usr/libexec/orvanta/FxcensusApp",
    "usr/lib/orvanta/PlenaraDirixS-Series.so", "usr/lib/orvanta/PlenaraDirixAM-Series.so",
    "usr/lib/orvanta/libBrakkaLibAVX.so",
    "usr/lib/systemd/system/Devicehost.service", "usr/lib/systemd/system/Dawlink.service",
    "usr/lib/udev/rules.d/70-orvanta.rules",
    "usr/lib/sysusers.d/orvanta.conf",
    "usr/share/applications/orvanta-assignery.desktop", "usr/share/mime/packages/orvanta-assignery.xml",
    "usr/share/icons/hicolor/48x48/apps/orvanta-assignery.png",
    "usr/share/icons/hicolor/256x256/apps/orvanta-assignery.png",
    "usr/share/doc/orvanta/README.md", "usr/share/doc/orvanta/copyright", "usr/share/doc/orvanta/changelog.gz",
    "usr/share/man/man1/assignery.1.gz", "usr/share/man/man1/voicebridge.1.gz",
    "usr/share/man/man8/devicehost.8.gz", "usr/share/man/man8/dawlink.8.gz",
    "usr/share/man/man8/ovpdsm2usb.8.gz", "usr/share/man/man8/ovpdbdusb.8.gz",
}


def run(args, **kwargs):
    return subprocess.run(args, check=False, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def is_elf(path):
    with open(path, "rb") as file:
        return file.read(4) == b"\x7fELF"


def main():
    build = os.path.abspath(sys.argv[1])
    faults = []
    for tool in ("cpack", "dpkg-deb", "ldd"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: the package cannot be made here")
            return 77
    scratch = tempfile.mkdtemp(prefix="ov-package-", dir=os.environ.get("OV_TEST_TMP"))
    try:
        made = run(["cpack", "-G", "DEB", "-B", os.path.join(scratch, "out"),
                    "--config", os.path.join(build, "CPackConfig.cmake")], cwd=build)
        debs = [n for n in os.listdir(os.path.join(scratch, "out")) if n.endswith(".deb")] \
            if made.returncode == 0 else []
        if len(debs) != 1:
            print(made.stdout)
            print("FAIL: cpack made no package")
            return 1
        deb = os.path.join(scratch, "out", debs[0])
        root = os.path.join(scratch, "root")
        unpacked = run(["dpkg-deb", "-x", deb, root])
        if unpacked.returncode != 0:
            print(unpacked.stdout)
            return 1
        listed = files_under(root)
        for missing in sorted(EXPECTED - listed):
            faults.append(f"the package lacks {missing}")
        for stray in sorted(p for p in listed if not p.startswith("usr/")):
            faults.append(f"the package installs {stray} outside /usr")
        # The description's continuation lines are what `apt show` prints: text, not a list's separators.
        description = run(["dpkg-deb", "-f", deb, "Description"]).stdout.splitlines()
        for line in description[1:]:
            if line.lstrip().startswith(";"):
                faults.append(f"the description has a line beginning with ';': '{line}'")
        # Every program in bin has its manual page.
        for program in sorted(p for p in listed if p.startswith("usr/bin/")):
            name = os.path.basename(program)
            if not any(p.startswith(f"usr/share/man/man") and os.path.basename(p).startswith(name + ".")
                       for p in listed):
                faults.append(f"{program} has no manual page")
        depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.strip()
        if "libc6" not in depends:
            faults.append(f"the package's dependencies were not derived from its libraries: '{depends}'")

        private_libs = os.path.join(root, "usr/lib/orvanta")
        for relative in sorted(listed):
            path = os.path.join(root, relative)
            if os.path.islink(path) or not is_elf(path):
                continue
            linked = run(["ldd", path], env=dict(os.environ, LD_LIBRARY_PATH=private_libs))
            for line in linked.stdout.splitlines():
                if "not found" in line:
                    faults.append(f"{relative}: {line.strip()}")

        if shutil.which("lintian"):
            verdict = run(["lintian", "--tag-display-limit", "0", deb])
            errors = [line for line in verdict.stdout.splitlines() if line.startswith(("E:", "W:"))]
            faults.extend(f"lintian: {line}" for line in errors)
            print(verdict.stdout.strip() or "lintian: no tags")
        else:
            faults.append("lintian is not installed (scripts/packages.txt names it)")

        # systemd-analyze checks that a unit's program exists: the units it reads name the unpacked programs.
        unit_copies = []
        for unit_name in ("Devicehost.service", "Dawlink.service"):
            unit_copy = os.path.join(scratch, unit_name)
            with open(os.path.join(root, "usr/lib/systemd/system", unit_name)) as shipped:
                unit_text = shipped.read()
            with open(unit_copy, "w") as copy:
                copy.write(unit_text.replace('ExecStart="/usr/bin/', f'ExecStart="{root}/usr/bin/'))
            unit_copies.append(unit_copy)
        validators = [
            ("desktop-file-validate", [os.path.join(root, "usr/share/applications/orvanta-assignery.desktop")]),
            ("xmllint", ["--noout", os.path.join(root, "usr/share/mime/packages/orvanta-assignery.xml")]),
            ("systemd-analyze", ["verify"] + unit_copies),
        ]
        for tool, args in validators:
            if shutil.which(tool) is None:
                faults.append(f"{tool} is not installed (scripts/packages.txt names it)")
                continue
            checked = run([tool] + args)
            if checked.returncode != 0 or checked.stdout.strip():
                faults.append(f"{tool} {' '.join(args)}: {checked.stdout.strip() or checked.returncode}")

        destdir = os.path.join(scratch, "destdir")
        installed = run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=destdir))
        if installed.returncode != 0:
            faults.append(f"cmake --install failed: {installed.stdout.strip()}")
        else:
            by_install = files_under(destdir)
            for path in sorted(by_install ^ listed):
                where = "only the install" if path in by_install else "only the package"
                faults.append(f"{path}: installed by {where}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"the package installs {len(EXPECTED)} expected files and passes its checks")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
