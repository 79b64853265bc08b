#!/usr/bin/env bash
# Usage: PackageInstall.sh SOURCE MODEL
#
# Configures a copy of the source in a temporary folder, builds what the
# package installs and makes the Debian package there with cpack, so no build
# tree that other tests use is touched; has lintian check the package; unpacks
# it into a temporary root with dpkg -x and checks what it declares, the tree
# under /opt/vantorel, the desktop entry, icons, launchers, manual pages,
# copyright file and changelog under /usr; then makes one icon with the
# unpacked vantorel-cli, run from another folder with the packaged engine and
# model. Exits 77 (skipped) when the model has not been built.
set -euo pipefail

source=$1 model=$2
if [[ ! -f "$model" ]]; then
  echo "model $model not built (scripts/build-model); skipping"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The copy and its build sit side by side, so with ccache's paths taken
# relative to the temporary folder a second run finds the first one's objects.
mkdir "$work/source"
tar -C "$source" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$work/source" -xf -
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$work
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The install rules need only the programs and the engine, not everything the tree builds.
cmake -S "$work/source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DVANTOREL_MODEL_FILE="$model" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" >"$work/build.log" 2>&1 &&
  cmake --build "$work/build" -j"$(nproc)" --target vantorel vantorel_cli nano_engine >>"$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log" >&2; fail "the copy of the source did not build"; }

cpack --config "$work/build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack did not build the package"; }
debs=("$work"/package/vantorel_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one vantorel_*.deb, found: ${debs[*]}"
deb=${debs[0]}
rm -rf "$work/package/_CPack_Packages" "$work/build" "$work/source" # the staged tree and the build
echo "package: $(basename "$deb"), $(du -h "$deb" | cut -f1)"

# dir-or-file-in-opt: a program from outside Debian installs under /opt by design.
lintian --fail-on error,warning --suppress-tags dir-or-file-in-opt "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-image-formats-plugins libc6; do
  [[ $depends =~ (^|, )$needed( |,|$) ]] || fail "Depends lacks $needed: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
cd "$root"
app=opt/vantorel
share=usr/share
for executable in $app/bin/vantorel $app/bin/vantorel-cli; do
  [[ -x $executable ]] || fail "$executable missing or not executable"
done
for file in $app/bin/templates.json $app/bin/cuda/libstable-diffusion.so $share/applications/vantorel.desktop; do
  [[ -s $file ]] || fail "$file missing"
done
cmp -s $app/Models/nano.ckpt "$model" || fail "$app/Models/nano.ckpt is not the model"
outside=$(find . -type f ! -path "./$app/*" ! -path "./$share/applications/*" ! -path "./$share/icons/*" \
  ! -path ./usr/bin/vantorel ! -path ./usr/bin/vantorel-cli ! -path "./$share/man/man1/vantorel*.1.gz" \
  ! -path ./$share/doc/vantorel/copyright ! -path ./$share/doc/vantorel/changelog.gz)
[[ -z $outside ]] || fail "files outside /$app and the desktop, command and documentation folders: $outside"

# Every source of the model that the NOTICE names, with its licence, is in the copyright file.
copyright=$share/doc/vantorel/copyright
grep -oE '\((Debian|npm) package [^)]+\)' $app/Models/NOTICE | sed -E 's/^\((Debian|npm) package //; s/\)$//' |
  while read -r source; do
    grep -qF "package $source)" "$copyright" || fail "the copyright file does not name the source $source"
  done
grep -oE 'SPDX: [^)]+' $app/Models/NOTICE | sed 's/^SPDX: //' | sort -u | while read -r licence; do
  grep -qxF "License: $licence" "$copyright" || fail "the copyright file lacks the licence $licence"
done
gzip -dc $share/doc/vantorel/changelog.gz >"$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$(dpkg-deb -f "$deb" Version)" ]] ||
  fail "the changelog's latest version is not the package's"

entry=$share/applications/vantorel.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
for line in 'Exec="/opt/vantorel/bin/vantorel"' 'Path=/opt/vantorel/bin' 'Icon=vantorel' 'Type=Application'; do
  grep -qxF "$line" "$entry" || fail "the entry lacks the line $line"
done

python3 - "$share/icons/hicolor" <<'PY' || fail "the icons are not the hicolor sizes as RGBA PNG and the scalable SVG"
import os, struct, sys
theme = sys.argv[1]
assert os.listdir(os.path.join(theme, "scalable", "apps")) == ["vantorel.svg"]
sizes = sorted(int(d.split("x")[0]) for d in os.listdir(theme) if d != "scalable")
assert sizes == [16, 22, 24, 32, 48, 64, 128, 256], sizes
for size in sizes:
    folder = os.path.join(theme, f"{size}x{size}", "apps")
    assert os.listdir(folder) == ["vantorel.png"], folder
    data = open(os.path.join(folder, "vantorel.png"), "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", folder
    width, height, depth, colour = struct.unpack_from(">IIBB", data, 16)
    assert (width, height, colour) == (size, size, 6), (folder, width, height, colour)
PY

for command in vantorel vantorel-cli; do
  [[ -x usr/bin/$command ]] || fail "the launcher usr/bin/$command missing or not executable"
  [[ -s $share/man/man1/$command.1.gz ]] || fail "no manual page for $command"
done

mkdir "$work/elsewhere"
(cd "$work/elsewhere" && "$root/$app/bin/vantorel-cli" --prompt calculator --seed 1 -o calculator.png >/dev/null 2>"$work/cli.log") ||
  { cat "$work/cli.log" >&2; fail "the packaged vantorel-cli made no icon"; }
[[ -s "$work/elsewhere/calculator.png" ]] || fail "no icon written"
echo "package install test passed"
