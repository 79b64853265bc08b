#!/usr/bin/env bash
# Usage: DesktopIntegration.sh DESKTOP_SOURCE_DIR
#
# Installs the desktop entry and the launchers for install trees whose paths
# hold characters that the desktop entry and the shell treat specially; checks
# that desktop-file-validate accepts the entry, that its Exec and Path read back
# as the program and its folder, and that the launchers start the window
# program in its own folder and vantorel-cli in the folder they were run from,
# with their arguments as given.
set -euo pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# What a program of the tree records: its folder and its arguments, one a line.
fake_program() {
  cat >"$1" <<'SH'
#!/bin/sh
{ pwd; printf '%s\n' "$@"; } >"$RECORD"
SH
  chmod +x "$1"
}

# The Exec and Path values as a desktop reads them (string escapes, quoting,
# field codes), printed one argument a line, then the Path.
read_entry() {
  python3 - "$1" <<'PY'
import sys
values = {}
for line in open(sys.argv[1], encoding="utf-8"):
    key, _, value = line.rstrip("\n").partition("=")
    values[key] = value
def unescape(value):
    out, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            out += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[value[i + 1]]
            i += 2
        else:
            out += value[i]
            i += 1
    return out
def arguments(command):
    args, i = [], 0
    while i < len(command):
        if command[i] == " ":
            i += 1
            continue
        arg = ""
        if command[i] == '"':
            i += 1
            while command[i] != '"':
                if command[i] == "\\":
                    assert command[i + 1] in '"`$\\', command
                    i += 1
                arg += command[i]
                i += 1
            i += 1
        else:
            while i < len(command) and command[i] != " ":
                arg += command[i]
                i += 1
        args.append(arg.replace("%%", "%"))
    return args
for arg in arguments(unescape(values["Exec"])):
    print(arg)
print(unescape(values["Path"]))
PY
}

# CMake itself takes a backslash in an install prefix for a folder separator.
names=("plain" "with space" "100% \$HOME 'single' \"double\" \`tick\` semi;colon")
for name in "${names[@]}"; do
  root="$work/$name"
  prefix="$root/tree"
  mkdir -p "$prefix/bin" "$root/elsewhere"
  fake_program "$prefix/bin/vantorel"
  fake_program "$prefix/bin/vantorel-cli"
  for script in InstallDesktopFiles InstallLaunchers; do
    cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DVANTOREL_LAUNCHER_DIR="$root/launchers" \
          -DVANTOREL_DESKTOP_SOURCE="$source_dir" -DVANTOREL_DESKTOP_BUILD="$root/build" \
          -P "$source_dir/$script.cmake" >/dev/null || fail "$script failed for the tree \"$name\""
  done

  entry="$prefix/share/applications/vantorel.desktop"
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry for \"$name\""
  expected=$(printf '%s\n%s' "$prefix/bin/vantorel" "$prefix/bin")
  [[ $(read_entry "$entry") == "$expected" ]] ||
    fail "the entry for \"$name\" reads as $(read_entry "$entry"), not the program and its folder"

  export RECORD="$root/record"
  (cd "$root/elsewhere" && "$root/launchers/vantorel" "two words" '$x')
  [[ $(cat "$RECORD") == "$(printf '%s\n%s\n%s' "$prefix/bin" "two words" '$x')" ]] ||
    fail "the vantorel launcher for \"$name\" ran: $(cat "$RECORD")"
  (cd "$root/elsewhere" && "$root/launchers/vantorel-cli" -o "a b.png")
  [[ $(cat "$RECORD") == "$(printf '%s\n%s\n%s' "$root/elsewhere" -o "a b.png")" ]] ||
    fail "the vantorel-cli launcher for \"$name\" ran: $(cat "$RECORD")"
  for page in vantorel vantorel-cli; do
    [[ -s "$prefix/share/man/man1/$page.1.gz" ]] || fail "no manual page $page.1.gz for \"$name\""
  done
done
echo "desktop integration test passed"
