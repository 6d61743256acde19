#!/usr/bin/env bash
# A table row that leaves out its mutate rule or its editor step, or a rule or step that
# could not move a number (a reach of 0, a step of no units), must not compile; the same row
# with a proper rule and step must. Each case is
# compiled alone, so a failure is the case's own.
set -u
compiler="${1:?usage: row_rules_compile_test.sh COMPILER SOURCE_DIR}"
source_dir="${2:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# compiles CASE_BODY; prints the compiler's messages into $work/out
compiles() {
  printf '#include "core/walk_rule.h"\n#include "workbench/effect_settings.h"\nnamespace wobble {\n%s\n}\n' "$1" \
    >"$work/case.cpp"
  "$compiler" -std=c++20 -fsyntax-only -I"$source_dir" "$work/case.cpp" >"$work/out" 2>&1
}

status=0
expect() {
  local want="$1" name="$2" body="$3"
  if compiles "$body"; then got=compiles; else got=fails; fi
  if [[ "$got" != "$want" ]]; then
    echo "FAILED: $name $got, expected it to be $want"
    sed 's/^/  /' "$work/out" | head -20
    status=1
  else
    echo "ok: $name $got"
  fi
}

expect compiles "a step of 1" 'constexpr WalkRule kRule{Walk::Step, 1};'
expect compiles "a ratio of 48ths up to an octave" 'constexpr WalkRule kRule{Walk::Ratio, 48};'
expect fails "a step of 0" 'constexpr WalkRule kRule{Walk::Step, 0};'
expect fails "a ratio of 0" 'constexpr WalkRule kRule{Walk::Ratio, 0};'
expect fails "a negative step" 'constexpr WalkRule kRule = stepWalk(-3);'
expect fails "a ratio beyond an octave" 'constexpr WalkRule kRule = ratioWalk(49);'
expect fails "a rule made at run time" 'int reach(); const WalkRule kRule{Walk::Step, reach()};'

expect compiles "a step of one unit" 'constexpr TurnStep kStep = unitTurn(1);'
expect compiles "a semitone written in hundredths" 'constexpr TurnStep kStep = semitoneTurn(100);'
expect fails "a step of no units" 'constexpr TurnStep kStep = unitTurn(0);'
expect fails "a semitone in thousandths" 'constexpr TurnStep kStep = semitoneTurn(1000);'
expect fails "a share with units" 'constexpr TurnStep kStep{Turn::Share, 5};'

expect compiles "an effect number with its rule and step" \
  'constexpr EffectNumber kNumber{"Gain [%]", 1, 400, 1, 100, stepWalk(10), unitTurn(1)};'
expect fails "an effect number without its rule" 'constexpr EffectNumber kNumber{"Gain [%]", 1, 400, 1, 100};'
expect fails "an effect number without its step" \
  'constexpr EffectNumber kNumber{"Gain [%]", 1, 400, 1, 100, stepWalk(10)};'
expect fails "an effect row with a number without its rule" \
  'constexpr auto kRow = effectRow(Effect::Trim, "Gain", "Gain", 0, "w", 1,
     [](AudioBuffer&, const OutputFormat&, const EffectArguments&) { return EffectResult{}; },
     EffectNumber{"Gain [%]", 1, 400, 1, 100});'
expect compiles "an effect row whose numbers have their rules and steps" \
  'constexpr auto kRow = effectRow(Effect::Trim, "Gain", "Gain", 0, "w", 1,
     [](AudioBuffer&, const OutputFormat&, const EffectArguments&) { return EffectResult{}; },
     EffectNumber{"Gain [%]", 1, 400, 1, 100, stepWalk(10), unitTurn(1)});'
exit $status
