#!/usr/bin/env bash
# Installs the build into a scratch root, as the Debian package lays it out, and checks that
# everything the programs read at run time is there under /opt/stockdesk, that nothing of the
# build (tests, build tools) is, and that the installed stockctl finds its shipped creation
# script through the /usr/bin launcher.
#   check-install.sh <build folder>
set -euo pipefail
build=$1
root=$(mktemp -d /tmp/stockdesk-install.XXXXXX)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root" >/dev/null

fail=0
need() { [ -e "$root/$1" ] || { echo "missing: $1"; fail=1; }; }
for f in opt/stockdesk/StockDesk opt/stockdesk/Setup opt/stockdesk/stockctl \
         opt/stockdesk/StockLINK.db opt/stockdesk/StockLINK.UDL opt/stockdesk/contact.ini \
         opt/stockdesk/ini/EncryptQLT6400.sql opt/stockdesk/ini/UpgradeDB.sql \
         opt/stockdesk/Nimbrel3000/DATA/QLT6400HVDEMO.db opt/stockdesk/Nimbrel3000/Report/FormQTRKBILL.rtm \
         opt/stockdesk/help/QLT6400HV.html opt/stockdesk/help/DIZOVORIHELP.html opt/stockdesk/help/manual.css \
         opt/stockdesk/help/images/frmmain.png opt/stockdesk/help/images/frmlogin.png \
         usr/bin/stockdesk usr/bin/stockctl usr/share/applications/stockdesk.desktop \
         usr/share/icons/hicolor/scalable/apps/stockdesk.svg usr/share/icons/hicolor/256x256/apps/stockdesk.png; do
  need "$f"
done
for f in StockDesk Setup stockctl; do
  [ -x "$root/opt/stockdesk/$f" ] || { echo "not executable: $f"; fail=1; }
done
stray=$(cd "$root" && find . -type f \( -name 'tst_*' -o -name 'bench_*' -o -name 'sd_*' -o -name 'errorlog.txt' -o -name '*.a' \) | head)
[ -z "$stray" ] || { echo "build files installed: $stray"; fail=1; }
outside=$(cd "$root" && find . -type f | grep -v -E '^\./(opt/stockdesk|usr/bin|usr/share/applications|usr/share/icons)/' || true)
[ -z "$outside" ] || { echo "files outside the package folders: $outside"; fail=1; }
grep -q '^Exec=stockdesk$' "$root/usr/share/applications/stockdesk.desktop" || { echo "desktop entry does not start stockdesk"; fail=1; }

# The launcher finds the program under the same root, and the program its shipped script.
data=$(mktemp -d /tmp/stockdesk-installdata.XXXXXX)
trap 'rm -rf "$root" "$data"' EXIT
server="Provider=SQLite;Data Source=$data"
"$root/usr/bin/stockctl" create --server "$server" --code INSTALLCHECK --name 安装检查 >/dev/null
"$root/usr/bin/stockctl" list --server "$server" | grep -q '"code":"INSTALLCHECK"' || { echo "the installed stockctl did not list its new set"; fail=1; }

[ $fail -eq 0 ] && echo "installed layout is complete"
exit $fail
