// A level's change of mood over time: while its flags are set it eases the ambient light and the fog colour
// toward their end colours and pushes the fog's end (and start) distance out at `fogSpeed`; its calls set the
// fog near, close the camera's view in, show and hide objects, play an animation and raise a light.
#pragma once

#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

class anblight : public engine::Behaviour {
public:
    static constexpr float k_NearFogEnd = 45.0f;
    static constexpr float k_NearFogStart = 5.0f;
    static constexpr float k_InstantIntensity = 2.0f;

    float fogSpeed = 1.0f;
    bool startFog = false;
    bool endFog = false;
    bool changeColors = false;
    engine::Color ambColor;
    engine::Color ambendColor;
    float colorSpeed = 0.01f;
    bool fadeFogColor = false;
    engine::Color fogClor;
    engine::Color fogEndClor;
    float fogColorSpeed = 0.01f;
    float fogEnd = 50.0f;
    float fogStart = 50.0f;
    engine::Ref<engine::Camera> camDis;
    float camdist = 50.0f;
    engine::Color solidClor;
    std::vector<engine::Ref<engine::GameObject>> enbObj;
    std::vector<engine::Ref<engine::GameObject>> disabObj;
    engine::Ref<engine::Collider> box;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::AnimationClip> animationClip;
    engine::Ref<engine::Light> myLight;
    bool changeIntensity = false;
    float intensitySpeed = 0.2f;
    float maxIntensity = 2.0f;

    void Update() override;

    void fogDist();
    void camDist();
    void turnOn();
    void turnOff();
    void turnOnBool();
    void playAnim();
    void lightIntenInstant();
    void lightInten();
};
