#!/bin/sh
# The layers of src/ point one way. Each rule: a pattern, where it may appear, and why.
# Prints every line that breaks a rule and fails; silent when the tree keeps them all.
# With BUILD_DIR, also what the build's files see through their includes (see the end).
src=${1:?usage: check_layers.sh SRC_DIR [BUILD_DIR]}/src
build=${2:-}
status=0
rule() {  # rule NAME PATTERN ALLOWED_PATH_REGEX [FOLDER]
  hits=$(grep -rnE "$2" "$src/${4:-}" --include=*.h --include=*.cpp | sed "s|^$src/||; s|^/||" |
         grep -vE "^($3)")
  if [ -n "$hits" ]; then
    echo "$1:"
    echo "$hits" | sed 's/^/  /'
    status=1
  fi
}
# A product's client library is included inside its own folder only (the Oracle call
# layer runs on ODBC, so it is an ODBC folder too; the Oracle product above it is not).
rule "ODBC headers outside the ODBC folders" '#include <(sql|sqlext|sqltypes|sqlucode)\.h>' 'db/odbc/|db/oracle/oci/'
# From outside, the ODBC layer is its table (db/odbc/layer.h, which names no ODBC type).
rule "the ODBC layer reached from outside it" '#include "db/odbc/' 'db/odbc/|db/oracle/oci/|db/layers.cpp:[0-9]+:#include "db/odbc/layer.h"'
# php --ri names the DB-Library the module was built with: module_info reads its version.
rule "DB-Library headers outside db/sqlserver" '#include <(sybdb|sybfront)\.h>' 'db/sqlserver/|module/module_info.cpp'
# The product folders are reached through db/product.h: only the layer table, the
# process state that owns their parts, and the binding of the link's own functions
# (daxdb_ping, daxdb_cmd, daxdb_cls) name them.
rule "product headers outside the product folders" '#include "db/(odbc|sqlserver|oracle|as400)/' 'db/(odbc|sqlserver|oracle|as400)/|db/layers.cpp|db/process_parts.cpp|php/ketu.cpp'
# module/ is below db/, query/ and the rest: start-up and the slots reach products
# through the layer table and routing only.
rule "module/ including a higher layer" '#include "(session|query|documents|util|php)/' '$^' module
# From the bottom up: platform/, module/ (with the page's variable lookups), db/ and its
# products, session/'s page functions, query/ and documents/, util/, php/. Start-up and
# a slot's release (module/) reach the products only through db/product.h, db/routing.h
# and db/cursors.h: they drive the products, so they name the layer table; the process
# state (module/process.h) holds the cursor table (db/cursor_table.h) among its tables.
rule "platform/ including the project's other folders" '#include "(module|session|db|query|documents|util|php)/' '$^' platform
rule "db/ including a higher layer" '#include "(session|query|documents|util|php)/' '$^' db
rule "session/ including a higher layer" '#include "(query|documents|util|php)/' '$^' session
rule "query/ including util/ or php/" '#include "(util|php)/' '$^' query
rule "documents/ including util/ or php/" '#include "(util|php)/' '$^' documents
rule "module/ reaching db/ past its layer table" '#include "db/' 'module/[a-z_]+\.(cpp|h):[0-9]+:#include "db/(product|routing|cursors|cursor_table)\.h"' module
# Which product serves what is decided in routing (and by the rewriting rules); the
# settings reader finds the companion, and php --ri names the second product.
rule "product decisions outside routing" '\b(tipobd1?|origen) *(==|!=)' 'db/routing.cpp|query/rewrite.cpp|module/settings.cpp|module/module_info.cpp'

# The driver manager's types stay inside the ODBC folders (db/odbc/, and db/oracle/oci/,
# the Oracle call layer): outside them only headers that name none are included (from
# db/odbc/ only layer.h; from the call layer oci7.h, oci8.h, lob_dialect.h and
# logon_settings.h). The includes as written cannot show that: the types used to leak
# through a chain (a header of those folders that includes another that includes
# <sql.h>). So every other file the build compiles (src/ and tools/; the tests may reach
# inside the layers) is preprocessed with its own flags from the build's compile
# database, and none may see <sql.h>, <sqlext.h>, <sqltypes.h> or <sqlucode.h>.
if [ -n "$build" ]; then
  leaks=$(python3 - "$build/compile_commands.json" "$src" <<'EOF'
import json, os, re, shlex, subprocess, sys

database, src = sys.argv[1], os.path.realpath(sys.argv[2]) + "/"
top = os.path.dirname(src.rstrip("/"))
inside = re.compile(r"(db/odbc|db/oracle/oci)/")
odbc_header = re.compile(r"/sql(ext|types|ucode)?\.h\b")
for entry in json.load(open(database)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if "/tests/" in path or (path.startswith(src) and inside.match(path[len(src):])):
        continue
    args = entry.get("arguments") or shlex.split(entry["command"])
    # Only the list of headers: the object and the generator's own depfile options go.
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD"):
            kept.append(a)
    run = subprocess.run(kept + ["-M"], cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{os.path.relpath(path, top)}: not preprocessed: {run.stderr.strip()}")
    elif odbc_header.search(run.stdout):
        seen = sorted(set(h for h in run.stdout.split() if odbc_header.search(h)))
        print(f"{os.path.relpath(path, top)}: {' '.join(seen)}")
EOF
  ) || status=1
  if [ -n "$leaks" ]; then
    echo "ODBC headers reaching files outside the ODBC folders:"
    echo "$leaks" | sed 's/^/  /'
    status=1
  fi
fi
exit $status
