#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL on loopback and runs the
# whole test suite offscreen, on SQLite and on PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
PGROOT=$(mktemp -d /tmp/stockdesk-pg.XXXXXX)
PGPORT=${STOCKDESK_PG_PORT:-55432}
while (echo >/dev/tcp/127.0.0.1/$PGPORT) 2>/dev/null; do PGPORT=$((PGPORT + 1)); done
RUNAS=()
if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$PGROOT"; RUNAS=(runuser -u postgres --); fi
chmod 700 "$PGROOT"
"${RUNAS[@]}" "$PGBIN/initdb" -D "$PGROOT/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -l "$PGROOT/server.log" -w -t 60 \
  -o "-p $PGPORT -k $PGROOT -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
cleanup() { "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -m fast -w stop >/dev/null 2>&1 || true; rm -rf "$PGROOT"; }
trap cleanup EXIT

export STOCKDESK_TEST_PG="Data Source=127.0.0.1:$PGPORT;User ID=postgres;Password="
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/stockdesk-xdg.XXXXXX); chmod 700 "$XDG_RUNTIME_DIR"
cd "$ROOT/build"
ctest --output-on-failure -j"$(nproc)" "$@"
