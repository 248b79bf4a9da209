/*
 * The slider call just stores a number; the next Update carries it to the camera, replacing
 * whatever other code set there meanwhile.
 */
#include "game/scripting/fov.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void fov::Update() {
    if (SceneScriptSupport::Assigned(mycam, *this, "mycam", "no field of view is set")) mycam->fieldOfView = camfov;
}

void fov::fovslider(float zoom) { camfov = zoom; }

TARROW_REFLECT(fov, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(mycam);
    TARROW_FIELD(camfov);
    c.op("fovslider", &fov::fovslider);
});
