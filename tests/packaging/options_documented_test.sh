#!/usr/bin/env bash
# Every option `wobbletone --help` lists must be described in the manual page and offered
# by the bash completion, so neither falls behind when an option is added.
set -u
program="${1:?usage: options_documented_test.sh WOBBLETONE MANUAL_PAGE COMPLETION}"
manual="${2:?}"
completion="${3:?}"

help_text=$("$program" --help) || { echo "FAILED: $program --help"; exit 1; }
# The examples that end the help use other programs' options too (sox -n).
help_text=$(sed '/^Examples:/,$d' <<<"$help_text")
mapfile -t options < <(grep -oE '(^|[ [|])--?[a-z][a-z-]*' <<<"$help_text" | sed 's/^[ [|]//' | sort -u)
if ((${#options[@]} < 2)); then
  echo "FAILED: no options found in the help text"
  exit 1
fi

# The page writes a hyphen as \- so that it is not hyphenated; read it as typed.
page=$(sed 's/\\-/-/g' "$manual")
status=0
for option in "${options[@]}"; do
  if ! grep -qE "(^|[^a-z-])$option([^a-z-]|$)" <<<"$page"; then
    echo "FAILED: the manual page does not mention $option"
    status=1
  fi
  if ! grep -qE "(^|[^a-z-])$option([^a-z-]|$)" "$completion"; then
    echo "FAILED: the bash completion does not offer $option"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "all ${#options[@]} options documented: ${options[*]}"
exit $status
