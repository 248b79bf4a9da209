// Replays an input script against the player of a scene, headless or watched in a window: prints the player's
// motion state, position and events as they happen, for checking movement by hand and in CI.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/math/Vector.h"
#include "game/core/player/MotionState.h"

namespace engine {
class World;
}

namespace Tarrow::Core::Player {

class ReplayView;

struct PlayerReplayOptions {
    std::string m_SceneName;   // a scene of the build list with a FirstPersonCharacterController in it
    std::string m_ScriptPath;  // an input script (docs/input.md)
    std::string m_SpotName;    // a scene object whose position and facing the player starts at; empty: the scene's
    float m_FrameSeconds = 0;    // 0: the script's "frameSeconds", else 1/60 s; else within the scripts' limits
    std::int64_t m_Frames = -1;  // < 0: until the script has played out, plus a second to settle
    int m_ReportEvery = 30;    // frames between progress lines (0: only state changes, events and the last frame)
    std::FILE* m_Out = stdout;
    ReplayView* m_View = nullptr;  // none: headless
};

struct PlayerReplayResult {
    bool m_Ok = false;  // false when the script, its frame time, the scene, its player or the view failed
    bool m_NoSuchSpot = false;  // the scene has no object of the spot's name
    std::int64_t m_Frames = 0;
    MotionState m_State = MotionState::Idle;
    engine::Vector3 m_Position;
    int m_Landings = 0;
};

PlayerReplayResult RunPlayerReplay(const PlayerReplayOptions& options);

// Puts the player of the loaded scene at a scene object's position and facing (a level's "Spot" objects, where
// tests and replays start). Empty on success, else what is missing, naming the scene and the object.
std::string StartPlayerAtSpot(engine::World& world, const std::string& sceneName, const std::string& spotName);

}  // namespace Tarrow::Core::Player
