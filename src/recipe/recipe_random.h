#pragma once
// The seeded generator behind Surprise and Mutate. A seed must give the same recipe with
// every compiler and standard library, so this is our own splitmix64 with our own integer
// ranges: no std:: distribution (their output is left to each library) and no floating
// point on the way from seed to number.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace wobble {

class RecipeRandom {
 public:
  explicit RecipeRandom(std::uint64_t seed) : state_(seed) {}

  // splitmix64 (Steele, Lea and Flood): a Weyl sequence through a 64-bit mixer.
  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A whole number of lowest..highest, both included. The remainder of a 64-bit draw is
  // uneven by less than one part in 2^40 for the small ranges used here.
  int between(int lowest, int highest) {
    if (highest <= lowest) return lowest;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(highest) - lowest + 1);
    return static_cast<int>(lowest + static_cast<std::int64_t>(next() % span));
  }

  // True `percent` times in a hundred.
  bool chance(int percent) { return between(0, 99) < percent; }

  // One of the items of an array or span, each alike.
  template <class Items>
  const auto& pick(const Items& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(std::size(items)) - 1))];
  }

 private:
  std::uint64_t state_;
};

}  // namespace wobble
