/*
 * Builds and shapes sounds as plain buffers of samples at kRate. Generators return a new buffer
 * whose length is given in seconds; filters, envelopes and gain then change it in place, and
 * MixInto layers buffers together. Filters start from zero on each call, so nothing carries over
 * between sounds. Finish belongs last, since any later gain or mix would undo its peak and its
 * fade.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {
constexpr float kTwoPi = 6.28318530718f;
std::size_t Frames(float seconds) { return static_cast<std::size_t>(std::max(0.0f, seconds) * kRate); }
}  // namespace

float Noise::Next() {
    // xorshift32: tiny, fast and the same on every machine
    m_State ^= m_State << 13;
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    // The top 24 bits fit a float exactly and map to the range from -1 up to, but not including,
    // 1.
    return static_cast<float>(m_State >> 8) / 8388608.0f - 1.0f;
}

Signal Silence(float seconds) { return Signal(Frames(seconds), 0.0f); }

Signal WhiteNoise(float seconds, std::uint32_t seed) {
    Noise noise(seed);
    Signal s(Frames(seconds));
    for (float& v : s) v = noise.Next();
    return s;
}

Signal Partial(float seconds, float frequency, float amplitude, float decay, float startPhase) {
    Signal s(Frames(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The level falls to about 37% after each decay seconds. Decay must not be 0, or the first
        // sample becomes 0 / 0.
        s[i] = amplitude * std::exp(-t / decay) * std::sin(startPhase + kTwoPi * frequency * t);
    }
    return s;
}

Signal Sweep(float seconds, float f0, float f1, float amplitude) {
    Signal s(Frames(seconds));
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float k = s.size() > 1 ? static_cast<float>(i) / (s.size() - 1) : 0.0f;
        // Phase is summed step by step because the frequency changes. Using sin(2 pi f t) with a
        // moving f would double the glide: 90 to 40 Hz would end at -10.
        phase += kTwoPi * (f0 + (f1 - f0) * k) / kRate;
        s[i] = amplitude * std::sin(phase);
    }
    return s;
}

void LowPass(Signal& s, float cutoff) {
    float a = 1.0f - std::exp(-kTwoPi * cutoff / kRate);
    float y = 0;
    for (float& v : s) v = y += a * (v - y);
}

void HighPass(Signal& s, float cutoff) {
    Signal low = s;
    LowPass(low, cutoff);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

void BandPass(Signal& s, float centre, float q) {
    // Biquad band-pass (constant peak gain).
    float w = kTwoPi * centre / kRate;
    float alpha = std::sin(w) / (2 * q);
    float a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
    float b0 = alpha, b2 = -alpha;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& v : s) {
        float y = (b0 * v + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1; x1 = v; y2 = y1; y1 = y;
        v = y;
    }
}

void Envelope(Signal& s, float attack, float decay) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float e = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        s[i] *= e;
    }
}

void Swell(Signal& s, float rise, float fall) {
    float length = static_cast<float>(s.size()) / kRate;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The lower of the two ramps wins, so if rise and fall overlap the sound never reaches
        // full level.
        float e = std::min({1.0f, rise > 0 ? t / rise : 1.0f, fall > 0 ? (length - t) / fall : 1.0f});
        s[i] *= std::max(0.0f, e);
    }
}

void Gain(Signal& s, float gain) {
    for (float& v : s) v *= gain;
}

void MixInto(Signal& into, const Signal& other, float offset) {
    std::size_t start = Frames(offset);
    // Grows the target to fit and never shortens it; a negative offset counts as 0.
    if (into.size() < start + other.size()) into.resize(start + other.size(), 0.0f);
    for (std::size_t i = 0; i < other.size(); ++i) into[start + i] += other[i];
}

void Finish(Signal& s, float peak) {
    float max = 0;
    for (float v : s) max = std::max(max, std::abs(v));
    if (max > 0) Gain(s, peak / max);
    // Drop the inaudible tail (below -60 dB of the peak).
    std::size_t end = s.size();
    while (end > 0 && std::abs(s[end - 1]) < peak * 0.001f) --end;
    s.resize(end);
    // Fades after trimming, so that the new end reaches zero without a click.
    std::size_t fade = std::min(s.size(), Frames(0.005f));
    for (std::size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
}

}  // namespace soundgen
