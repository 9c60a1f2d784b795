#!/usr/bin/env bash
# Builds the server's Debian package from this build, unpacks it into a scratch root (no install on
# this machine), checks what a clean Debian 12 would get from `apt install ./sortsmash-server_*.deb`:
# the binary, the hardened unit, the conffile, the user made by postinst, the dependencies; then
# runs the unpacked binary with the unpacked configuration (on free loopback ports and a scratch
# database), reaches /healthz, and stops it with SIGTERM.
#
# Usage: server_package_test.sh BUILD_DIR SCRATCH_DIR     (exit 77: skipped, no cpack or dpkg-deb)
set -euo pipefail
build=$1
scratch=$2
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
has() {  # has FILE TEXT: the file holds the text on a line of its own or within one
  grep -qF -- "$2" "$1" || fail "$(basename "$1") lacks: $2"
}

rm -rf "$scratch"
mkdir -p "$scratch"
cpack --config "$build/CPackConfig.cmake" -G DEB -D CPACK_COMPONENTS_ALL=server -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; exit 1; }
deb=$(ls "$scratch"/out/sortsmash-server_*_*.deb)
case "$(basename "$deb")" in
  sortsmash-server_[0-9]*.[0-9]*.[0-9]*_*.deb) ;;
  *) fail "package file name: $(basename "$deb")" ;;
esac
root=$scratch/root
control=$scratch/control
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$control"

# Files.
[ -x "$root/usr/bin/sortsmash-server" ] || fail "no executable /usr/bin/sortsmash-server"
unit=$root/usr/lib/systemd/system/sortsmash-server.service
[ -f "$unit" ] || { fail "no unit"; exit 1; }
for line in "ExecStart=/usr/bin/sortsmash-server --config /etc/sortsmash/server.conf" "Type=notify" \
  "User=sortsmash" "StateDirectory=sortsmash" "NoNewPrivileges=yes" "ProtectSystem=strict" \
  "ProtectHome=yes" "PrivateTmp=yes" "KillSignal=SIGTERM" "WantedBy=multi-user.target"; do
  has "$unit" "$line"
done
conf=$root/etc/sortsmash/server.conf
[ -f "$conf" ] || { fail "no /etc/sortsmash/server.conf"; exit 1; }
has "$control/conffiles" "/etc/sortsmash/server.conf"
has "$conf" "db = /var/lib/sortsmash/sortsmash.db"

# Maintainer scripts: the user, the unit, nothing left running on removal.
has "$control/postinst" "adduser --system --group --quiet --home /var/lib/sortsmash --no-create-home sortsmash"
has "$control/postinst" "deb-systemd-helper enable sortsmash-server.service"
has "$control/postinst" "deb-systemd-invoke restart sortsmash-server.service"
has "$control/prerm" "deb-systemd-invoke stop sortsmash-server.service"
has "$control/postrm" "deb-systemd-helper purge sortsmash-server.service"
for script in postinst prerm postrm; do
  [ -x "$control/$script" ] || fail "$script is not executable"
  sh -n "$control/$script" || fail "$script does not parse"
done
has "$control/control" "Package: sortsmash-server"
for dependency in "adduser" "libenet7" "libsqlite3-0" "libsodium23"; do
  grep -E "^Depends:.*\b$dependency\b" "$control/control" >/dev/null || fail "Depends lacks $dependency"
done

# The unpacked binary with the unpacked configuration: settings in force first.
server=$root/usr/bin/sortsmash-server
listing=$("$server" --config "$conf" --print-config)
grep -qE "^db = /var/lib/sortsmash/sortsmash.db +# $conf:[0-9]+$" <<<"$listing" || fail "print-config: $listing"
grep -qE "^rooms-port = 5055 +# default$" <<<"$listing" || fail "print-config: rooms-port"
# The packaged file names every setting there is, set or commented out at its default.
while IFS= read -r key; do
  grep -qE "^(# )?$key = " "$conf" || fail "server.conf lacks the key $key"
done < <(sed -n 's/^\([a-z][a-z0-9-]*\) = .*/\1/p' <<<"$listing")

# The browser game, where this build packs it: the packaged web-root is the folder that holds it.
web_root=$(sed -n 's/^web-root = //p' "$conf")
if [ -n "$web_root" ]; then
  [ -f "$root$web_root/index.html" ] || fail "web-root $web_root holds no index.html in the package"
  [ -f "$root/usr/share/lintian/overrides/sortsmash-server" ] || fail "no lintian overrides for the web files"
elif [ -d "$root/usr/share/sortsmash-server/web" ]; then
  fail "the browser game is packaged but web-root does not name it"
fi

# Then a run, where no systemd runs it: ports and database moved, as a host's flags would.
exec 3< <(exec "$server" --config "$conf" --rooms-bind 127.0.0.1 --rooms-port 0 --http-host 127.0.0.1 \
  --http-port 0 --db "$scratch/server.db" 2>&1)
pid=$!
port=""
while IFS= read -r -t 20 -u 3 line; do
  echo "$line" >>"$scratch/server.log"
  case "$line" in
    *event=server_started*) port=$(sed -n 's/.*http_port=\([0-9]*\).*/\1/p' <<<"$line"); break ;;
  esac
done
if [ -z "$port" ]; then
  fail "the installed server did not start"
  cat "$scratch/server.log" 2>/dev/null || true
  kill -KILL "$pid" 2>/dev/null || true
  exit 1
fi
exec 4<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&4
reply=$(timeout 10 cat <&4 || true)
exec 4>&-
grep -q "^HTTP/1.1 200" <<<"$reply" || fail "/healthz: $reply"
grep -q "^ok" <<<"$reply" || fail "/healthz body: $reply"

kill -TERM "$pid"
while IFS= read -r -t 20 -u 3 line; do echo "$line" >>"$scratch/server.log"; done
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
grep -q "event=server_stopped" "$scratch/server.log" || fail "no server_stopped line"

if [ "$failures" -ne 0 ]; then
  echo "--- server log"
  cat "$scratch/server.log"
  exit 1
fi
echo "server package: $(basename "$deb") checked, ran, answered /healthz, stopped with 0"
