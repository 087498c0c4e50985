#pragma once
// Game time. The frame's delta time is scaled by the time scale; fixed steps advance a fixed
// 0.02 s of scaled time each, taken from an accumulator (zero, one or several per frame).
namespace engine {

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;
    // The accumulator never holds more than this, so a long stall costs at most this many
    // fixed steps' worth of catch-up (0.2 s = 10 steps) instead of spiralling.
    static constexpr float kMaxCatchUp = 0.2f;

    float timeScale = 1.0f;
    // Seconds of the current frame: scaled by timeScale (inside a fixed step: the fixed step).
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    // Scaled seconds since start, and the number of frames begun.
    double time = 0.0;
    long long frameCount = 0;
    bool inFixedStep = false;
    float fixedAccumulator = 0.0f;
};

}  // namespace engine
