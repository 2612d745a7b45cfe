"""qwlsheet end to end: a sheet with a constant, an import and a syntax error, a sheet that cannot be read,
selectors good and bad, and every style sheet of resources/stylesheets/ read without a message. Argument: the
qwlsheet program."""
import os
import subprocess
import sys
import tempfile

program = sys.argv[1]


def run(*arguments):
    done = subprocess.run([program, *arguments], capture_output=True, text=True, timeout=30)
    return done.returncode, done.stdout, done.stderr


def check(what, actual, expected):
    if actual != expected:
        print(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")
        sys.exit(1)


with tempfile.TemporaryDirectory() as folder:
    with open(os.path.join(folder, "main.css"), "w") as sheet:
        sheet.write('@define $gap 4px;\n@import url("part.css");\n\n'
                    'Bar::Button.ok, Label:!enabled { margin: $gap; color: #102030; }\n'
                    'Bar { visible: true; picture: url("a.png"); left: 1.5%; name: left }\n'
                    'Panel { width 3; }\n')
    with open(os.path.join(folder, "part.css"), "w") as sheet:
        sheet.write("*[getId^=row] { x: 1 }\n")

    code, out, err = run(os.path.join(folder, "main.css"))
    check("sheet status", code, 0)
    check("sheet output", out,
          "rule 0\n"
          "  selector *[getId:TODO](part.css:0)\n"
          "  x: 1 (kind 0)\n"
          "rule 4\n"
          "  selector Bar::Button.ok(main.css:4)\n"
          "  selector Label:!enabled(main.css:4)\n"
          "  margin: 4px (kind 1)\n"
          "  color: rgba(16, 32, 48, 255) (kind 6)\n"
          "rule 5\n"
          "  selector Bar(main.css:5)\n"
          "  visible: bool(true) (kind 3)\n"
          "  picture: url(\"a.png\") (kind 4)\n"
          "  left: 1.5% (kind 2)\n"
          "  name: left (kind 5)\n"
          "rule 6\n"
          "  selector Panel(main.css:6)\n"
          "  width: 0 (kind 0)\n")
    path = os.path.join(folder, "main.css")
    check("sheet messages", err, f"Stylesheet error: {path}:6 - PARSER ERROR at line 6: Expecting :\n")

    code, out, err = run(os.path.join(folder, "missing.css"))
    check("missing status", code, 1)
    check("missing output", out, "")
    check("missing message", err, f"qwlsheet: cannot read {os.path.join(folder, 'missing.css')}\n")

    with open(os.path.join(folder, "utf16.css"), "wb") as sheet:
        sheet.write(b"\xff\xfeA\x00{\x00")
    code, out, err = run(os.path.join(folder, "utf16.css"))
    check("utf-16 status", code, 1)
    check("utf-16 message", err, f"Stylesheet error: {os.path.join(folder, 'utf16.css')}:0 - Unsupported buffer encoding\n")

code, out, err = run("--selector", "Bar :: Button.ok:over")
check("selector", (code, out, err),
      (0, "Bar::Button.ok:over((StyleParser2::processStringSingleSelector):0) 65794\n", ""))

code, out, err = run("--selector", "A, B")
check("selector list", (code, out, err), (1, "", "invalid selector: A, B\n"))

code, out, err = run("--selector", "A:")
check("bad selector", (code, out),  (1, ""))
check("bad selector messages", err,
      "Stylesheet error: :1 - PARSER ERROR at line 1: Expecting Identifier\ninvalid selector: A:\n")

# Every sheet the programs are built with reads to its end without a message, its imports resolved as the programs
# resolve them: each style sheet of the resource list (tools/resgen/resources.list) is the files it names under
# resources/ joined in order, side by side in one folder.
resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources")
listed = os.path.join(resources, "..", "tools", "resgen", "resources.list")
sheets = os.path.join(resources, "stylesheets")
names = sorted(name for name in os.listdir(sheets) if name.endswith(".txt"))
check("the suite's sheets", "DefaultStyles.txt" in names, True)
with tempfile.TemporaryDirectory() as linked:
    with open(listed, encoding="utf-8") as entries:
        for entry in entries:
            fields = entry.split()
            if len(fields) >= 6 and fields[1] == "STYLESHEET" and fields[4] == "file":
                with open(os.path.join(linked, fields[3]), "w", encoding="utf-8") as joined:
                    for part in fields[5:]:
                        with open(os.path.join(resources, part), encoding="utf-8") as text:
                            joined.write(text.read())
    for name in names:
        # A sheet that is only a part of listed ones (the device pictures' shared look) is read from its file.
        joined = os.path.join(linked, name)
        code, out, err = run(joined if os.path.exists(joined) else os.path.join(sheets, name))
        check(name + " status and messages", (code, err), (0, ""))
        check(name + " has rules", out.startswith("rule "), True)

code, out, err = run()
check("usage", code, 2)
print("qwlsheet end to end: ok")
