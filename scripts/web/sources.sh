# Where the web build's libraries come from: the source side (deb-src) of the
# Debian archives this machine already installs its packages from, and of no
# other. Sourced by env.sh.

web_src_keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# Whether apt can fetch the source package $1.
web_has_source() {
  local dir found
  dir="$(mktemp -d)"
  found=no
  if (cd "$dir" && apt-get source --print-uris "$1" 2>/dev/null) | grep -q '\.dsc'; then found=yes; fi
  rm -rf "$dir"
  [ "$found" = yes ]
}

# "URI SUITE COMPONENT", a line each, of every archive apt installs binary
# packages from whose Release file is Debian's and passed apt's signature
# check: a mirror of Debian counts, another vendor's archive does not.
web_debian_archives() {
  apt-get indextargets --format '$(TARGET_OF) $(ORIGIN) $(TRUSTED) $(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null |
    awk '$1 == "deb" && $2 == "Debian" && $3 == "yes" && NF == 6 { print $4, $5, $6 }' | sort -u
}

# The deb822 sources file of deb-src entries for those archives, one entry
# per archive and suite; empty when there are none. Signed by Debian's
# archive key, so that apt takes from them only what Debian signed.
web_debian_src_file() {
  local archives
  archives="$(web_debian_archives)"
  [ -n "$archives" ] || return 0
  printf '%s\n' "# The source packages of this machine's own Debian archives, for the" \
    "# web build of Pellix 3D (scripts/web/setup.sh)."
  printf '%s\n' "$archives" | awk -v keyring="$web_src_keyring" '
    { key = $1 " " $2
      if (!(key in components)) { order[++n] = key; components[key] = $3 } else components[key] = components[key] " " $3 }
    END {
      for (i = 1; i <= n; i++) {
        split(order[i], k, " ")
        printf "\nTypes: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", k[1], k[2], components[order[i]]
        if (keyring != "") printf "Signed-By: %s\n", keyring
      }
    }'
}

# The folder apt reads its *.sources files from.
web_sources_dir() {
  local parts=/etc/apt/sources.list.d/
  eval "$(apt-config shell parts Dir::Etc::sourceparts/d)"
  printf '%s\n' "${parts%/}"
}

# Says that the source package $1 cannot be had, and exactly what to add.
web_missing_deb_src() {
  local file
  file="$(web_debian_src_file)"
  if [ -z "$file" ]; then
    cat >&2 <<MSG
web: apt cannot find the source package '$1', and this machine installs from
no Debian archive that apt has checked (has 'apt-get update' run?). The web
build compiles its libraries from Debian's source packages: add a deb-src
entry for your Debian archive, run 'apt-get update', and run the command again.
MSG
    return
  fi
  cat >&2 <<MSG
web: apt cannot find the source package '$1'.
The web build compiles its libraries from Debian's source packages, which
needs deb-src entries for the Debian archives this machine installs from.
As root, add them (the same archives, suites and components as the machine's
own Debian entries, and nothing else) and update the package lists:

cat > $(web_sources_dir)/debian-src.sources <<'SRC'
$file
SRC
apt-get update

then run the command again ('make web-setup' run as root does this itself).
MSG
}

# As root: adds the deb-src entries web_missing_deb_src would ask for,
# saying so, and updates the package lists. Fails with what to do when it
# cannot.
web_add_debian_src() {
  local target file
  target="$(web_sources_dir)/debian-src.sources"
  file="$(web_debian_src_file)"
  if [ -z "$file" ]; then
    # The machine's own lists may never have been fetched.
    apt-get update -qq || true
    file="$(web_debian_src_file)"
  fi
  if [ -z "$file" ]; then
    web_missing_deb_src "$1"
    return 1
  fi
  if [ -e "$target" ]; then
    echo "web setup: $target is there already, yet apt finds no source package '$1'; see what it holds." >&2
    web_missing_deb_src "$1"
    return 1
  fi
  echo "web setup: the web build compiles its libraries from Debian's source packages."
  echo "web setup: adding deb-src entries for this machine's own Debian archives, and no other, as $target:"
  printf '%s\n' "$file" | sed 's/^/    /'
  printf '%s\n' "$file" >"$target"
  echo "web setup: apt-get update"
  if ! apt-get update -qq || ! web_has_source "$1"; then
    echo "web setup: apt still cannot find the source package '$1' with $target in place" >&2
    return 1
  fi
}
