#!/usr/bin/env bash
# Sources the bash completion and checks what it offers for typed command lines, in a
# folder of its own holding two recipes (one in capitals), a text file and a sub-folder.
set -u
completion="${1:?usage: completion_test.sh COMPLETION_FILE}"
# shellcheck source=/dev/null
source "$completion" || exit 1

folder=$(mktemp -d "${TMPDIR:-/tmp}/wobbletone-completion.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch bells.apr LOUD.APR notes.txt
mkdir sub

status=0
if [[ "$(complete -p wobbletone 2>&1)" != "complete -F _wobbletone wobbletone" ]]; then
  echo "FAILED: the completion is not registered for wobbletone"
  status=1
fi

# Each case: the words typed so far, separated by "|", the last one being completed
# (empty after a trailing "|"), and the offers expected, sorted and space-separated.
# "--format|=|o" is how bash splits "--format=o" with "=" in COMP_WORDBREAKS (its default).
cases=(
  "wobbletone|::LOUD.APR bells.apr mutate render sub surprise"
  "wobbletone|s::sub surprise"
  "wobbletone|surprise|::alarm any blip chime click explosion footstep hit jump laser pickup power-up ring"
  "wobbletone|surprise|p::pickup power-up"
  "wobbletone|surprise|laser|::"
  "wobbletone|surprise|--seed|::"
  "wobbletone|surprise|--seed|7|::alarm any blip chime click explosion footstep hit jump laser pickup power-up ring"
  "wobbletone|surprise|--::-- --bits --channels --count --folder --format --help --jobs --loudness --rate --seed"
  "wobbletone|surprise|--count|8|::alarm any blip chime click explosion footstep hit jump laser pickup power-up ring"
  "wobbletone|surprise|footstep|-d|::sub"
  "wobbletone|surprise|footstep|--format|o::ogg opus"
  "wobbletone|surprise|footstep|--count|::"
  "wobbletone|mutate|::LOUD.APR bells.apr sub"
  "wobbletone|mutate|--::-- --help --lines --seed"
  "wobbletone|mutate|bells.apr|--lines|::"
  "wobbletone|--::--help --version"
  "wobbletone|rendr|--::"
  "wobbletone|render|--f::--folder --force --format"
  "wobbletone|render|--::-- --bits --channels --demo --folder --force --format --help --jobs --loudness --output --rate --recipes --seed --variations"
  "wobbletone|render|bells.apr|-d|::sub"
  "wobbletone|render|bells.apr|--variations|::"
  "wobbletone|render|bells.apr|-d|sub|::LOUD.APR bells.apr sub"
  "wobbletone|render|--format|::flac mp3 ogg opus wav"
  "wobbletone|render|--format|o::ogg opus"
  "wobbletone|render|--format|=|o::ogg opus"
  "wobbletone|render|--format|=::flac mp3 ogg opus wav"
  "wobbletone|render|--format=o::--format=ogg --format=opus"
  "wobbletone|render|--demo|1::1 10 11 12"
  "wobbletone|render|--demo|::1 10 11 12 2 3 4 5 6 7 8 9"
  "wobbletone|render|--rate|::11025 22050 44100 48000 5512.5"
  "wobbletone|render|--channels|2|--bits|::16 8"
  "wobbletone|render|--seed|::"
  "wobbletone|render|--loudness|::"
  "wobbletone|render|--loudness|-16|::LOUD.APR bells.apr sub"
  "wobbletone|render|b::bells.apr"
  "wobbletone|render|::LOUD.APR bells.apr sub"
  "wobbletone|render|-o|n::notes.txt"
  "wobbletone|render|--demo|3|--output|::LOUD.APR bells.apr notes.txt sub"
  "wobbletone|render|--|::LOUD.APR bells.apr sub"
)

for entry in "${cases[@]}"; do
  typed="${entry%%::*}"
  expected="${entry#*::}"
  IFS='|' read -r -a COMP_WORDS <<<"$typed"
  # read drops an empty last field: a trailing "|" means an empty word is being completed.
  [[ "$typed" == *"|" ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _wobbletone
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  got="${got% }"
  got="${got# }"
  if [[ "$got" != "$expected" ]]; then
    echo "FAILED: '${typed//|/ }' offered [$got], expected [$expected]"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "all completion cases passed"
exit $status
