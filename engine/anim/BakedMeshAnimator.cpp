/*
 * Playback keeps a clip index, a time and copies of the clip's length and loop flag; no pose is
 * computed here. Both Play overloads look the name up through FindOrWarn and end in Seek, which
 * alone turns a time into a stored position. Step moves that position and then gathers the events
 * in the span just crossed. OnEnable and Start share the job of starting the default clip,
 * depending on when the baked animation is assigned, and OnDisable resets playback.
 */
#include "engine/anim/BakedMeshAnimator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// currentAnimation returns a reference, so its empty answer needs an object that outlives the
// call.
const std::string kNoAnimation;
}  // namespace

int BakedMeshAnimator::FindOrWarn(const std::string& animationName) {
    const BakedAnimation* baked = bakedAnimation.get();
    if (!baked) {
        if (!m_WarnedUnassigned)
            Log::Warning("BakedMeshAnimator on \"{}\": bakedAnimation was not assigned; it plays nothing", gameObject().name);
        m_WarnedUnassigned = true;
        return -1;
    }
    const int clip = baked->FindClip(animationName);
    // The name is tested first, so FirstWarningAbout is asked only about names that were not
    // found.
    if (clip < 0 && gameObject().world().GetSubsystem<AnimationSystem>().FirstWarningAbout(*baked, animationName))
        Log::Warning("BakedMeshAnimator on \"{}\": no animation \"{}\" in \"{}\" (it has {}); it plays on as it was",
                     gameObject().name, animationName, baked->name, baked->ClipNames());
    return clip;
}

void BakedMeshAnimator::Play(const std::string& animationName) {
    const int clip = FindOrWarn(animationName);
    if (clip < 0) return;
    const BakedClip& baked = bakedAnimation->bakedClips()[static_cast<std::size_t>(clip)];
    float start = 0;
    // A draw equal to the length becomes 0 through fmod, which keeps the start below the length.
    if (randomStartOffset && baked.loop && baked.length > 0) start = std::fmod(Random::Range(0.0f, baked.length), baked.length);
    Play(animationName, start);
}

void BakedMeshAnimator::Play(const std::string& animationName, float startTime) {
    const int clip = FindOrWarn(animationName);
    if (clip < 0) return;
    const BakedClip& baked = bakedAnimation->bakedClips()[static_cast<std::size_t>(clip)];
    m_Clip = clip;
    m_Length = baked.length;
    m_Loop = baked.loop;
    // Set before Seek, which may clear it: a non-looping clip started at or past its end just
    // holds its last pose when speed is not negative.
    m_Playing = true;
    m_FromStart = true;
    Seek(startTime);
}

void BakedMeshAnimator::PlayRandom(const std::vector<std::string>& names) {
    if (names.empty()) return;
    // The one picked before is left out when another name is there to pick.
    std::size_t candidates = 0;
    for (const std::string& name : names) candidates += name != m_LastRandom;
    // With names {a, b, a} and a picked last, one candidate is left and b is taken. On a first
    // call nothing matches, and when all names equal the last one there are no candidates; both
    // draw from the full list.
    const bool leaveOut = candidates > 0 && candidates < names.size();
    int pick = Random::Range(0, static_cast<int>(leaveOut ? candidates : names.size()));
    for (const std::string& name : names) {
        if (leaveOut && name == m_LastRandom) continue;
        if (pick-- == 0) {
            m_LastRandom = name;
            Play(name);
            return;
        }
    }
}

void BakedMeshAnimator::Stop() {
    m_Clip = -1;
    m_Time = 0;
    m_Length = 0;
    m_Playing = false;
}

const std::string& BakedMeshAnimator::currentAnimation() const {
    const BakedAnimation* baked = bakedAnimation.get();
    // The index is checked again because the asset may have been swapped or baked anew with fewer
    // clips since Play.
    if (m_Clip < 0 || !baked || m_Clip >= static_cast<int>(baked->bakedClips().size())) return kNoAnimation;
    return baked->bakedClips()[static_cast<std::size_t>(m_Clip)].name;
}

float BakedMeshAnimator::currentLength() const { return m_Clip < 0 ? 0.0f : m_Length; }

float BakedMeshAnimator::normalizedTime() const { return m_Length > 0 ? m_Time / m_Length : 0.0f; }

void BakedMeshAnimator::Step(float deltaTime, std::vector<const AnimationEvent*>* events) {
    if (!m_Playing) return;
    // The old time is kept because Seek overwrites it and CollectEvents needs where the step
    // began.
    const float from = m_Time, advance = deltaTime * speed;
    Seek(m_Time + advance);
    // Runs even if Seek has just ended the clip, so events up to its end are still collected.
    // Backward steps collect none.
    if (events && advance >= 0 && std::isfinite(advance)) CollectEvents(from, advance, *events);
    m_FromStart = false;
}

// Adds pointers into the baked clip's own event list, so they must be used before that list
// changes.
void BakedMeshAnimator::CollectEvents(float from, float advance, std::vector<const AnimationEvent*>& events) const {
    const BakedAnimation* baked = bakedAnimation.get();
    if (!baked || m_Clip < 0 || m_Clip >= static_cast<int>(baked->bakedClips().size())) return;
    const std::vector<AnimationEvent>& clipEvents = baked->bakedClips()[static_cast<std::size_t>(m_Clip)].events;
    if (clipEvents.empty()) return;
    // Pass by pass over the clip: (from, end] the first time (from itself just after a Play), then from its start.
    float end = from + advance;
    bool fromIncluded = m_FromStart;
    // The cap bounds the work when one step spans a huge number of loops.
    for (int pass = 0; pass < 1000; ++pass) {
        const float passEnd = m_Length > 0 ? std::min(end, m_Length) : end;
        for (const AnimationEvent& event : clipEvents)
            if ((event.time > from || (fromIncluded && event.time == from)) && event.time <= passEnd) events.push_back(&event);
        if (!m_Loop || !(m_Length > 0) || end <= m_Length) break;
        // With length 2, from 1.5 and advance 1, the first pass covers (1.5, 2]; end then drops
        // from 2.5 to 0.5 and the second covers [0, 0.5].
        end -= m_Length;
        from = 0;
        fromIncluded = true;
    }
}

void BakedMeshAnimator::Seek(float time) {
    if (!(m_Length > 0) || !std::isfinite(time)) {
        m_Time = 0;
        // With no usable length or time, a looping clip stays playing at 0 and any other stops.
        m_Playing = m_Loop;
        return;
    }
    if (m_Loop) {
        const float wrapped = std::fmod(time, m_Length);
        // fmod keeps the sign of its input: at length 2, time -0.5 becomes 1.5.
        m_Time = wrapped < 0 ? wrapped + m_Length : wrapped;
        if (m_Time >= m_Length) m_Time = 0;  // a tiny negative remainder rounds up to the length
        return;
    }
    // A clip that does not loop holds its last pose (played backwards, its first).
    m_Time = std::clamp(time, 0.0f, m_Length);
    if (speed >= 0 ? time >= m_Length : time <= 0) m_Playing = false;
}

void BakedMeshAnimator::OnEnable() {
    gameObject().world().GetSubsystem<AnimationSystem>().Add(*this);
    // What another component of the object started as it was enabled plays; else the default. Without a baked
    // animation yet (a copy being set up in code) it waits for its first frame.
    if (m_Clip >= 0 || !playAutomatically) return;
    if (bakedAnimation) PlayDefault();
    else m_DefaultPending = true;
}

void BakedMeshAnimator::Start() {
    if (!m_DefaultPending) return;
    m_DefaultPending = false;
    // A clip started between enabling and this call takes precedence over the default.
    if (m_Clip < 0) PlayDefault();
}

void BakedMeshAnimator::PlayDefault() {
    const BakedAnimation* baked = bakedAnimation.get();
    // Without a baked animation this still calls Play, so that FindOrWarn reports the missing
    // assignment.
    if (!defaultAnimation.empty() || !baked) Play(defaultAnimation);
    else if (!baked->bakedClips().empty()) Play(baked->bakedClips().front().name);
}

void BakedMeshAnimator::OnDisable() {
    if (AnimationSystem* system = gameObject().world().FindSubsystem<AnimationSystem>()) system->Remove(*this);
    m_DefaultPending = false;
    // Clearing the clip index also lets the next OnEnable start the default again.
    Stop();
}

}  // namespace engine

TARROW_REFLECT(engine::BakedMeshAnimator, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(bakedAnimation);
    TARROW_FIELD(defaultAnimation);
    TARROW_FIELD(playAutomatically);
    TARROW_FIELD(speed);
    TARROW_FIELD(randomStartOffset);
    // The cast selects the overload without a start time, since the bare name is ambiguous.
    c.op("Play", static_cast<void (engine::BakedMeshAnimator::*)(const std::string&)>(&engine::BakedMeshAnimator::Play));
    c.op("Stop", &engine::BakedMeshAnimator::Stop);
});
