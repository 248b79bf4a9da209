#include "engine/app/ModelViewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/anim/Anim.h"
#include "engine/app/Application.h"
#include "engine/app/DebugOverlay.h"
#include "engine/app/GameWindow.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {

constexpr float kFieldOfView = 40.0f;
constexpr float kMaxPitch = 85.0f;
constexpr float kKeyYawPerSecond = 90.0f;
constexpr float kKeyPitchPerSecond = 60.0f;
constexpr float kDegreesPerMouseUnit = 5.0f;   // the mouse axes move 0.1 a pixel: half a degree a pixel
constexpr float kNotchesPerScrollUnit = 10.0f;  // the scroll axis moves 0.1 a notch
constexpr float kZoomPerNotch = 0.9f;
// The model's size when it draws nothing (a file of empty nodes): a box of this half-size about its origin.
constexpr float kEmptyModelExtent = 0.5f;
// The framing leaves this much room around the model, for a view at least this much wider than high.
constexpr float kFramingMargin = 1.1f;
constexpr float kFramingAspect = 1.4f;

// The box holding a box moved by a matrix.
Bounds Transformed(const Bounds& local, const Matrix4x4& matrix) {
    Bounds world;
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 offset{corner & 1 ? local.extents.x : -local.extents.x,
                             corner & 2 ? local.extents.y : -local.extents.y,
                             corner & 4 ? local.extents.z : -local.extents.z};
        const Vector3 point = matrix.MultiplyPoint3x4(local.center + offset);
        if (first) {
            world = Bounds(point, Vector3::zero());
            first = false;
        } else {
            world.Encapsulate(point);
        }
    }
    return world;
}

}  // namespace

// The viewer's hands on the frame: reads the keys after the input stage, before anything is drawn.
class ModelViewerControls : public Behaviour {
public:
    ModelViewer* viewer = nullptr;
    void Update() override {
        if (viewer) viewer->HandleInput();
    }
};

ModelViewer::ModelViewer() = default;

ModelViewer::~ModelViewer() {
    if (m_CameraObject) {
        if (auto* controls = m_CameraObject->GetComponent<ModelViewerControls>()) controls->viewer = nullptr;
        Object::DestroyImmediate(m_CameraObject.get());
    }
    if (m_Model) Object::DestroyImmediate(m_Model.get());
}

std::unique_ptr<ModelViewer> ModelViewer::Open(World& world, const std::string& modelPath, std::string& error) {
    // Other files of the asset folder load as templates or data, which would only be refused for keys a model
    // does not have.
    std::string extension = std::filesystem::path(modelPath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".gltf" && extension != ".glb") {
        error = modelPath + " is not a model: the viewer opens glTF models, .gltf or .glb files (models/Pistol.glb)";
        return nullptr;
    }
    DataErrors errors;
    GameObject* original = world.GetSubsystem<AssetStore>().LoadTemplate(modelPath, errors);
    if (!original) {
        error = "the model " + modelPath + " could not be loaded";
        for (const DataError& fault : errors) error += "\n  " + fault.ToString();
        if (errors.empty()) error += " (no such file in the asset folder " + AssetStore::Folder().string() + ")";
        return nullptr;
    }
    std::unique_ptr<ModelViewer> viewer(new ModelViewer());
    viewer->m_Path = modelPath;
    GameObject& model = *Object::Instantiate(*original);
    model.name = original->name;
    viewer->m_Model = &model;

    // The rest pose's bounds: mesh renderers through their objects, skinned ones through the model's root (a
    // skinned vertex at rest is bone × bind pose × vertex = model root × vertex).
    bool any = false;
    auto add = [&](const Bounds& box) {
        if (!any) viewer->m_Bounds = box;
        else viewer->m_Bounds.Encapsulate(box);
        any = true;
    };
    for (MeshRenderer* renderer : model.GetComponentsInChildren<MeshRenderer>())
        if (Mesh* mesh = renderer->mesh(); mesh && !mesh->vertices.empty())
            add(Transformed(mesh->bounds(), renderer->transform().localToWorldMatrix()));
    for (SkinnedMeshRenderer* renderer : model.GetComponentsInChildren<SkinnedMeshRenderer>())
        if (renderer->sharedMesh && !renderer->sharedMesh->vertices.empty())
            add(Transformed(renderer->sharedMesh->bounds(), model.transform().localToWorldMatrix()));
    if (!any) viewer->m_Bounds = Bounds(model.transform().position(), Vector3::one() * (2 * kEmptyModelExtent));

    // The clips: the controller's, then those of the file it leaves out (all of them when the file names no
    // controller). Each is played by a looping state of the viewer's own controller, so that the chosen clip
    // goes on playing whatever transitions the model's controller would take.
    viewer->m_Animator = model.GetComponent<Animator>();
    if (viewer->m_Animator) {
        std::vector<AnimationClip*> clips = viewer->m_Animator->animationClips();
        const AssetStore& store = world.GetSubsystem<AssetStore>();
        const std::string inFile = store.PathOf(original) + "#";
        for (const std::shared_ptr<Object>& asset : world.assets())
            if (auto* clip = dynamic_cast<AnimationClip*>(asset.get());
                clip && store.PathOf(clip).starts_with(inFile) && std::find(clips.begin(), clips.end(), clip) == clips.end())
                clips.push_back(clip);
        auto controller = std::make_shared<AnimatorController>();
        controller->name = modelPath + " (viewer)";
        AnimatorControllerLayer layer;
        for (AnimationClip* clip : clips) {
            AnimatorState state;
            state.name = std::to_string(layer.states.size() + 1) + " " + clip->name;
            state.clip = clip;
            state.loop = true;
            layer.states.push_back(std::move(state));
            viewer->m_Clips.push_back({clip->name, clip->length});
        }
        controller->layers = {std::move(layer)};
        std::vector<AnimatorController::Fault> faults;
        if (!viewer->m_Clips.empty() && controller->Build(faults)) {
            world.AddAsset(controller);
            viewer->m_ViewerController = controller;
        } else {
            for (const AnimatorController::Fault& fault : faults)
                Log::Warning("Model viewer: {}: {} {}", modelPath, fault.pointer, fault.message);
            viewer->m_Clips.clear();
        }
    }
    // At rest until a clip is chosen.
    if (viewer->m_Animator) viewer->m_Animator->SetEnabled(false);

    GameObject* cameraObject = world.CreateGameObject("Model Viewer Camera");
    viewer->m_CameraObject = cameraObject;
    viewer->m_Camera = cameraObject->AddComponent<Camera>();
    viewer->m_Camera->fieldOfView = kFieldOfView;
    viewer->m_Camera->clearFlags = CameraClearFlags::SolidColor;
    viewer->m_Camera->backgroundColor = Color(0.38f, 0.42f, 0.48f, 1.0f);
    cameraObject->AddComponent<ModelViewerControls>()->viewer = viewer.get();
    // The light comes with the camera, from over the viewer's left shoulder, so the side in view is lit.
    GameObject* light = world.CreateGameObject("Model Viewer Light");
    light->transform().SetParent(&cameraObject->transform(), false);
    light->transform().SetLocalRotation(Quaternion::Euler(35, 30, 0));
    light->AddComponent<Light>()->intensity = 1.1f;

    viewer->m_Light = light->GetComponent<Light>();
    viewer->m_FramingDistance = viewer->FramingDistance();
    viewer->m_Distance = viewer->m_FramingDistance;
    viewer->PlaceCamera();
    return viewer;
}

GameObject& ModelViewer::model() const { return *m_Model; }
Camera& ModelViewer::camera() const { return *m_Camera; }

float ModelViewer::FramingDistance() const {
    // Near enough that the bounds' corners, seen from the starting direction, just fit the view: a long thin
    // rifle fills the picture as a crate does, where a bounding sphere would leave it small.
    const Quaternion turn = Quaternion::Euler(m_Pitch, m_Yaw, 0);
    const Quaternion toCamera = Quaternion::Inverse(turn);
    const float tanVertical = std::tan(kFieldOfView * 0.5f * Mathf::Deg2Rad);
    const float tanHorizontal = tanVertical * kFramingAspect;
    float distance = 0, nearest = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 offset{corner & 1 ? m_Bounds.extents.x : -m_Bounds.extents.x,
                             corner & 2 ? m_Bounds.extents.y : -m_Bounds.extents.y,
                             corner & 4 ? m_Bounds.extents.z : -m_Bounds.extents.z};
        const Vector3 seen = toCamera * offset;  // x right, y up, z away from the camera
        distance = std::max({distance, std::fabs(seen.x) / tanHorizontal - seen.z, std::fabs(seen.y) / tanVertical - seen.z});
        nearest = std::max(nearest, -seen.z);
    }
    return std::max(distance * kFramingMargin, nearest * 1.2f + 1e-3f);
}

void ModelViewer::PlaceCamera() {
    const Quaternion turn = Quaternion::Euler(m_Pitch, m_Yaw, 0);
    const Vector3 centre = m_Bounds.center;
    m_CameraObject->transform().SetPositionAndRotation(centre - turn * Vector3::forward() * m_Distance, turn);
    // Near and far planes about the model, so a 10 cm pistol and a 2 m crate both keep their depth precision.
    const float radius = std::max(m_Bounds.extents.magnitude(), 1e-3f);
    m_Camera->nearClipPlane = std::max(m_Distance - radius * 1.5f, m_Distance * 0.01f);
    m_Camera->farClipPlane = m_Distance + radius * 4.0f;
}

void ModelViewer::Orbit(float yawDegrees, float pitchDegrees) {
    m_Yaw = std::fmod(m_Yaw + yawDegrees, 360.0f);
    m_Pitch = std::clamp(m_Pitch + pitchDegrees, -kMaxPitch, kMaxPitch);
    PlaceCamera();
}

void ModelViewer::Zoom(float notches) {
    m_Distance = std::clamp(m_Distance * std::pow(kZoomPerNotch, notches), m_FramingDistance * 0.2f,
                            m_FramingDistance * 10.0f);
    PlaceCamera();
}

void ModelViewer::SelectClip(int index) {
    if (m_Clips.empty()) return;
    m_Selected = std::clamp(index, 0, static_cast<int>(m_Clips.size()) - 1);
}

void ModelViewer::PlayClip(int index) {
    if (!m_Animator || index < -1 || index >= static_cast<int>(m_Clips.size())) return;
    m_Playing = index;
    if (index < 0) {
        m_Animator->SetEnabled(false);  // back to the rest pose
        return;
    }
    m_Selected = index;
    m_Animator->runtimeAnimatorController = m_ViewerController.get();
    m_Animator->SetEnabled(true);
    m_Animator->Play(m_ViewerController->layers[0].states[static_cast<std::size_t>(index)].name, 0, 0.0f);
}

void ModelViewer::HandleInput() {
    for (int digit = 1; digit <= 9; ++digit)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + digit)) ||
            Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + digit)))
            PlayClip(digit - 1);
    if (Input::GetKeyDown(KeyCode::Digit0) || Input::GetKeyDown(KeyCode::Keypad0)) PlayClip(-1);
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    if (!shift && Input::GetKeyDown(KeyCode::UpArrow)) SelectClip(m_Selected - 1);
    if (!shift && Input::GetKeyDown(KeyCode::DownArrow)) SelectClip(m_Selected + 1);
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);  // Alt+Enter: fullscreen
    if (!alt && (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))) PlayClip(m_Selected);

    const float seconds = Time::unscaledDeltaTime();
    float yaw = 0, pitch = 0;
    if (Input::GetKey(KeyCode::LeftArrow)) yaw += kKeyYawPerSecond * seconds;
    if (Input::GetKey(KeyCode::RightArrow)) yaw -= kKeyYawPerSecond * seconds;
    if (shift && Input::GetKey(KeyCode::UpArrow)) pitch += kKeyPitchPerSecond * seconds;
    if (shift && Input::GetKey(KeyCode::DownArrow)) pitch -= kKeyPitchPerSecond * seconds;
    // A drag turns the model with the hand: dragged right, its front turns right.
    if (Input::GetKey(KeyCode::Mouse0)) {
        yaw -= Input::GetAxisRaw("Mouse X") * kDegreesPerMouseUnit;
        pitch -= Input::GetAxisRaw("Mouse Y") * kDegreesPerMouseUnit;
    }
    if (yaw != 0 || pitch != 0) Orbit(yaw, pitch);
    float notches = Input::GetAxisRaw("Mouse ScrollWheel") * kNotchesPerScrollUnit;
    if (Input::GetKeyDown(KeyCode::Equals)) notches += 1;
    if (Input::GetKeyDown(KeyCode::Minus)) notches -= 1;
    if (notches != 0) Zoom(notches);
    if (Input::GetKeyDown(KeyCode::Escape)) Application::Quit();
}

void ModelViewer::DescribeIn(std::vector<std::string>& lines) const {
    lines.push_back("Model: " + m_Path);
    const Vector3 size = m_Bounds.size();
    char text[160];
    std::snprintf(text, sizeof text, "Size: %.3f x %.3f x %.3f m, camera %.2f m away", size.x, size.y, size.z,
                  m_Distance);
    lines.push_back(text);
    if (m_Clips.empty()) {
        lines.push_back("No clips");
    } else {
        lines.push_back("Clips (1-9, or up/down and Enter; 0 stops):");
        for (std::size_t i = 0; i < m_Clips.size(); ++i) {
            const bool selected = static_cast<int>(i) == m_Selected;
            const bool playing = static_cast<int>(i) == m_Playing;
            std::snprintf(text, sizeof text, "%s%zu. %s  %.2f s%s", selected ? "> " : "  ", i + 1,
                          m_Clips[i].name.c_str(), m_Clips[i].length, playing ? "  (playing)" : "");
            lines.push_back(text);
        }
    }
    lines.push_back("Orbit: drag, or left/right and Shift+up/down; zoom: scroll or +/-; Esc quits");
}

void ModelViewer::ShowIn(DebugOverlay& overlay) {
    overlay.AddSection("Model viewer", [this](World&, std::vector<std::string>& lines) { DescribeIn(lines); });
    overlay.SetVisible(true);
}

int RunModelViewer(const std::string& modelPath, const WindowSettings* windowSettings, std::int64_t maxFrames,
                   const ModelViewerStart& start) {
    World world;
    std::string error;
    std::unique_ptr<ModelViewer> viewer = ModelViewer::Open(world, modelPath, error);
    if (!viewer) {
        std::fprintf(stderr, "tarrow: %s\n", error.c_str());
        return 1;
    }
    std::printf("tarrow --view: %s, %zu clips\n", modelPath.c_str(), viewer->clips().size());
    for (const ModelViewer::Clip& clip : viewer->clips()) std::printf("  %s  %.3f s\n", clip.name.c_str(), clip.length);
    std::fflush(stdout);
    if (!start.clip.empty()) {
        const auto& clips = viewer->clips();
        auto found = std::find_if(clips.begin(), clips.end(), [&](const ModelViewer::Clip& c) { return c.name == start.clip; });
        if (found == clips.end()) {
            std::fprintf(stderr, "tarrow: %s has no clip \"%s\" (its clips are listed above)\n", modelPath.c_str(), start.clip.c_str());
            return 1;
        }
        viewer->PlayClip(static_cast<int>(found - clips.begin()));
        world.Step(0);  // the play takes effect in the animation phase
        for (float t = 0; t + 1e-4f < start.clipTime; t += 1.0f / 60.0f) world.Step(std::min(1.0f / 60.0f, start.clipTime - t));
    }
    if (start.orbit != 0) viewer->Orbit(start.orbit, 0);
    if (!windowSettings) {
        for (std::int64_t frame = 0; frame < maxFrames; ++frame) world.Step(1.0f / 60.0f);
        return 0;
    }
    WindowSettings settings = *windowSettings;
    settings.title = "Tarrow model viewer - " + modelPath;
    settings.captureMouse = false;  // the mouse drags the view
    std::unique_ptr<GameWindow> window = GameWindow::Open(world, settings, error);
    if (!window) {
        std::fprintf(stderr, "tarrow: %s\n", error.c_str());
        return 1;
    }
    viewer->ShowIn(window->overlay());
    window->Run(maxFrames);
    if (!start.screenshot.file.empty() && !window->SaveScreenshot(start.screenshot)) {
        std::fprintf(stderr, "tarrow: the screenshot %s could not be saved (reason above)\n",
                     start.screenshot.file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace engine
