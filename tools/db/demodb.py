#!/usr/bin/env python3
"""Creates a demo geology database (SQLite) with a handful of wells and registers it as a
user-level ODBC data source, so the program has a database to connect to without a server.

  demodb.py [--db PATH] [--dsn NAME] [--reset]

The data source goes into the user's ODBC file: $ODBCINI when set, else ~/.odbc.ini (no root
needed). Other sections of that file are kept as they are. The driver is the SQLite ODBC driver,
named "SQLite3" when the driver list knows it, else given by the path of its library.
"""
import argparse
import glob
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "schema-sqlite.sql")

# UWI, name, operator, province/state, country, status, KB elevation, total depth
WELLS = [
    ("100/01-01-001-01W5/00", "Alder", "Quorvel Demo Energy", "Alberta", "Canada", "Drilling", 812, 2345.5),
    ("100/02-11-002-03W5/00", "Birch", "Quorvel Demo Energy", "Alberta", "Canada", "Suspended", 790, 1980.25),
    ("100/07-21-003-04W5/00", "Cedar", "Northern Lights Oil", "Alberta", "Canada", "Producing", 845, 3120.0),
    ("15/9-F-11", "Dogwood", "North Sea Demo AS", "Rogaland", "Norway", "Drilling", 54, 4560.0),
    ("62-TpX-11", "Elm", "Teapot Demo Oil", "Wyoming", "United States", "Abandoned", 1623, 1401.75),
    # The database well of the store well the demo store grows while scripts/run.sh runs (Volve F-4).
    ("15/9-F-4", "Fir", "North Sea Demo AS", "Rogaland", "Norway", "Drilling", 54, 3510.0),
]


def find_driver():
    """The SQLite ODBC driver's name in the driver list, or the path of its library."""
    sysdir = os.environ.get("ODBCSYSINI", "/etc")
    listfile = os.path.join(sysdir, "odbcinst.ini")
    try:
        with open(listfile, encoding="utf-8", errors="replace") as handle:
            if any(line.strip().lower() == "[sqlite3]" for line in handle):
                return "SQLite3"
    except OSError:
        pass
    for pattern in ("/usr/lib/*/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so",
                    "/usr/lib64/libsqlite3odbc.so", "/usr/lib/libsqlite3odbc.so"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    sys.exit("demodb: the SQLite ODBC driver (libsqlite3odbc.so) is not installed")


def create_database(path, reset):
    if reset and os.path.exists(path):
        os.remove(path)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    connection = sqlite3.connect(path)
    try:
        have = connection.execute(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'LV_WELL'").fetchone()[0]
        if not have:
            with open(SCHEMA, encoding="utf-8") as handle:
                connection.executescript(handle.read())
        for uwi, name, operator, province, country, status, kb, depth in WELLS:
            connection.execute(
                "INSERT OR IGNORE INTO LV_WELL (UWI, WELL_NAME, OPERATOR, PROVINCE_STATE, COUNTRY, WELL_STATUS,"
                " KB_ELEV, DRILL_TOTAL_DEPTH) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                (uwi, name, operator, province, country, status, kb, depth))
        connection.commit()
    finally:
        connection.close()


def register_source(dsn, path, driver):
    """Writes section [dsn] of the user's ODBC file, keeping every other line."""
    inifile = os.environ.get("ODBCINI") or os.path.join(os.path.expanduser("~"), ".odbc.ini")
    lines = []
    if os.path.exists(inifile):
        with open(inifile, encoding="utf-8", errors="surrogateescape") as handle:
            lines = handle.read().splitlines()
    kept = []
    skipping = False
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            skipping = stripped[1:-1].strip().lower() == dsn.lower()
        if not skipping:
            kept.append(line)
    while kept and not kept[-1].strip():
        kept.pop()
    if kept:
        kept.append("")
    kept += ["[%s]" % dsn, "Description=Lithovar demo geology database", "Driver=%s" % driver,
             "Database=%s" % os.path.abspath(path), "Timeout=5000", ""]
    os.makedirs(os.path.dirname(os.path.abspath(inifile)), exist_ok=True)
    temporary = inifile + ".tmp"
    with open(temporary, "w", encoding="utf-8", errors="surrogateescape") as handle:
        handle.write("\n".join(kept))
    os.replace(temporary, inifile)
    return inifile


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--db", default=os.path.join(os.path.expanduser("~"), ".local", "share", "quorvel",
                                                     "lithovar-demo.db"), help="database file to create")
    parser.add_argument("--dsn", default="Lithovar Demo", help="data source name (keep \"Lithovar\" in it)")
    parser.add_argument("--reset", action="store_true", help="start from an empty database")
    args = parser.parse_args()
    if any(c in args.dsn for c in "[]{}(),;?*=!@\\"):
        sys.exit("demodb: %r is not a valid data source name" % args.dsn)
    create_database(args.db, args.reset)
    inifile = register_source(args.dsn, args.db, find_driver())
    print("demodb: data source \"%s\" -> %s (in %s)" % (args.dsn, os.path.abspath(args.db), inifile))


if __name__ == "__main__":
    main()
