#!/usr/bin/env bash
# Fails when a source folder includes a header of a layer above it. The layers, lowest
# first; each folder of src/ may include its own headers and those of the folders before
# it. Qt and SDL headers are allowed only in ui/, app/ and the sound-slot file.
set -u
src="${1:?usage: check_include_layers.sh SRC_DIR}"
layers=(core audio synth workbench recipe sets ui app)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  layer=${layers[i]}
  allowed=("${layers[@]:0:i+1}")
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${hit#*:}")
    folder=${header%%/*}
    [[ "$header" == */* ]] || continue  # a header beside the file
    ok=0
    for a in "${allowed[@]}"; do [[ "$folder" == "$a" ]] && ok=1; done
    if [[ $ok -eq 0 ]]; then
      echo "$file includes $header: $layer/ may use only ${allowed[*]}"
      status=1
    fi
  done < <(grep -rHn '^#include "' "$src/$layer")
  if [[ $layer != ui && $layer != app ]]; then
    while IFS= read -r hit; do
      file=${hit%%:*}
      [[ "$file" == */sdl_sound_slots.* ]] && continue
      echo "$file includes a window or sound library: $layer/ must build without Qt and SDL"
      status=1
    done < <(grep -rHnE '^#include <(Q[A-Za-z]+|SDL[^>]*|qt[^>]*)>' "$src/$layer")
  fi
done
[[ $status -eq 0 ]] && echo "every folder includes only its own and lower layers"
exit $status
