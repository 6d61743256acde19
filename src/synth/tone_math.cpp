#include "synth/tone_math.h"

#include <cmath>

namespace wobble {
namespace {

PowerTables makePowerTables() {
  PowerTables tables{};
  for (int i = 0; i < kPowerTableSize; ++i) {
    const double inverse = 1.0 / (1.0 + (i + 0.5) / kPowerTableSize);
    tables.inverseCentre[i] = inverse;
    // Of the inverse as stored, so that m * inverse - 1 and this agree exactly.
    tables.log2Centre[i] = -std::log2(inverse);
    tables.exp2Fraction[i] = std::exp2(static_cast<double>(i) / kPowerTableSize);
  }
  return tables;
}

}  // namespace

const PowerTables kPowerTables = makePowerTables();

}  // namespace wobble
