// Writes the game's sound effects as WAV files: footsteps, jumps, landings, slides and bullet impacts for each
// surface, and gun shots. Every clip is synthesised here from seeded noise and sines, so the repository needs
// no recorded audio and every build makes the same bytes.
//
//   soundgen <output folder>                          the whole catalogue
//   soundgen --tone <file> <hertz> <seconds> <rate>   one sine tone (test data)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GunSounds.h"
#include "HealthSounds.h"
#include "ItemSounds.h"
#include "Synth.h"
#include "engine/audio/SoundData.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// How a material answers a foot or a bullet.
struct Material {
    // Becomes the prefix of the file names built in Catalogue, as in "concrete_step_1.wav", so
    // renaming a material renames its clips.
    const char* name;
    float body;      // centre of the band the noise is shaped into (Hz)
    float q;         // how narrow that band is
    float bright;    // low-pass cutoff of the crunch (Hz)
    float decay;     // decay of a step (s)
    float thump;     // frequency of the low body thump (Hz), 0 for none
    float thumpGain;
    std::vector<std::pair<float, float>> rings;  // resonances (Hz, decay s): metal rings, wood knocks
    float grit;      // 0..1, how much the sound breaks into grains (dirt, gravel)
    // Feeds the noise seeds, so that materials sharing a variant number still draw different
    // noise.
    std::uint32_t seed;
};

// The lambdas in Catalogue keep references into this table, so its entries must stay in place
// until the last clip is made.
const std::vector<Material> kMaterials = {
    {"concrete", 1800, 0.8f, 6000, 0.035f, 110, 0.5f, {}, 0.15f, 11},
    {"metal", 2400, 1.5f, 9000, 0.05f, 140, 0.3f, {{820, 0.18f}, {1370, 0.12f}, {2210, 0.08f}, {3450, 0.05f}}, 0.0f, 23},
    {"wood", 700, 1.2f, 3500, 0.04f, 180, 0.6f, {{260, 0.05f}, {540, 0.03f}}, 0.05f, 37},
    {"dirt", 900, 0.6f, 2500, 0.06f, 90, 0.4f, {}, 0.7f, 41},
    {"flesh", 350, 0.7f, 1200, 0.05f, 70, 0.9f, {}, 0.25f, 53},
};

// Scales each block by one random level between 1 - grit and 1: a grit of 0.7 gives levels from
// 0.3 up to 1. The + 1 keeps a seed of 0 from handing Noise a zero, a state its step can never
// leave.
Signal Grains(Signal s, float grit, std::uint32_t seed) {
    if (grit <= 0) return s;
    Noise noise(seed * 7919u + 1);
    const std::size_t grain = kRate / 200;  // 5 ms
    for (std::size_t start = 0; start < s.size(); start += grain) {
        float level = 1.0f - grit * (0.5f + 0.5f * noise.Next());
        for (std::size_t i = start; i < std::min(s.size(), start + grain); ++i) s[i] *= level;
    }
    return s;
}

// One contact of a foot (or a body) with the material.
Signal Hit(const Material& m, int variant, float loudness, float brightness, float length = 0.4f) {
    // Loudness goes into the seed along with the variant, so the two contacts of a step draw
    // different noise. Concrete, variant 1, loudness 0.8 gives 1441 + 17 + 80 = 1538.
    std::uint32_t seed = m.seed * 131u + variant * 17u + static_cast<std::uint32_t>(loudness * 100);
    // Picks one of five detunings from 0.88 to 1.12 by variant modulo 5. Footstep and SprintStep
    // offset their contacts by multiples of 5, which keeps both contacts of a step at one pitch:
    // variants 1 and 11 both give 0.94.
    float detune = 1.0f + 0.06f * (variant % 5 - 2);
    Signal crunch = WhiteNoise(length, seed);
    BandPass(crunch, m.body * detune * brightness, m.q);
    LowPass(crunch, m.bright * brightness);
    crunch = Grains(crunch, m.grit, seed);
    Envelope(crunch, 0.002f, m.decay);
    Gain(crunch, 3.0f);
    Signal out = crunch;
    if (m.thump > 0) {
        Signal thump = Sweep(0.15f, m.thump * 1.4f * detune, m.thump * 0.7f, m.thumpGain);
        Envelope(thump, 0.002f, 0.03f);
        MixInto(out, thump);
    }
    for (auto [frequency, decay] : m.rings) MixInto(out, Partial(length, frequency * detune, 0.15f * brightness, decay));
    // Finish later rescales the whole clip to its peak, so as a level this only sets the balance
    // between sounds mixed into the same clip.
    Gain(out, loudness);
    return out;
}

// The toe follows the heel by 70 to 100 ms for variants 1 to 4, at half the loudness and a little
// brighter.
Signal Footstep(const Material& m, int variant) {
    Signal s = Hit(m, variant, 0.8f, 1.0f);
    MixInto(s, Hit(m, variant + 10, 0.4f, 1.2f), 0.06f + 0.01f * variant);  // heel, then toe
    return s;
}

// The second contact comes after a fixed 30 ms, sooner than in Footstep, and both are brighter, so
// the step sounds harder and quicker.
Signal SprintStep(const Material& m, int variant) {
    Signal s = Hit(m, variant + 20, 1.0f, 1.3f);
    MixInto(s, Hit(m, variant + 30, 0.5f, 1.5f), 0.03f);
    return s;
}

// Friction rather than a blow. Grit is raised to at least 0.3, so even metal, whose own grit is 0,
// breaks into grains instead of a smooth hiss.
Signal Scuff(const Material& m, float seconds, std::uint32_t seed) {
    Signal s = WhiteNoise(seconds, m.seed * 977u + seed);
    BandPass(s, m.body * 1.3f, 0.5f);
    LowPass(s, m.bright);
    s = Grains(s, std::max(0.3f, m.grit), seed);
    Swell(s, seconds * 0.2f, seconds * 0.6f);
    return s;
}

// The foot scrapes first at half level, then pushes off 40 ms later while the scrape is still
// sounding.
Signal Jump(const Material& m) {
    Signal s = Scuff(m, 0.15f, 1);
    Gain(s, 0.5f);
    MixInto(s, Hit(m, 40, 0.9f, 1.1f), 0.04f);
    return s;
}

// Two long contacts 18 ms apart merge into one heavy blow. The sweep from 90 to 40 Hz beneath them
// is the same for every material, so the weight of the body does not depend on the surface.
Signal Landing(const Material& m) {
    Signal s = Hit(m, 50, 1.0f, 0.9f, 0.6f);
    MixInto(s, Hit(m, 51, 0.9f, 1.0f, 0.6f), 0.018f);
    Signal body = Sweep(0.25f, 90, 40, 0.8f);
    Envelope(body, 0.003f, 0.06f);
    MixInto(s, body);
    return s;
}

Signal Slide(const Material& m) {
    Signal s = Scuff(m, 0.8f, 2);
    for (auto [frequency, decay] : m.rings) {
        (void)decay;
        // The table's decays suit a struck ring and would die out early in a slide (metal's
        // longest is 0.18 s). A decay of 0.8 s keeps the ring under the whole scuff, and Swell
        // removes its hard start.
        Signal ring = Partial(0.8f, frequency, 0.05f, 0.8f);
        Swell(ring, 0.1f, 0.4f);
        MixInto(s, ring);
    }
    return s;
}

Signal Impact(const Material& m, int variant) {
    Signal click = WhiteNoise(0.004f, m.seed + variant);
    HighPass(click, 3000);
    Signal s = Hit(m, 60 + variant, 1.0f, 1.4f, m.rings.empty() ? 0.3f : 0.7f);
    MixInto(s, click);
    // The test counts resonances, so wood with two passes as well as metal with four. These
    // partials add to the ones Hit already mixed in, higher and 2.5 times longer: in variant 1,
    // metal's 820 Hz with a 0.18 s decay becomes 1312 Hz with 0.45 s.
    if (m.rings.size() > 1) {  // a bullet makes metal ring out
        for (std::size_t i = 0; i < m.rings.size(); ++i)
            MixInto(s, Partial(0.7f, m.rings[i].first * (1.5f + 0.1f * variant), 0.2f, m.rings[i].second * 2.5f));
    }
    return s;
}

Signal Shot(float crackCutoff, float crackDecay, float boom, float tail, std::uint32_t seed) {
    Signal crack = WhiteNoise(0.8f, seed);
    LowPass(crack, crackCutoff);
    Envelope(crack, 0.0005f, crackDecay);
    Signal body = Sweep(0.3f, boom * 2.5f, boom, 1.0f);
    Envelope(body, 0.001f, 0.05f);
    Signal rumble = WhiteNoise(1.0f, seed + 1);
    LowPass(rumble, 500);
    // The second pass steepens the gentle slope of the one-pole filter. Both passes take out much
    // of the noise's level, which the gain of 6 below brings back up.
    LowPass(rumble, 500);
    Envelope(rumble, 0.01f, tail);
    Gain(rumble, 6.0f);
    Signal s = crack;
    MixInto(s, body);
    MixInto(s, rumble);
    return s;
}

// The player's own body: a breath (in and out) and the cloth rustles of crouching down and standing up.
Signal Breath() {
    Signal inhale = WhiteNoise(0.6f, 201);
    BandPass(inhale, 1200, 0.8f);
    Swell(inhale, 0.35f, 0.2f);
    Signal exhale = WhiteNoise(0.8f, 202);
    BandPass(exhale, 700, 0.7f);
    Swell(exhale, 0.15f, 0.55f);
    Signal s = inhale;
    // The inhale lasts 0.6 s, so this offset leaves a pause of 50 ms before the exhale.
    MixInto(s, exhale, 0.65f);
    return s;
}

Signal Rustle(float seconds, float centre, std::uint32_t seed) {
    Signal s = WhiteNoise(seconds, seed);
    BandPass(s, centre, 1.1f);
    Envelope(s, 0.03f, seconds * 0.3f);
    return s;
}

// Holds a recipe, not samples: main calls make when the clip's turn comes, and Finish scales the
// result to peak.
struct Clip {
    std::string file;
    std::function<Signal()> make;
    float peak;
};

// Lists 13 clips for each material, 65 in all, then the ones that do not depend on a surface. The
// lambdas take i by value because the loop variable is gone when they run.
std::vector<Clip> Catalogue() {
    std::vector<Clip> clips;
    for (const Material& m : kMaterials) {
        std::string n = m.name;
        for (int i = 1; i <= 4; ++i) clips.push_back({n + "_step_" + std::to_string(i) + ".wav", [&m, i] { return Footstep(m, i); }, 0.5f});
        for (int i = 1; i <= 3; ++i) clips.push_back({n + "_sprint_" + std::to_string(i) + ".wav", [&m, i] { return SprintStep(m, i); }, 0.6f});
        clips.push_back({n + "_jump.wav", [&m] { return Jump(m); }, 0.5f});
        clips.push_back({n + "_land.wav", [&m] { return Landing(m); }, 0.7f});
        clips.push_back({n + "_slide.wav", [&m] { return Slide(m); }, 0.4f});
        for (int i = 1; i <= 3; ++i) clips.push_back({n + "_impact_" + std::to_string(i) + ".wav", [&m, i] { return Impact(m, i); }, 0.7f});
    }
    clips.push_back({"player_breath.wav", [] { return Breath(); }, 0.3f});
    clips.push_back({"player_crouch.wav", [] { return Rustle(0.35f, 1800, 211); }, 0.35f});
    clips.push_back({"player_stand.wav", [] { return Rustle(0.45f, 1400, 212); }, 0.35f});
    // The temporary list lives until the loop ends, so its generators can be moved out rather than
    // copied.
    for (ItemClip& clip : ItemClips()) clips.push_back({clip.file, std::move(clip.make), clip.peak});
    clips.push_back({"shot_pistol.wav", [] { return Shot(5000, 0.05f, 60, 0.18f, 101); }, 0.9f});
    clips.push_back({"shot_rifle.wav", [] { return Shot(7000, 0.07f, 50, 0.3f, 102); }, 0.95f});
    clips.push_back({"shot_shotgun.wav", [] { return Shot(3500, 0.1f, 40, 0.4f, 103); }, 0.95f});
    for (HealthClip& clip : HealthClips()) clips.push_back({clip.file, std::move(clip.make), clip.peak});
    for (GunClip& clip : GunClips()) clips.push_back({clip.file, std::move(clip.make), clip.peak});
    return clips;
}

// Takes the signal by value because Finish alters it and its samples are then moved into the sound
// to encode.
bool Write(const fs::path& path, Signal signal, float peak) {
    Finish(signal, peak);
    engine::SoundData sound;
    sound.channels = 1;
    sound.frequency = kRate;
    sound.samples = std::move(signal);
    auto bytes = engine::EncodeWav16(sound);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open also fails the write, so this one test reports both cases.
    if (!out) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 for bad arguments, 1 when a folder or file cannot be written and 0 on success.
int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--tone") {
        int rate = std::atoi(argv[5]);
        float hertz = std::strtof(argv[3], nullptr), seconds = std::strtof(argv[4], nullptr);
        // atoi and strtof give 0 for text that is not a number, so this rejects such arguments
        // too.
        if (rate < 1000 || hertz <= 0 || seconds <= 0) {
            std::fprintf(stderr, "soundgen: --tone needs hertz > 0, seconds > 0 and a rate of at least 1000\n");
            return 2;
        }
        engine::SoundData sound;
        sound.frequency = rate;
        // The tone bypasses Finish, so it keeps its amplitude of 0.5 and its full length, with no
        // trimming or fade.
        for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
            sound.samples.push_back(0.5f * std::sin(6.28318530718f * hertz * i / rate));
        auto bytes = engine::EncodeWav16(sound);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return out ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n       soundgen --tone <file> <hertz> <seconds> <rate>\n");
        return 2;
    }
    fs::path folder = argv[1];
    std::error_code error;
    // A folder that already exists is not an error, so the tool can be run again over its earlier
    // output.
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    int written = 0;
    // Clips are synthesised one at a time just before writing. The first failure ends the run and
    // leaves the files already written in place.
    for (const Clip& clip : Catalogue()) {
        if (!Write(folder / clip.file, clip.make(), clip.peak)) return 1;
        ++written;
    }
    std::printf("soundgen: %d clips in %s\n", written, folder.string().c_str());
    return 0;
}
