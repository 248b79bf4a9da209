// Where a replay is watched: nowhere (headless, the default) or a window the executable opens on the replay's
// own world. The replay drives it; the world lives between Open and Close.
#pragma once

namespace engine {
class World;
}

namespace Tarrow::Core::Player {

class ReplayView {
public:
    virtual ~ReplayView() = default;
    // Once the replay's world exists, before its scene loads. False (having said why) fails the replay.
    virtual bool Open(engine::World& world) = 0;
    // After every frame's step, with the frame time the script plays at. False ends the replay early (its
    // window was closed); what was played so far stands.
    virtual bool Show(engine::World& world, float frameSeconds) = 0;
    // After the last frame (or a failure once open), while the world still stands: the moment for a picture.
    // False fails the replay.
    virtual bool Close(engine::World& world) = 0;
};

}  // namespace Tarrow::Core::Player
