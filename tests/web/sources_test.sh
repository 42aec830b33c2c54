#!/usr/bin/env bash
# The web set-up's deb-src entries: only the Debian archives the machine
# already installs from (signed by Debian, as apt checked), grouped as apt
# reads them; added only as asked, never over a file that is there.
# apt-get and apt-config are stand-ins here that answer from a table.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/parts"

# apt-get: indextargets prints $work/targets; update logs itself; source
# finds a package once a deb-src file is in the parts folder.
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
case "$1" in
  indextargets) cat "$FAKE_APT/targets" ;;
  update) echo update >>"$FAKE_APT/calls"; [ ! -f "$FAKE_APT/after-update" ] || cp "$FAKE_APT/after-update" "$FAKE_APT/targets" ;;
  source) [ -f "$FAKE_APT/parts/debian-src.sources" ] && echo "'http://x/pool/$3_1.0.dsc' $3_1.0.dsc 1 SHA256:0" ;;
esac
exit 0
FAKE
cat >"$work/bin/apt-config" <<'FAKE'
#!/usr/bin/env bash
echo "$2='$FAKE_APT/parts/'"
FAKE
chmod +x "$work/bin/apt-get" "$work/bin/apt-config"
export PATH="$work/bin:$PATH" FAKE_APT="$work"
# shellcheck source=../../scripts/web/sources.sh
source "$here/../../scripts/web/sources.sh"

fail() { echo "not ok - $1"; shift; printf '%s\n' "$@"; exit 1; }

# The machine's index targets: TARGET_OF ORIGIN TRUSTED REPO_URI RELEASE COMPONENT.
cat >"$work/targets" <<'T'
deb Debian yes http://deb.debian.org/debian/ bookworm main
deb Debian yes http://deb.debian.org/debian/ bookworm contrib
deb Debian yes http://deb.debian.org/debian/ bookworm-updates main
deb Debian yes http://deb.debian.org/debian-security/ bookworm-security main
deb Debian no http://unsigned.example/debian/ bookworm main
deb Node Source yes https://deb.nodesource.com/node_20.x/ nodistro main
deb Vendor yes https://packages.vendor.example/apt/ stable main
deb-src Debian yes http://deb.debian.org/debian/ trixie main
deb  yes http://not-fetched.example/debian/ bookworm main
T
expected="$(cat <<'E'
# The source packages of this machine's own Debian archives, for the
# web build of Pellix 3D (scripts/web/setup.sh).

Types: deb-src
URIs: http://deb.debian.org/debian-security/
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian/
Suites: bookworm
Components: contrib main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian/
Suites: bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
E
)"

got="$(web_debian_src_file)"
[ "$got" = "$expected" ] || fail "the deb-src entries are those of Debian's signed archives only" \
  "--- got:" "$got" "--- expected:" "$expected"
echo "ok - the deb-src entries are those of Debian's signed archives only"

told="$(web_missing_deb_src libsdl2 2>&1)"
case "$told" in
  *"cat > $work/parts/debian-src.sources <<'SRC'"$'\n'"$expected"$'\n'"SRC"*) ;;
  *) fail "someone who is not root is told the exact file to add" "$told" ;;
esac
echo "ok - someone who is not root is told the exact file to add"

said="$(web_add_debian_src libsdl2 2>&1)" || fail "root adds the entries" "$said"
[ "$(cat "$work/parts/debian-src.sources")" = "$expected" ] ||
  fail "root adds the entries" "$(cat "$work/parts/debian-src.sources")"
case "$said" in *"this machine's own Debian archives, and no other"*) ;; *) fail "root says what it adds" "$said" ;; esac
[ "$(cat "$work/calls")" = update ] || fail "root updates the lists once after adding" "$(cat "$work/calls")"
echo "ok - root adds the entries, says so, and updates the package lists"

echo "Types: deb-src" >"$work/parts/debian-src.sources"
if said="$(web_add_debian_src libsdl2 2>&1)"; then fail "a file that is there is left alone" "$said"; fi
[ "$(cat "$work/parts/debian-src.sources")" = "Types: deb-src" ] || fail "a file that is there is left alone"
echo "ok - a file that is there is left alone"

# Lists never fetched: apt knows no archive's origin until an update.
rm -f "$work/parts/debian-src.sources" "$work/calls"
grep -v '^deb Debian yes' "$work/targets" >"$work/none"
cp "$work/none" "$work/targets"
if said="$(web_add_debian_src libsdl2 2>&1)"; then fail "no Debian archive, nothing added" "$said"; fi
[ ! -e "$work/parts/debian-src.sources" ] || fail "no Debian archive, nothing added"
case "$said" in *"installs from"*"no Debian archive"*) ;; *) fail "no Debian archive: it says so" "$said" ;; esac
printf 'deb Debian yes http://deb.debian.org/debian/ bookworm main\n' >"$work/after-update"
rm -f "$work/calls"
said="$(web_add_debian_src libsdl2 2>&1)" || fail "lists fetched first when apt knows no origin" "$said"
grep -q '^Suites: bookworm$' "$work/parts/debian-src.sources" || fail "lists fetched first when apt knows no origin"
echo "ok - with no Debian archive known, the lists are fetched first, and nothing is added without one"
