#include "HealthSounds.h"

#include <cstdint>

namespace soundgen {
namespace {

// A short voiced grunt: a falling low tone through a throat-like band, with breath on top.
Signal Pain(int variant) {
    const float pitch = 150.0f + 25.0f * static_cast<float>(variant);
    const float seconds = 0.3f + 0.05f * static_cast<float>(variant);
    Signal voice = Sweep(seconds, pitch * 1.3f, pitch * 0.8f, 0.8f);
    MixInto(voice, Sweep(seconds, pitch * 2.6f, pitch * 1.6f, 0.35f));
    BandPass(voice, 650.0f + 80.0f * static_cast<float>(variant), 0.9f);
    Envelope(voice, 0.02f, seconds * 0.45f);
    Signal breath = WhiteNoise(seconds, 300 + static_cast<std::uint32_t>(variant));
    BandPass(breath, 1500, 0.8f);
    Envelope(breath, 0.01f, seconds * 0.3f);
    MixInto(voice, breath, 0.0f);
    return voice;
}

Signal CoughBurst(std::uint32_t seed) {
    Signal s = WhiteNoise(0.22f, seed);
    BandPass(s, 900, 0.9f);
    Envelope(s, 0.008f, 0.06f);
    Signal body = Sweep(0.2f, 220, 140, 0.5f);
    Envelope(body, 0.005f, 0.05f);
    MixInto(s, body);
    return s;
}

Signal Cough() {
    Signal s = CoughBurst(311);
    MixInto(s, CoughBurst(312), 0.28f);
    MixInto(s, CoughBurst(313), 0.62f);
    return s;
}

// Bones giving way: a sharp crack and a dull crunch.
Signal Bones() {
    Signal crack = WhiteNoise(0.08f, 321);
    HighPass(crack, 2500);
    Envelope(crack, 0.001f, 0.012f);
    Signal crunch = WhiteNoise(0.3f, 322);
    BandPass(crunch, 500, 1.3f);
    Envelope(crunch, 0.004f, 0.07f);
    MixInto(crack, crunch, 0.015f);
    MixInto(crack, Partial(0.3f, 95, 0.6f, 0.06f), 0.01f);
    return crack;
}

// The ears ringing after a blast: a high, slowly fading whine with a slight beat.
Signal Ringing() {
    Signal s = Partial(5.0f, 3200, 0.5f, 1.6f);
    MixInto(s, Partial(5.0f, 3207, 0.35f, 1.6f));
    Swell(s, 0.05f, 0.5f);
    return s;
}

// A heal: two soft rising partials.
Signal Heal() {
    Signal s = Sweep(0.6f, 520, 780, 0.4f);
    MixInto(s, Sweep(0.6f, 780, 1170, 0.2f));
    Swell(s, 0.08f, 0.35f);
    return s;
}

// Drawing the breath in and holding it: an inhale, then the heart beating in the quiet for about four seconds.
Signal HoldBreath() {
    Signal s = WhiteNoise(0.5f, 331);
    BandPass(s, 1100, 0.8f);
    Swell(s, 0.25f, 0.2f);
    for (int beat = 0; beat < 5; ++beat) {
        Signal thump = Partial(0.25f, 55, 0.35f, 0.06f);
        MixInto(thump, Partial(0.2f, 48, 0.2f, 0.05f), 0.16f);
        MixInto(s, thump, 0.7f + 0.75f * static_cast<float>(beat));
    }
    return s;
}

Signal Exhale() {
    Signal s = WhiteNoise(0.9f, 341);
    BandPass(s, 650, 0.7f);
    Swell(s, 0.08f, 0.6f);
    return s;
}

}  // namespace

std::vector<HealthClip> HealthClips() {
    return {
        {"player_pain_1.wav", [] { return Pain(1); }, 0.6f},
        {"player_pain_2.wav", [] { return Pain(2); }, 0.6f},
        {"player_pain_3.wav", [] { return Pain(3); }, 0.6f},
        {"player_cough.wav", [] { return Cough(); }, 0.5f},
        {"player_bones.wav", [] { return Bones(); }, 0.8f},
        {"player_ringing.wav", [] { return Ringing(); }, 0.3f},
        {"player_heal.wav", [] { return Heal(); }, 0.4f},
        {"player_hold_breath.wav", [] { return HoldBreath(); }, 0.35f},
        {"player_exhale.wav", [] { return Exhale(); }, 0.35f},
    };
}

}  // namespace soundgen
