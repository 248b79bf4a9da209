#include "GunSounds.h"

#include <cstdint>

namespace soundgen {
namespace {

// A gunshot: a bright noise crack, a falling low boom and a filtered tail.
Signal GunShot(float crackCutoff, float crackDecay, float boomHz, float boomDecay, float tail, std::uint32_t seed) {
    Signal crack = WhiteNoise(0.25f, seed);
    HighPass(crack, crackCutoff * 0.25f);
    LowPass(crack, crackCutoff);
    Envelope(crack, 0.0003f, crackDecay);
    Signal boom = Sweep(0.4f, boomHz * 2.0f, boomHz, 1.0f);
    Envelope(boom, 0.001f, boomDecay);
    Signal rest = WhiteNoise(tail * 3.0f, seed + 1000);
    LowPass(rest, 900);
    Envelope(rest, 0.005f, tail);
    Gain(rest, 0.5f);
    Signal s = crack;
    MixInto(s, boom);
    MixInto(s, rest);
    return s;
}

// A short metallic tick: a noise burst with a ringing partial.
Signal Tick(float cutoff, float ring, float seconds, std::uint32_t seed) {
    Signal s = WhiteNoise(seconds, seed);
    HighPass(s, cutoff);
    Envelope(s, 0.0003f, seconds * 0.2f);
    Signal tone = Partial(seconds, ring, 0.4f, seconds * 0.3f);
    MixInto(s, tone);
    return s;
}

// Two ticks apart by `gap` seconds: a slide racked, a magazine seated, a bolt cycled.
Signal TwoTicks(float cutoff, float ringA, float ringB, float gap, std::uint32_t seed) {
    Signal s = Tick(cutoff, ringA, 0.08f, seed);
    MixInto(s, Tick(cutoff * 0.8f, ringB, 0.1f, seed + 1), gap);
    return s;
}

// A scrape of metal on metal, then a clack: a magazine pulled out or pushed in.
Signal Magazine(bool in, std::uint32_t seed) {
    Signal scrape = WhiteNoise(0.15f, seed);
    BandPass(scrape, in ? 2200.0f : 1800.0f, 1.5f);
    Swell(scrape, 0.03f, 0.06f);
    Gain(scrape, 0.4f);
    Signal s = scrape;
    MixInto(s, Tick(1500, in ? 900.0f : 700.0f, 0.1f, seed + 1), in ? 0.14f : 0.02f);
    return s;
}

// Cloth brushing with a light metal jingle: drawing or holstering.
Signal ClothMetal(float seconds, float centre, std::uint32_t seed) {
    Signal cloth = WhiteNoise(seconds, seed);
    BandPass(cloth, centre, 0.8f);
    Swell(cloth, seconds * 0.3f, seconds * 0.5f);
    Signal s = cloth;
    MixInto(s, Tick(3000, 1700, 0.06f, seed + 1), seconds * 0.6f);
    return s;
}

// Air moved by a swung gun.
Signal Swing(std::uint32_t seed) {
    Signal s = WhiteNoise(0.3f, seed);
    BandPass(s, 800, 1.0f);
    Envelope(s, 0.06f, 0.08f);
    return s;
}

// A gun butt on a body: a dull thump and a knock of metal.
Signal Hit(float body, std::uint32_t seed) {
    Signal s = Sweep(0.2f, body, body * 0.5f, 1.0f);
    Envelope(s, 0.002f, 0.05f);
    Signal knock = WhiteNoise(0.06f, seed);
    BandPass(knock, 1200, 0.9f);
    Envelope(knock, 0.001f, 0.015f);
    Gain(knock, 0.7f);
    MixInto(s, knock);
    return s;
}

}  // namespace

std::vector<GunClip> GunClips() {
    std::vector<GunClip> c;
    c.push_back({"shot_smg.wav", [] { return GunShot(6000, 0.03f, 70, 0.04f, 0.12f, 501); }, 0.85f});
    c.push_back({"shot_sniper.wav", [] { return GunShot(8000, 0.09f, 40, 0.12f, 0.5f, 502); }, 0.98f});
    c.push_back({"gun_dry_click.wav", [] { return Tick(3000, 2400, 0.06f, 511); }, 0.4f});
    c.push_back({"gun_mag_out.wav", [] { return Magazine(false, 512); }, 0.5f});
    c.push_back({"gun_mag_in.wav", [] { return Magazine(true, 514); }, 0.55f});
    c.push_back({"gun_slide.wav", [] { return TwoTicks(2000, 1300, 1100, 0.12f, 516); }, 0.55f});
    c.push_back({"gun_bolt.wav", [] { return TwoTicks(1500, 900, 750, 0.2f, 518); }, 0.55f});
    c.push_back({"gun_reload.wav", [] {
        Signal s = Magazine(false, 520);
        MixInto(s, Magazine(true, 522), 0.5f);
        return s; }, 0.55f});
    c.push_back({"gun_reload_empty.wav", [] {
        Signal s = Magazine(false, 524);
        MixInto(s, Magazine(true, 526), 0.5f);
        MixInto(s, TwoTicks(1800, 1200, 1000, 0.12f, 528), 0.9f);
        return s; }, 0.55f});
    c.push_back({"gun_shell_insert.wav", [] { return TwoTicks(1200, 600, 500, 0.05f, 530); }, 0.45f});
    c.push_back({"gun_pump.wav", [] { return TwoTicks(900, 500, 420, 0.18f, 532); }, 0.6f});
    c.push_back({"gun_draw.wav", [] { return ClothMetal(0.4f, 1500, 540); }, 0.4f});
    c.push_back({"gun_hide.wav", [] { return ClothMetal(0.35f, 1200, 542); }, 0.4f});
    c.push_back({"gun_aim_in.wav", [] { return ClothMetal(0.2f, 2000, 544); }, 0.25f});
    c.push_back({"gun_aim_out.wav", [] { return ClothMetal(0.2f, 1700, 546); }, 0.25f});
    c.push_back({"gun_melee_swing.wav", [] { return Swing(550); }, 0.45f});
    c.push_back({"gun_melee_hit.wav", [] { return Hit(140, 552); }, 0.65f});
    c.push_back({"gun_switch_mode.wav", [] { return Tick(2500, 1900, 0.05f, 554); }, 0.4f});
    return c;
}

}  // namespace soundgen
