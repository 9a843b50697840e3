#!/usr/bin/env python3
"""Checks who includes whom under a source folder (the project's src/ by default).

The layers, lowest first: common; the store client (witsml), the database layer (db) and the local
messaging (dde), which know only common and themselves; the transfer, which drives those three;
the windows (ui); the programs (app). A layer includes only layers below it, and the plain layers
(everything but the windows, the Connect Database window and the window program) never include Qt.
Prints one line per breach and exits 1 when there is any."""
import re
import sys
from pathlib import Path

# folder -> the top folders its files may include ("" is the folder's own local includes)
ALLOWED = {
    "common": {"common"},
    "witsml": {"common", "witsml"},
    "db": {"common", "db"},
    "dde": {"common", "dde"},
    "etp": {"common", "witsml", "etp"},
    "transfer": {"common", "witsml", "db", "dde", "etp", "transfer"},
    "ui": {"common", "witsml", "db", "dde", "etp", "transfer", "ui"},
    "app/cli": {"common", "witsml", "db", "dde", "etp", "transfer", "app"},
    "app": {"common", "witsml", "db", "dde", "etp", "transfer", "ui", "app"},
}
# Files of a plain folder that are windows all the same: the Connect Database window sits with the
# database layer it logs into, and may use the window seams.
WINDOW_FILES = {"db/connectdbdlg.h", "db/connectdbdlg.cpp"}
WINDOW_FOLDERS = ("ui", "app")  # app/cli is plain: quorvel-cli links no Qt
QT_INCLUDE = re.compile(r'#\s*include\s*<(Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*)>')
LOCAL_INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def layer_of(relative: str) -> str:
    if relative.startswith("app/cli/"):
        return "app/cli"
    return relative.split("/", 1)[0]


def is_window_code(relative: str, layer: str) -> bool:
    if relative in WINDOW_FILES:
        return True
    return layer in WINDOW_FOLDERS


def breaches(root: Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        layer = layer_of(relative)
        if layer not in ALLOWED:
            yield f"{relative}: in no known layer"
            continue
        allowed = set(ALLOWED[layer])
        if relative in WINDOW_FILES:
            allowed.add("ui")
        window = is_window_code(relative, layer)
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            if not window and QT_INCLUDE.search(line):
                yield f"{relative}:{number}: a plain layer includes Qt: {line.strip()}"
            match = LOCAL_INCLUDE.search(line)
            if match and "/" in match.group(1):
                target = match.group(1).split("/", 1)[0]
                if target not in allowed:
                    yield f"{relative}:{number}: {layer} may not include {target}: {line.strip()}"


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    found = list(breaches(root))
    for line in found:
        print(line)
    print(f"layer check of {root}: {len(found)} breach(es)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
