#!/usr/bin/env bash
# make-completion.sh CATALOGUE OUTDIR: shell completion for velutto-tool from the catalogue of
# the built program (see man/catalogue.sh): bash's velutto-tool and zsh's _velutto-tool. Each
# tool completes its options as its usage text names them, and the files its usage line names
# by their extension (a MIDI file: .mid, .midi, .kar and .rmi).
set -euo pipefail
catalogue=$1 out=$2
mkdir -p "$out"

# The options of a usage text: every "-name" that starts a line or a word, or opens a bracket
# of its own ("[-quiet]", not the range "c[-d]"); -version, which every tool takes, last.
options_of() {
  { grep -oE '(^|[ \t,(]|(^|[] \t])\[)-[A-Za-z][A-Za-z0-9]*' || true; } |
    sed -E 's/^[^-]*//' | { cat; echo "${1:-}"; } | awk 'NF && !seen[$0]++' | tr '\n' ' ' |
    sed 's/ $//'
}

# The file extensions of a usage line; "/" for folders; MIDI files when it names none.
extensions_of() {
  local line=$1 found
  found=$(grep -oE '\.[A-Za-z0-9]+\b' <<<"$line" | tr -d . | tr 'A-Z' 'a-z' |
    sed 's/^mid$/mid midi kar rmi/' | tr ' ' '\n' | awk '!seen[$0]++' | tr '\n' ' ' | sed 's/ $//')
  if [ -n "$found" ]; then echo "$found"
  elif grep -q 'DIR' <<<"$line"; then echo /
  else echo "mid midi kar rmi"
  fi
}

# One row for every tool and command: name, options, extensions, description, separated by
# a character no text holds (a tab would let empty fields vanish).
sep=$'\x1f'
table() {
  while IFS=$'\t' read -r name version description; do
    printf "%s$sep%s$sep%s$sep%s\n" "$name" "$(options_of -version <"$catalogue/usage/$name")" \
      "$(extensions_of "$(grep -i '^usage:' "$catalogue/usage/$name" | head -1)")" "$description"
  done <"$catalogue/tools"
  while IFS=$'\t' read -r name usage; do
    printf "%s$sep%s$sep%s$sep%s\n" "$name" "$(options_of <<<"$usage")" \
      "$(extensions_of "$usage")" "$usage"
  done <"$catalogue/commands"
}

# Both cases of every extension, for a case-sensitive file system.
both_cases() { for e in $1; do printf '%s|%s|' "$e" "${e^^}"; done | sed 's/|$//'; }

bash_completion() {
  cat <<'HEAD'
# bash completion for velutto-tool, made by the build from the tools velutto-tool lists.
_velutto_tool() {
    local cur=${COMP_WORDS[COMP_CWORD]} options extensions
    if [ "$COMP_CWORD" -eq 1 ]; then
HEAD
  printf '        mapfile -t COMPREPLY < <(compgen -W "--list --version --help %s" -- "$cur")\n' \
    "$(cut -d"$sep" -f1 <<<"$rows" | tr '\n' ' ' | sed 's/ $//')"
  cat <<'MIDDLE'
        return
    fi
    case ${COMP_WORDS[1]} in
MIDDLE
  while IFS=$sep read -r name options extensions _; do
    local pattern=/
    [ "$extensions" = / ] || pattern=$(both_cases "$extensions")
    printf '        %s) options="%s" extensions="%s" ;;\n' "$name" "$options" "$pattern"
  done <<<"$rows"
  cat <<'TAIL'
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    if [ "$extensions" = / ]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    local extglob
    extglob=$(shopt -p extglob)
    shopt -s extglob
    mapfile -t COMPREPLY < <(compgen -f -X "!*.@($extensions)" -- "$cur"; compgen -d -- "$cur")
    eval "$extglob"
}
complete -F _velutto_tool velutto-tool
TAIL
}

zsh_completion() {
  cat <<'HEAD'
#compdef velutto-tool
# zsh completion for velutto-tool, made by the build from the tools velutto-tool lists.
local -a names tool_options
local extensions
names=(
  '--list:every tool with its version and description'
  '--version:the version of velutto'
  '--help:the usage lines'
HEAD
  while IFS=$sep read -r name _ _ description; do
    printf "  '%s:%s'\n" "$name" "${description//\'/\'\\\'\'}"
  done <<<"$rows"
  cat <<'MIDDLE'
)
if (( CURRENT == 2 )); then
  _describe -t tools 'tool' names
  return
fi
case $words[2] in
MIDDLE
  while IFS=$sep read -r name options extensions _; do
    printf '  %s) tool_options=(%s) extensions="%s" ;;\n' "$name" "$options" "${extensions// /|}"
  done <<<"$rows"
  cat <<'TAIL'
  *) return 1 ;;
esac
if [[ $PREFIX == -* ]]; then
  compadd -- $tool_options
elif [[ $extensions == / ]]; then
  _files -/
else
  _files -g "*.(#i)($extensions)(-.)"
fi
TAIL
}

rows=$(table)
bash_completion >"$out/velutto-tool"
zsh_completion >"$out/_velutto-tool"
