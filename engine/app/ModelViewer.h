// The model viewer (tarrow --view): one model of the asset folder alone in a world, lit, with a camera that
// orbits its bounds, and its clips listed in the debug overlay where the chosen one plays, looping.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/ScreenshotRequest.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

namespace engine {

class World;
class GameObject;
class Camera;
class Light;
class Animator;
class AnimationClip;
class AnimatorController;
class DebugOverlay;

// Keys (read each frame through Input): 1–9 play the first nine clips; up/down choose a clip and Enter plays
// it; left/right, Shift+up/down or a drag with the left mouse button orbit; the scroll wheel or +/- zoom; Esc
// ends. Without a window it still loads and lists, for checks and scripts.
class ModelViewer {
public:
    struct Clip {
        std::string name;
        float length = 0;  // seconds
    };

    // Copies the model (an asset path such as "models/Pistol.glb") into the world, puts a camera and a light
    // beside it and frames it. Null, with an error naming the file and what is wrong, when it cannot be loaded
    // or is no glTF model (.gltf, .glb).
    static std::unique_ptr<ModelViewer> Open(World& world, const std::string& modelPath, std::string& error);
    // Takes the model, camera and light out of the world.
    ~ModelViewer();
    ModelViewer(const ModelViewer&) = delete;
    ModelViewer& operator=(const ModelViewer&) = delete;

    // Adds the viewer's section (the model, its clips, the keys) to a window's overlay and shows the overlay.
    void ShowIn(DebugOverlay& overlay);
    void DescribeIn(std::vector<std::string>& lines) const;

    const std::string& modelPath() const { return m_Path; }
    GameObject& model() const;
    Camera& camera() const;
    Light& light() const { return *m_Light; }  // comes with the camera, from over the viewer's left shoulder
    // The clips of the model's animator controller, in its order, each once (none without one).
    const std::vector<Clip>& clips() const { return m_Clips; }
    // Starts clip `index` from its start, looping; -1 stops playback and returns the model to its rest pose.
    // An index outside the list is ignored.
    void PlayClip(int index);
    int playingClip() const { return m_Playing; }
    int selectedClip() const { return m_Selected; }
    void SelectClip(int index);

    // Turns the camera about the model's centre (yaw about up, pitch kept within ±85°), or moves it nearer
    // (notches > 0) or farther.
    void Orbit(float yawDegrees, float pitchDegrees);
    void Zoom(float notches);
    // The model's bounds at rest, in world space (what the camera frames).
    const Bounds& bounds() const { return m_Bounds; }
    float distance() const { return m_Distance; }

    // Reads the frame's keys and mouse (called by the viewer's own behaviour in Update).
    void HandleInput();

private:
    struct Impl;
    ModelViewer();
    void PlaceCamera();
    float FramingDistance() const;

    std::string m_Path;
    // What it put in the world, taken out again when it goes (unless the world went first).
    Ref<GameObject> m_Model;
    Ref<GameObject> m_CameraObject;
    Camera* m_Camera = nullptr;
    Light* m_Light = nullptr;
    Animator* m_Animator = nullptr;
    std::shared_ptr<AnimatorController> m_ViewerController;
    std::vector<Clip> m_Clips;
    int m_Playing = -1;
    int m_Selected = 0;
    Bounds m_Bounds;
    float m_Yaw = 125.0f;   // from the model's left and a little in front
    float m_Pitch = 20.0f;
    float m_Distance = 1.0f;
    float m_FramingDistance = 1.0f;
};

struct WindowSettings;

// What `tarrow --view` starts with besides the model: a clip playing (by name) from a time, the camera turned
// about the model, and a picture saved after the last frame (the viewer's overlay on it only when asked).
struct ModelViewerStart {
    std::string clip;      // empty: none plays
    float clipTime = 0;    // seconds into the clip, stepped at 60 a second before the first windowed frame
    float orbit = 0;       // degrees the camera turns about the model from its usual place
    ScreenshotRequest screenshot;  // in a window
};

// `tarrow --view`: prints the model's clips, then runs the viewer in a window of these settings until it is
// closed (or for maxFrames, when 0 or more), and saves the screenshot asked for, if any; headless (no settings)
// it steps maxFrames at 60 a second. The exit status: 0, or 1 when the model does not load, no window opens, the
// clip is not the model's or the screenshot cannot be saved (what failed is printed on stderr).
int RunModelViewer(const std::string& modelPath, const WindowSettings* windowSettings, std::int64_t maxFrames,
                   const ModelViewerStart& start = {});

}  // namespace engine
