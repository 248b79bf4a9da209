// A texture cameras draw into instead of the screen, which materials can then read by the texture's name.
// The pixels live on the GPU; RenderSystem makes them when first drawn into and reads them back on request.
#pragma once

#include "engine/core/Object.h"

namespace engine {

class RenderTexture : public Object {
public:
    int width = 256;
    int height = 256;
    bool depthBuffer = true;

    RenderTexture() = default;
    RenderTexture(int textureWidth, int textureHeight, bool withDepth = true)
        : width(textureWidth), height(textureHeight), depthBuffer(withDepth) {}
};

}  // namespace engine
