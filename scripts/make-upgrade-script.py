#!/usr/bin/env python3
"""Writes src/schema/UpgradeDB.sql: the batches that bring an account set made by the previous
release's creation script (given as a git revision) to the current schema version.

    scripts/make-upgrade-script.py c129269

It adds every FunctionM row the current creation script has and the previous one lacks (each
insert skips a row already there, so the script may run again), raises the FUNCTIONM counter
and writes the new version. Schema changes other than these rows must be added here by hand."""
import re
import subprocess
import sys

VERSION_FROM, VERSION_TO = "2.4", "2.5"
rev = sys.argv[1] if len(sys.argv) > 1 else "c129269"
prev = subprocess.run(["git", "show", f"{rev}:src/schema/CreateAccount.sql"], check=True,
                      capture_output=True).stdout.decode("utf-8")
cur = open("src/schema/CreateAccount.sql", encoding="utf-8").read()
row = re.compile(r"^INSERT INTO FunctionM \(([^)]*)\) VALUES \((.*)\);\s*$", re.M)
first = lambda m: m.group(2).split(",")[0].strip()
old_ids = {first(m) for m in row.finditer(prev)}
out = [f"-- Brings an account set made by the previous release (version {VERSION_FROM}) to version {VERSION_TO}.",
       "-- Written by scripts/make-upgrade-script.py. Batches end with a line holding the end marker;",
       "-- every statement may run again without harm.",
       "----------ENDFLAG",
       "-- The rights of the windows, buttons and menu items added since."]
for m in row.finditer(cur):
    if first(m) not in old_ids:
        out.append(f"INSERT INTO FunctionM ({m.group(1)}) SELECT {m.group(2)} "
                   f"WHERE NOT EXISTS (SELECT 1 FROM FunctionM WHERE Function_Id = {first(m)});")
# The block that adds the period windows' rows only where missing runs as it stands.
start = cur.index("-- Protectable buttons of the period windows")
end = cur.index("----------ENDFLAG", start)
out += ["----------ENDFLAG"] + cur[start:end].rstrip("\n").split("\n")
counter = re.search(r"VALUES \('FUNCTIONM', (\d+), 0\);", cur).group(1)
out += ["----------ENDFLAG",
        f"UPDATE KEYVALUETABLE SET KEYVALUE = {counter} WHERE TABLENAME = 'FUNCTIONM' AND KEYVALUE < {counter};",
        "----------ENDFLAG",
        f"UPDATE ACCINFO SET VERSION = '{VERSION_TO}' WHERE GUID = '0001';",
        "----------ENDFLAG"]
open("src/schema/UpgradeDB.sql", "w", encoding="utf-8").write("\n".join(out) + "\n")
