#!/usr/bin/env bash
# Builds the Debian package from an already built tree (nothing is compiled here), unpacks it
# into a temporary root and checks it as a desktop sees the installed application: the files in
# their places, the desktop entry and the metainfo accepted by the real validators, lintian
# without errors and the installed program answering --version without a display. A plain
# `cmake --install` into another prefix must lay out the same files.
#
# Usage: DebPackageTest.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$1
version=$2
id=com.quenfield.Vellora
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
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack could not build the package"
}
debs=("$work"/out/vellora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single vellora_*.deb"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 qt6-qpa-plugins libcurl4 libjpeg62-turbo libssl3 yt-dlp ffmpeg xdg-utils; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

dpkg -x "$deb" "$work/root"
check_layout "$work/root/usr"
[ -f "$work/root/usr/share/doc/vellora/copyright" ] || fail "no copyright file"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log"
  fail "lintian finds errors"
}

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
