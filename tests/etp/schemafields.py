#!/usr/bin/env python3
"""Checks that every struct of src/etp that mirrors a schema type lists the schema's fields, by
name and in the schema's order, in its AvroFields: the C++ name is the schema's name behind a type
letter (nMessageType for messageType). Prints one line per mismatch and exits 1 when there is any.

    schemafields.py SCHEMA.avpr HEADER.h...
"""
import json
import re
import sys
from pathlib import Path

STRUCT = re.compile(r'kSchemaName = "([\w.]+)";(.*?)AvroFields\([^)]*\)\s*\{\s*fn\(([^)]*)\);', re.S)
TYPE_LETTERS = re.compile(r"^(n|str|arr|map|b|e)(?=[A-Z])")


def schema_name(cpp_field: str) -> str:
    name = cpp_field.strip().removeprefix("self.")
    stripped = TYPE_LETTERS.sub("", name)
    return stripped[0].lower() + stripped[1:] if stripped != name else name


def main() -> int:
    types = {t["fullName"]: t for t in json.loads(Path(sys.argv[1]).read_text(encoding="utf-8"))["types"]}
    problems = []
    checked = 0
    for header in sys.argv[2:]:
        for full_name, _, fields in STRUCT.findall(Path(header).read_text(encoding="utf-8")):
            if full_name not in types:
                problems.append(f"{header}: {full_name}: no such type in the schema")
                continue
            ours = [schema_name(f) for f in fields.split(",") if f.strip()]
            theirs = [f["name"] for f in types[full_name].get("fields", [])]
            if ours != theirs:
                problems.append(f"{header}: {full_name}: fields {ours}, the schema has {theirs}")
            checked += 1
    for line in problems:
        print(line)
    print(f"schema fields: {checked} type(s) checked, {len(problems)} mismatch(es)")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
