#pragma once
// The seeded random source. Its generator (xoshiro256**) and range mapping are our own, so the
// same seed gives the same numbers on every platform and standard library.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    uint64_t next();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is
    // empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    float value();

private:
    uint64_t seed_ = 0;
    uint64_t s_[4] = {};
};

}  // namespace engine
