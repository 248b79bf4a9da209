// The baked mesh animator: plays one clip of a BakedAnimation at a time on a crowd copy — a named one, or one
// picked at random from a list — with a speed, looping as the clip loops, and tells its name and time; the clip's
// events go to its object as playback passes them. It moves no transforms: the BakedMeshRenderer on its object (or
// below it) draws the pose on the GPU.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/BakedAnimation.h"
#include "engine/core/Component.h"

namespace engine {

class BakedMeshAnimator : public Behaviour {
public:
    Ref<BakedAnimation> bakedAnimation;
    // Played when enabled (with playAutomatically; before the first frame when the baked animation is assigned only
    // after the component was added); "" is the first clip.
    std::string defaultAnimation;
    bool playAutomatically = true;
    float speed = 1;
    // A looping clip starts at a random time of its length, so that a crowd does not move in step.
    bool randomStartOffset = false;

    // Starts `animationName` from its default start time: a random one for a looping clip with randomStartOffset,
    // else 0. A name the baked animation does not have is a warning (once per name) and changes nothing.
    void Play(const std::string& animationName);
    // Starts it at `startTime` seconds.
    void Play(const std::string& animationName, float startTime);
    // Plays one of `names` at random, never the one picked at random before when there is another to pick.
    void PlayRandom(const std::vector<std::string>& names);
    void Stop();

    // The clip playing (or held at its end): its name ("" for none), index in the baked clips (-1), length.
    const std::string& currentAnimation() const;
    int currentClip() const { return m_Clip; }
    float currentLength() const;
    // Seconds into the clip: within [0, length), wrapped for a looping clip, held at the end of another.
    float currentTime() const { return m_Time; }
    float normalizedTime() const;
    // False once a clip that does not loop has reached its end (or when nothing plays).
    bool isPlaying() const { return m_Playing; }

    // Advances the clip by `deltaTime` × speed and adds the events it passes to `events` (played forwards: once for
    // every pass over them, the start included after a Play). The world's animation phase calls it with the
    // frame's game time and sends what it collects once every copy has moved.
    void Step(float deltaTime, std::vector<const AnimationEvent*>* events = nullptr);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    int FindOrWarn(const std::string& animationName);
    void PlayDefault();
    // Puts the clip at `time`: wrapped when it loops, else held at its ends (where it stops playing).
    void Seek(float time);
    void CollectEvents(float from, float advance, std::vector<const AnimationEvent*>& events) const;

    int m_Clip = -1;
    float m_Time = 0;
    float m_Length = 0;
    bool m_Loop = false;
    bool m_Playing = false;
    bool m_FromStart = false;  // just played: an event at the start time still fires
    std::string m_LastRandom;
    int m_SystemIndex = -1;  // place in the animation phase's list while enabled
    bool m_WarnedUnassigned = false;
    bool m_DefaultPending = false;  // enabled without a baked animation: the default starts before the first frame
};

}  // namespace engine
