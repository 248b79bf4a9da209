#include "ItemSounds.h"

#include <cstdint>
#include <string>

namespace soundgen {
namespace {

// A crack, a deep falling boom and a long low rumble.
Signal Blast() {
    Signal crack = WhiteNoise(0.2f, 401);
    LowPass(crack, 4000);
    Envelope(crack, 0.0005f, 0.04f);
    Signal boom = Sweep(0.8f, 90, 30, 1.0f);
    Envelope(boom, 0.002f, 0.35f);
    Signal rumble = WhiteNoise(2.0f, 402);
    LowPass(rumble, 300);
    LowPass(rumble, 300);
    Envelope(rumble, 0.02f, 0.9f);
    Gain(rumble, 8.0f);
    Signal s = crack;
    MixInto(s, boom);
    MixInto(s, rumble);
    return s;
}

// A short bright tick: the pin, the syringe's plunger.
Signal Click(float cutoff, float seconds, std::uint32_t seed) {
    Signal s = WhiteNoise(seconds, seed);
    HighPass(s, cutoff);
    Envelope(s, 0.0005f, seconds * 0.25f);
    return s;
}

// Air moved by an arm: band-limited noise swelling and fading.
Signal Whoosh(float seconds, float centre, std::uint32_t seed) {
    Signal s = WhiteNoise(seconds, seed);
    BandPass(s, centre, 1.1f);
    Envelope(s, 0.04f, seconds * 0.35f);
    return s;
}

// A fist on something soft: a dull low thump with a little slap.
Signal Thump(int variant) {
    Signal body = Sweep(0.18f, 120.0f + 15.0f * static_cast<float>(variant), 60, 1.0f);
    Envelope(body, 0.002f, 0.06f);
    Signal slap = WhiteNoise(0.05f, 420 + static_cast<std::uint32_t>(variant));
    BandPass(slap, 1400, 0.9f);
    Envelope(slap, 0.001f, 0.015f);
    Gain(slap, 0.6f);
    MixInto(body, slap);
    return body;
}

// Bare arms coming up into view: sleeves brushing as they rise, then the palms meeting softly, ready.
Signal ArmsRaised() {
    Signal sleeves = WhiteNoise(0.32f, 440);
    BandPass(sleeves, 1100, 0.7f);
    Swell(sleeves, 0.12f, 0.16f);
    Signal palms = WhiteNoise(0.06f, 441);
    BandPass(palms, 600, 1.2f);
    Envelope(palms, 0.002f, 0.02f);
    Gain(palms, 1.4f);
    Signal s = sleeves;
    MixInto(s, palms, 0.24f);
    return s;
}

// Bare arms dropping out of view: a single falling brush of cloth, duller and shorter than the raise.
Signal ArmsLowered() {
    Signal s = WhiteNoise(0.26f, 442);
    BandPass(s, 800, 0.7f);
    LowPass(s, 2000);
    Swell(s, 0.04f, 0.18f);
    return s;
}

// Time slowing down: a deep tone sinking an octave under a slow swell of dark air, fading as the world drags.
Signal SlowingDown() {
    Signal tone = Sweep(1.4f, 220, 110, 1.0f);
    Swell(tone, 0.05f, 0.9f);
    Signal air = WhiteNoise(1.4f, 450);
    LowPass(air, 500);
    LowPass(air, 500);
    Swell(air, 0.3f, 0.8f);
    Gain(air, 6.0f);
    MixInto(tone, air);
    return tone;
}

}  // namespace

std::vector<ItemClip> ItemClips() {
    std::vector<ItemClip> clips;
    clips.push_back({"grenade_explosion.wav", [] { return Blast(); }, 0.95f});
    clips.push_back({"grenade_pin.wav", [] { return Click(2500, 0.12f, 411); }, 0.4f});
    clips.push_back({"grenade_throw.wav", [] { return Whoosh(0.3f, 900, 412); }, 0.4f});
    clips.push_back({"syringe_inject.wav", [] { return Click(4000, 0.25f, 413); }, 0.3f});
    for (int i = 1; i <= 2; ++i)
        clips.push_back({"punch_swing_" + std::to_string(i) + ".wav",
                         [i] { return Whoosh(0.25f, 700.0f + 200.0f * static_cast<float>(i), 430 + static_cast<std::uint32_t>(i)); }, 0.4f});
    for (int i = 1; i <= 2; ++i)
        clips.push_back({"punch_hit_" + std::to_string(i) + ".wav", [i] { return Thump(i); }, 0.6f});
    clips.push_back({"arms_draw.wav", [] { return ArmsRaised(); }, 0.35f});
    clips.push_back({"arms_hide.wav", [] { return ArmsLowered(); }, 0.3f});
    clips.push_back({"slow_motion.wav", [] { return SlowingDown(); }, 0.6f});
    return clips;
}

}  // namespace soundgen
