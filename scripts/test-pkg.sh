#!/usr/bin/env bash
# Builds the Debian package as a packager would: a tree of its own for /usr,
# Debian's build flags, only what the install needs (what scripts/play.sh
# builds), then cpack. Checks what the package holds and says, that lintian
# finds no error and no warning, and plays a scenario with the game unpacked
# into a temporary root.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in dpkg-deb lintian dpkg-shlibdeps dpkg-buildflags appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "package test skipped: no $tool"
    exit 0
  fi
done
werror=OFF
[ "${CI:-}" = true ] && werror=ON
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# cpack would otherwise build everything (tests and all) before it installs;
# without that, a file the install wants but `installed` does not make fails
# the packing.
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DMURKVALE_BENCH=OFF -DMURKVALE_WERROR="$werror" >/dev/null
cmake --build build-pkg -j"$(nproc)" --target installed

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() {
  echo "package: $*" >&2
  fails=$((fails + 1))
}

(cd build-pkg && cpack -G DEB -B "$tmp/out" >/dev/null)
version="$(./build-pkg/murkvale --version)"
version="${version#murkvale }"
deb="$tmp/out/murkvale_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "package: no $deb; cpack made: $(ls "$tmp/out")" >&2
  exit 1
fi

# The control fields; the dependencies computed from the program.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = murkvale ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the program says $version"
[ "$(field Section)" = games ] || fail "Section is $(field Section)"
[ "$(field Homepage)" = https://www.murkvale.example/ ] || fail "Homepage is $(field Homepage)"
for dep in 'libc6 (>=' 'libsdl2-2.0-0 (>=' 'librsvg2-2 (>=' 'fonts-dejavu-core'; do
  field Depends | grep -qF "$dep" || fail "Depends lacks $dep: $(field Depends)"
done

# The file list: everything the game, a desktop and Debian look for, and
# nothing outside the game's own places.
id=org.murkvale.Murkvale
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' >"$tmp/files"
want=(
  /usr/games/murkvale
  /usr/share/games/murkvale/Music02.swf
  /usr/share/games/murkvale/Music03.swf
  /usr/share/games/murkvale/prebuilt/stageTheme.ogg
  /usr/share/games/murkvale/sound/coin.snd
  /usr/share/games/murkvale/art/screens/title_back.svg
  /usr/share/games/murkvale/screenshots/title.png
  /usr/share/games/murkvale/screenshots/stage.png
  /usr/share/games/murkvale/screenshots/flight.png
  /usr/share/games/murkvale/screenshots/boss.png
  /usr/share/applications/$id.desktop
  /usr/share/metainfo/$id.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/$id.svg
  /usr/share/man/man6/murkvale.6.gz
  /usr/share/doc/murkvale/copyright
  /usr/share/doc/murkvale/changelog.gz
)
for n in 16 24 32 48 64 128 256; do want+=("/usr/share/icons/hicolor/${n}x$n/apps/$id.png"); done
for f in "${want[@]}"; do grep -qxF "$f" "$tmp/files" || fail "missing $f"; done
stray="$(grep -vE '^/usr(/games(/murkvale)?|/share(/games(/murkvale(/.*)?)?|/applications(/[^/]+)?|/metainfo(/[^/]+)?|/icons(/hicolor(/.*)?)?|/man(/man6(/murkvale\.6\.gz)?)?|/doc(/murkvale(/[^/]+)?)?)?)?$' "$tmp/files" || true)"
[ -z "$stray" ] || fail "files outside the game's places: $stray"
! grep -qE '\.md$|/murkvale\.6$|/changelog$' "$tmp/files" || fail "notes or uncompressed docs: $(grep -E '\.md$|/murkvale\.6$|/changelog$' "$tmp/files")"

# lintian: no error, no warning; its notes are shown.
if ! lintian --fail-on error,warning --display-info "$deb" 2>&1 | tee "$tmp/lintian" | sed 's/^/lintian: /'; then
  fail "lintian reports errors or warnings"
fi

# Unpacked where nothing else is: the metadata validates, every place says
# the same version, and the game plays a scenario from its own data.
root="$tmp/root"
dpkg-deb -x "$deb" "$root"
meta="$root/usr/share/metainfo/$id.metainfo.xml"
appstreamcli validate --strict --no-net "$meta" >"$tmp/as" 2>&1 || fail "appstreamcli: $(cat "$tmp/as")"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qF "<release version=\"$version\"" "$meta" || fail "the store entry's release is not $version"
zcat "$root/usr/share/man/man6/murkvale.6.gz" | head -1 | grep -qF "\"Murkvale $version\"" || fail "the manual is not of $version"
zcat "$root/usr/share/doc/murkvale/changelog.gz" | head -1 | grep -q "^murkvale ($version) " || fail "the changelog's newest entry is not $version"
# Each screenshot the store entry names is one installed, of the game's size.
urls="$(grep -o '<image[^>]*>[^<]*</image>' "$meta" | sed 's/<[^>]*>//g')"
[ "$(printf '%s\n' "$urls" | wc -l)" -eq 4 ] || fail "the store entry names $(printf '%s\n' "$urls" | wc -l) screenshots"
for url in $urls; do
  png="$root/usr/share/games/murkvale/screenshots/${url##*/}"
  size="$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')"
  [ "$size" = 00000226000001c2 ] || fail "$url: no 550 x 450 PNG at $png"
done

scenario="$PWD/tests/scenarios/flow_music_and_host.txt"
status=0
(cd / && env -u DISPLAY "$root/usr/games/murkvale" --headless --data-dir "$tmp/data" --script "$scenario") \
  >"$tmp/run" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the unpacked game ran $scenario with status $status: $(cat "$tmp/run")"
# Its announced trace lines, in order: the music is read from the package.
sed -n 's/^# want: //p' "$scenario" >"$tmp/want"
awk 'BEGIN { n = 0; at = 0 } NR == FNR { want[n++] = $0; next } at < n && $0 == want[at] { at++ } END { exit at < n ? 1 : 0 }' \
  "$tmp/want" "$tmp/run" || fail "the unpacked game's trace lacks what $scenario wants: $(cat "$tmp/run")"

if [ "$fails" -gt 0 ]; then
  echo "package test: $fails failed" >&2
  exit 1
fi
echo "package test passed: $(basename "$deb")"
