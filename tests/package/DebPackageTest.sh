#!/usr/bin/env bash
# Builds the Debian package from an already built tree (nothing is compiled here), unpacks it
# into a temporary root and checks it as a desktop sees the installed application: the files in
# their places, the desktop entry and the metainfo accepted by the real validators, lintian
# without errors or warnings, the licence and contact the package states, and the installed
# program answering --version without a display. A plain `cmake --install` into another prefix
# must lay out the same files.
#
# Usage: DebPackageTest.sh BUILD_FOLDER VERSION SOURCE_FOLDER
set -euo pipefail
build=$1
version=$2
source=$3
id=com.quenfield.Vellora
homepage=https://vellora.quenfield.com
maintainer='Vellora developers <vellora@quenfield.com>'
licence=GPL-3.0-or-later
icon_sizes=(16 22 24 32 48 64 128 256)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

png_size() {
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

# Checks what an installation below PREFIX holds; prints nothing when all is in place.
check_layout() {
  local prefix=$1
  [ -L "$prefix/bin/vellora" ] || fail "no bin/vellora link below $prefix"
  local program
  program=$(readlink -f "$prefix/bin/vellora")
  case $program in "$prefix"/*) ;; *) fail "bin/vellora points outside the installation: $program" ;; esac
  [ -x "$program" ] || fail "the program is not executable: $program"
  local app=${program%/*}
  for name in veraved.e32 zedida.d32; do [ -x "$app/$name" ] || fail "$name missing beside the program"; done
  for name in English Spanish; do [ -f "$app/Languages/$name.txt" ] || fail "$name.txt missing"; done
  [ -s "$app/yt-dlp-release-signing.gpg" ] || fail "the release-signing keyring is missing beside the program"
  [ -f "$prefix/share/man/man1/vellora.1.gz" ] || fail "no manual page"

  local share=$prefix/share
  local desktop=$share/applications/$id.desktop
  local metainfo=$share/metainfo/$id.metainfo.xml
  [ -f "$desktop" ] || fail "no desktop entry"
  [ -f "$metainfo" ] || fail "no metainfo"
  [ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
  for size in "${icon_sizes[@]}"; do
    local png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$png")"
  done

  desktop-file-validate "$desktop" | { grep -v ': hint: ' || true; } | { ! grep .; } ||
    fail "desktop-file-validate complains"
  grep -qx "Exec=vellora %U" "$desktop" || fail "Exec is not 'vellora %U'"
  grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
  grep -qx "StartupWMClass=Vellora" "$desktop" || fail "StartupWMClass is not the window's class"
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    fail "appstreamcli validate complains"
  }
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launches no $id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names no release $version"
  grep -q "<project_license>$licence</project_license>" "$metainfo" || fail "metainfo names no $licence licence"
  grep -q "<metadata_license>FSFAP</metadata_license>" "$metainfo" || fail "metainfo's own licence is not FSFAP"
  grep -q "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "metainfo's homepage is not $homepage"
  grep -q "<url type=\"bugtracker\">$homepage/issues</url>" "$metainfo" || fail "metainfo's bug tracker is not $homepage/issues"
  grep -q '<content_rating type="oars-1.1"/>' "$metainfo" || fail "metainfo has no empty oars-1.1 content rating"
  # Every picture listed is one of the committed screenshots under the homepage, and the README shows it.
  local images
  images=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|</*image>||g')
  [ -n "$images" ] || fail "metainfo lists no screenshots"
  local image
  for image in $images; do
    case $image in "$homepage"/screenshots/*.png) ;; *) fail "screenshot outside $homepage/screenshots/: $image" ;; esac
    local name=${image##*/}
    [ "$(od -An -c -j1 -N3 "$source/docs/screenshots/$name" 2>/dev/null | tr -d ' ')" = PNG ] ||
      fail "docs/screenshots/$name is no committed PNG"
    grep -q "(docs/screenshots/$name)" "$source/README.md" || fail "the README does not show $name"
  done
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack could not build the package"
}
debs=("$work"/out/vellora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single vellora_*.deb"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "the maintainer is not $maintainer"
[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] || fail "the homepage is not $homepage"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 qt6-qpa-plugins libcurl4 libjpeg62-turbo libssl3 yt-dlp ffmpeg xdg-utils gpgv libarchive13; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "python3-secretstorage" ] || fail "Recommends is not python3-secretstorage"

dpkg -x "$deb" "$work/root"
check_layout "$work/root/usr"
copyright=$work/root/usr/share/doc/vellora/copyright
[ -f "$copyright" ] || fail "no copyright file"
grep -qx "License: $licence" "$copyright" || fail "the copyright file names no $licence licence"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point to the GPL-3 text"
# The packed program carries no debugging sections.
packed=$(readlink -f "$work/root/usr/bin/vellora")
! readelf -S "$packed" | grep -q '\.debug_' || fail "the packed program is not stripped"

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log"
  fail "lintian finds errors or warnings"
}
# Every override says why it is there: a comment line right above it.
overrides=$(dpkg-deb -c "$deb" | grep -o '\./usr/share/lintian/overrides/.*' || true)
if [ -n "$overrides" ]; then
  awk 'NF && !/^#/ && prev !~ /^#/ { print FILENAME ": " $0; bad = 1 } { prev = $0 } END { exit bad }' \
    "$work/root/${overrides#./}" || fail "a lintian override states no reason"
fi

# The installed program answers without a display and without its single instance.
run=$work/runtime
answer() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$run" "$work/root/usr/bin/vellora" "$@"
}
[ "$(answer --version)" = "Vellora $version" ] || fail "--version printed '$(answer --version || true)'"
answer --help | grep -q '^Usage: vellora' || fail "--help printed no usage"
status=0
answer --no-such-option >/dev/null 2>"$work/usage.txt" || status=$?
[ $status -eq 2 ] || fail "an unknown option ended with $status, not 2"
grep -q '^Usage: vellora' "$work/usage.txt" || fail "an unknown option printed no usage"
[ ! -e "$run" ] || fail "answering touched the runtime folder"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_layout "$work/prefix"

echo "package $(basename "$deb"): layout, validators, lintian and --version all pass"
