/*
 * Changes a scene's mood through its render settings, a camera, a light and a few objects. Update
 * carries out the gradual changes, each governed by its own flag, while the other methods act at
 * once when called. turnOnBool raises the flags that Update reads; the fog distances clear theirs
 * on arrival, whereas the colour flags stay up and keep writing.
 */
#include "game/scripting/anblight.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/scripting/SceneScriptSupport.h"

void anblight::Update() {
    // Leaving early also avoids creating render settings in a scene that has none while nothing is
    // changing.
    if (!changeColors && !fadeFogColor && !endFog) return;
    engine::RenderSettings& scene = SceneScriptSupport::SceneRenderSettings();
    if (changeColors) {
        // The result is stored back in ambColor, so each frame starts from the last one: a share
        // of 0.5 halves the remaining difference. The field thus holds the current colour, not the
        // first one.
        ambColor = engine::Color::Lerp(ambColor, ambendColor, SceneScriptSupport::EaseShare(colorSpeed));
        scene.ambientLight = ambColor;
    }
    if (fadeFogColor) {
        fogClor = engine::Color::Lerp(fogClor, fogEndClor, SceneScriptSupport::EaseShare(fogColorSpeed));
        scene.fogColor = fogClor;
    }
    if (endFog) {
        // The limit is tested before the step, so the distance ends slightly past it: with fogEnd
        // 10, a distance of 9.9 and a step of 0.5 give 10.4, and the next frame clears the flag.
        if (scene.fogEndDistance <= fogEnd) scene.fogEndDistance += fogSpeed * engine::Time::deltaTime();
        else endFog = false;
        // The start moves only while the end does.
        if (startFog) {
            // Has its own limit and may finish before the end does. If the end finishes first, the
            // start stays where it is and startFog remains set.
            if (scene.fogStartDistance <= fogStart) scene.fogStartDistance += fogSpeed * engine::Time::deltaTime();
            else startFog = false;
        }
    }
}

// Sets both distances in one go; if endFog is on, Update carries on from these values.
void anblight::fogDist() {
    engine::RenderSettings& scene = SceneScriptSupport::SceneRenderSettings();
    scene.fogEndDistance = k_NearFogEnd;
    scene.fogStartDistance = k_NearFogStart;
}

void anblight::camDist() {
    if (SceneScriptSupport::Assigned(camDis, *this, "camDis", "no camera's view closes in")) {
        camDis->farClipPlane = camdist;
        camDis->backgroundColor = solidClor;
    }
    // Applied even without a camera. While fadeFogColor is on, the next Update writes fogClor over
    // it.
    SceneScriptSupport::SceneRenderSettings().fogColor = fogEndClor;
}

// turnOn and turnOff use separate references, so one does not undo the other unless both name the
// same object.
void anblight::turnOn() { SceneScriptSupport::SetShown(enbObj, true, *this, "enbObj"); }
void anblight::turnOff() { SceneScriptSupport::SetShown(disabObj, false, *this, "disabObj"); }

void anblight::turnOnBool() {
    if (SceneScriptSupport::Assigned(box, *this, "box", "no collider is switched off")) box->SetEnabled(false);
    // Set even if the collider is missing, so the changes start either way.
    startFog = endFog = changeColors = fadeFogColor = true;
}

void anblight::playAnim() {
    if (SceneScriptSupport::Assigned(anim, *this, "anim", "no animation plays") &&
        SceneScriptSupport::Assigned(animationClip, *this, "animationClip", "no animation plays"))
        anim->Play(animationClip->name);
}

void anblight::lightIntenInstant() {
    if (!SceneScriptSupport::Assigned(myLight, *this, "myLight", "no light changes")) return;
    myLight->intensity = k_InstantIntensity;
    using namespace Tarrow::Core::Layers;
    // Replaces the whole mask, so the light is limited to these three layers.
    myLight->cullingMask = engine::LayerMask::GetMask(k_Enemies, k_Props, k_Grabbers);
}

void anblight::lightInten() {
    if (!changeIntensity || !SceneScriptSupport::Assigned(myLight, *this, "myLight", "no light changes")) return;
    // Based on total game time, not on time since the first call: at 10 s with a speed of 0.5 the
    // intensity becomes 5. Each call sets it once, so a gradual rise needs repeated calls. The
    // value is not clamped and may end above maxIntensity, after which the cleared flag makes
    // further calls do nothing.
    myLight->intensity = engine::Time::time() * intensitySpeed;
    if (myLight->intensity >= maxIntensity) changeIntensity = false;
}

TARROW_REFLECT(anblight, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(fogSpeed);
    TARROW_FIELD(startFog);
    TARROW_FIELD(endFog);
    TARROW_FIELD(changeColors);
    TARROW_FIELD(ambColor);
    TARROW_FIELD(ambendColor);
    TARROW_FIELD(colorSpeed);
    TARROW_FIELD(fadeFogColor);
    TARROW_FIELD(fogClor);
    TARROW_FIELD(fogEndClor);
    TARROW_FIELD(fogColorSpeed);
    TARROW_FIELD(fogEnd);
    TARROW_FIELD(fogStart);
    TARROW_FIELD(camDis);
    TARROW_FIELD(camdist);
    TARROW_FIELD(solidClor);
    TARROW_FIELD(enbObj);
    TARROW_FIELD(disabObj);
    TARROW_FIELD(box);
    TARROW_FIELD(anim);
    TARROW_FIELD(animationClip);
    TARROW_FIELD(myLight);
    TARROW_FIELD(changeIntensity);
    TARROW_FIELD(intensitySpeed);
    TARROW_FIELD(maxIntensity);
    // Update calls none of these operations; they run only when something invokes them.
    c.op("fogDist", &anblight::fogDist);
    c.op("camDist", &anblight::camDist);
    c.op("turnOn", &anblight::turnOn);
    c.op("turnOff", &anblight::turnOff);
    c.op("turnOnBool", &anblight::turnOnBool);
    c.op("playAnim", &anblight::playAnim);
    c.op("lightIntenInstant", &anblight::lightIntenInstant);
    c.op("lightInten", &anblight::lightInten);
});
