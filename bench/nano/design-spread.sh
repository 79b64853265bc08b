#!/usr/bin/env bash
# Usage: bench/nano/design-spread.sh VANTOREL_CLI PROMPTS_FILE [COUNT]
# How different the designs of one prompt are over 8 seeds (1 to 8), for the
# first COUNT prompts of the file (default 40). A design is the symbol with
# its source, the tile shape and the look (the designer style, or the
# treatment without one); the palette alone never makes another design. It
# prints each prompt's count of designs, and of (symbol, look) pairs, and the
# share of prompts with at least 4 of each.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 VANTOREL_CLI PROMPTS_FILE [COUNT]" >&2
  exit 2
fi
cli=$1
prompts=$2
count=${3:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
designs=0 pairs=0 total=0
while IFS= read -r prompt; do
  keys=$("$cli" --prompt "$prompt" --seed 1 --count 8 --verbose --no-metadata -o "$work/icon.png" 2>&1 |
    grep 'image: ' |
    sed -E 's/.*image: ("[^"]*" from [^;]*); [a-z]+ (no tile|rounded square|squircle|circle)(, (flat|gradient))?(, (dark mode|dark|light))?, (plain|soft shadow|long shadow)(, (.*))?$/\1|\2|\7|\9/')
  n=$(sort -u <<<"$keys" | wc -l)
  p=$(awk -F'|' '{print $1 "|" ($4 == "" ? $3 : $4)}' <<<"$keys" | sort -u | wc -l)
  total=$((total + 1))
  ((n >= 4)) && designs=$((designs + 1))
  ((p >= 4)) && pairs=$((pairs + 1))
  printf '%d %d  %s\n' "$n" "$p" "$prompt"
done < <(head -n "$count" "$prompts")
echo "at least 4 designs over 8 seeds: $designs of $total prompts; at least 4 (symbol, look) pairs: $pairs of $total"
