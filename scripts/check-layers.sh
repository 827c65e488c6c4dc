#!/usr/bin/env bash
# check-layers.sh FOLDERS: fails when a source file includes a header of a folder its layer may not
# see. FOLDERS (written by the build) has one line per layer: its folder, then the folders below it.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=$1

mapfile -t layers < <(cut -d' ' -f1 "$folders")
find "${layers[@]}" -maxdepth 2 \( -name '*.cpp' -o -name '*.h' \) -print |
  xargs grep -Hn '^#include "' |
  awk -v folders="$folders" '
    BEGIN {
      while ((getline line < folders) > 0) {
        n = split(line, f, " ")
        known[f[1]] = 1
        for (i = 1; i <= n; i++) sees[f[1], f[i]] = 1
      }
    }
    # The layer a path belongs to: the longest layer folder it lies in.
    function layerOf(path,    best, candidate) {
      best = ""
      for (candidate in known)
        if (index(path, candidate "/") == 1 && length(candidate) > length(best)) best = candidate
      return best
    }
    {
      split($0, part, ":")
      file = part[1]; sub(/^\.\//, "", file)
      match($0, /"[^"]*"/); included = substr($0, RSTART + 1, RLENGTH - 2)
      if (included !~ /\//) next
      from = layerOf(file); to = layerOf(included)
      if (from == "") next
      if (to == "" || !sees[from, to]) {
        printf "%s:%s: includes %s, which %s may not see\n", file, part[2], included, from
        bad = 1
      }
    }
    END { exit bad }'
echo "layers: every include runs downward"
