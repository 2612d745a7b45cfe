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

# Every sheet the programs are built with reads to its end without a message. A family's sheet is built as the shared
# device-picture sheet followed by the family's own rules (tools/resgen/resources.list), under the family's name
# beside the others, where the editor's sheet imports it: the sheets are read from such a folder.
sheets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "stylesheets")
families = os.path.join(sheets, "families")
with tempfile.TemporaryDirectory() as built:
    for name in os.listdir(sheets):
        if name.endswith(".txt"):
            with open(os.path.join(sheets, name), "rb") as source, open(os.path.join(built, name), "wb") as copy:
                copy.write(source.read())
    with open(os.path.join(sheets, "DevicePictures.txt"), "rb") as shared:
        shared_rules = shared.read()
    for name in os.listdir(families):
        with open(os.path.join(families, name), "rb") as own, open(os.path.join(built, name), "wb") as joined:
            joined.write(shared_rules + b"\n" + own.read())
    names = sorted(name for name in os.listdir(built) if name.endswith(".txt"))
    check("the suite's sheets", "DefaultStyles.txt" in names and "Brakka.txt" in names, True)
    for name in names:
        code, out, err = run(os.path.join(built, name))
        check(name + " status and messages", (code, err), (0, ""))
        check(name + " has rules", out.startswith("rule "), True)

code, out, err = run()
check("usage", code, 2)
print("qwlsheet end to end: ok")
