#!/usr/bin/env bash
# catalogue.sh VELUTTO_TOOL DIR: asks the built velutto-tool what it offers, for the manual pages
# and the shell completion, so that neither can drift from the program. Writes into DIR:
#   tools      one line per tool: name, version, description (tab-separated)
#   commands   one line per command: name, usage line (tab-separated)
#   usage/NAME the usage text of each tool, as the tool prints it
set -euo pipefail
tool=$(realpath "$1")
dir=$2
rm -rf "$dir"
mkdir -p "$dir/usage"

# A tool prints its usage text when called without arguments; one that does
# its job without arguments (sqnotice lists the folder) prints it for -h.
usage_of() {
  local name=$1 text
  text=$("$tool" "$name" 2>&1 || true)
  grep -qi '^usage:' <<<"$text" || text=$("$tool" "$name" -h 2>&1 || true)
  if ! grep -qi '^usage:' <<<"$text"; then
    echo "catalogue.sh: $name prints no usage text, neither alone nor for -h" >&2
    return 1
  fi
  printf '%s\n' "$text"
}

# The list shows a tool as name, version, description and a command as
# name and usage line.
"$tool" --list >"$dir/list"
awk '$2 ~ /^[0-9]+(\.[0-9]+)+$/ {
       name = $1; version = $2
       sub(/^[^ ]+ +[^ ]+ +/, "")
       print name "\t" version "\t" $0 > tools
       next
     }
     {
       name = $1
       sub(/^[^ ]+ +/, "")
       print name "\t" $0 > commands
     }' tools="$dir/tools" commands="$dir/commands" "$dir/list"
touch "$dir/tools" "$dir/commands"

# In a folder of its own: a tool called without files must find none.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cut -f1 "$dir/tools" | while read -r name; do
  usage_of "$name" >"$dir/usage/$name"
done
