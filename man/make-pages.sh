#!/usr/bin/env bash
# make-pages.sh CATALOGUE VERSION DATE OUTDIR: the manual pages velutto.1 and velutto-tool.1
# from their templates and the catalogue of the built velutto-tool (see catalogue.sh), and a
# compressed copy of each for installing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
catalogue=$1 version=$2 date=$3 out=$4
mkdir -p "$out"

escape() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g'; }

# One section per tool: its name, version and description, then its own usage text.
tool_sections() {
  while IFS=$'\t' read -r name tool_version description; do
    echo ".SS $name"
    printf '\\fB%s\\fR %s \\- %s\n' "$name" "$tool_version" "$(escape <<<"$description")"
    awk -f "$here/usage-to-roff.awk" "$catalogue/usage/$name"
  done <"$catalogue/tools"
}

# One section per command: its usage line, then what man/commands/NAME.roff says of it.
command_sections() {
  while IFS=$'\t' read -r name usage; do
    echo ".SS $name"
    echo ".PP"
    printf '\\fBusage:\\fR velutto\\-tool %s\n' "$(escape <<<"$usage")"
    echo ".PP"
    if [ -f "$here/commands/$name.roff" ]; then cat "$here/commands/$name.roff"; fi
  done <"$catalogue/commands"
}

# The tool names as one line: "sqmerge, sqsplit, ... and sqharmony." in bold.
tool_names() {
  cut -f1 "$catalogue/tools" | awk '{ names[NR] = "\\fB" $0 "\\fR" }
    END {
      for (i = 1; i <= NR; i++)
        line = line names[i] (i == NR ? "." : i == NR - 1 ? " and " : ", ")
      print line
    }'
}

fill() {
  local template=$1
  while IFS= read -r line; do
    case $line in
      @TOOLS@) "$2" ;;
      @COMMANDS@) command_sections ;;
      *) line=${line//@VERSION@/$version}; printf '%s\n' "${line//@DATE@/$date}" ;;
    esac
  done <"$template"
}

fill "$here/velutto-tool.1.in" tool_sections >"$out/velutto-tool.1"
fill "$here/velutto.1.in" tool_names >"$out/velutto.1"
for page in velutto.1 velutto-tool.1; do
  gzip -9 -n -c "$out/$page" >"$out/$page.gz"
done
