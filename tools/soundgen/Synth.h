// Small synthesis kit for the sound generator: seeded noise, filters, envelopes and mixing.
// Everything is deterministic, so a build always makes the same files.
#pragma once

#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
using Signal = std::vector<float>;

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_State(seed ? seed : 1) {}
    float Next();  // white, in [-1, 1)
private:
    std::uint32_t m_State;
};

Signal Silence(float seconds);
Signal WhiteNoise(float seconds, std::uint32_t seed);
// A sine partial with its own exponential decay (seconds to fall to 1/e).
Signal Partial(float seconds, float frequency, float amplitude, float decay, float startPhase = 0);
// A sine sweeping from f0 to f1 over the signal, for thumps and body.
Signal Sweep(float seconds, float f0, float f1, float amplitude);

void LowPass(Signal& s, float cutoff);
void HighPass(Signal& s, float cutoff);
void BandPass(Signal& s, float centre, float q);
// Attack in seconds (linear), then exponential decay with the given time constant.
void Envelope(Signal& s, float attack, float decay);
// Fades in over `rise` and out over `fall`, flat between (slides, scrapes).
void Swell(Signal& s, float rise, float fall);
void Gain(Signal& s, float gain);
// Adds `other` into `into` starting at `offset` seconds, growing `into` as needed.
void MixInto(Signal& into, const Signal& other, float offset = 0);
// Scales to the given peak, drops the inaudible tail and fades the last milliseconds so nothing clicks.
void Finish(Signal& s, float peak);

}  // namespace soundgen
