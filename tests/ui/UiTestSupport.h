// Interface tests: a canvas to build on, rectangles made in one call, and pictures of what the screen layer drew,
// read as pixels from the bottom-left corner (as the interface counts them).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Data.h"
#include "engine/ui/Ui.h"
#include "support/RenderTestSupport.h"

namespace ui_test {

// The colour of the pixel `x` from the left and `y` from the bottom.
inline engine::Color PixelFromBottom(const engine::FrameImage& image, int x, int y) {
    return testing_support::PixelAt(image, x, image.height - 1 - y);
}

// The mean colour of the pixels [x0, x1) × [y0, y1), counted from the bottom left.
inline engine::Color MeanFromBottom(const engine::FrameImage& image, int x0, int y0, int x1, int y1) {
    return testing_support::RegionMean(image, x0, image.height - y1, x1, image.height - y0);
}

// The smallest rectangle (from the bottom left) holding every pixel brighter than `threshold` in any channel.
inline engine::Rect LitBounds(const engine::FrameImage& image, float threshold = 0.1f) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const engine::Color c = PixelFromBottom(image, x, y);
            if (std::max({c.r, c.g, c.b}) <= threshold) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    return engine::Rect::MinMax(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 + 1),
                                static_cast<float>(y1 + 1));
}

// The share of the pixels in [x0, x1) × [y0, y1) (from the bottom left) brighter than half.
inline float LitShare(const engine::FrameImage& image, int x0, int y0, int x1, int y1) {
    int lit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++all;
            if (PixelFromBottom(image, x, y).r > 0.5f) ++lit;
        }
    return all ? static_cast<float>(lit) / static_cast<float>(all) : 0.0f;
}

class UiTest : public testing_support::RenderTest {
protected:
    // A canvas scaled from `reference` (matching width and height half and half), or one pixel a unit when
    // `reference` is zero.
    engine::Canvas* MakeCanvas(engine::Vector2 reference = {}, int sortingOrder = 0, const std::string& name = "Canvas") {
        engine::GameObject* object = Make(name);
        engine::RectTransform::Of(*object);
        if (reference.x > 0) {
            auto* scaler = object->AddComponent<engine::CanvasScaler>();
            scaler->referenceResolution = reference;
        }
        auto* canvas = object->AddComponent<engine::Canvas>();
        canvas->sortingOrder = sortingOrder;
        return canvas;
    }

    // An object with a rectangle under `parent`: anchors, pivot, position and size as a file would set them.
    engine::RectTransform* MakeRect(engine::Component& parent, const std::string& name, engine::Vector2 anchorMin,
                                    engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size,
                                    engine::Vector2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* object = Make(name);
        object->transform().SetParent(&parent.transform(), false);
        engine::RectTransform& rect = engine::RectTransform::Of(*object);
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        rect.pivot = pivot;
        return &rect;
    }

    engine::Image* MakeImage(engine::Component& parent, engine::Color color, engine::Vector2 anchorMin,
                             engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size,
                             const std::string& name = "Image") {
        engine::RectTransform* rect = MakeRect(parent, name, anchorMin, anchorMax, position, size);
        auto* image = rect->gameObject().AddComponent<engine::Image>();
        image->color = color;
        return image;
    }

    engine::Text* MakeText(engine::Component& parent, const std::string& text, int fontSize, engine::Vector2 size,
                           engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
        engine::RectTransform* rect = MakeRect(parent, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
        auto* label = rect->gameObject().AddComponent<engine::Text>();
        label->text = text;
        label->fontSize = fontSize;
        label->alignment = alignment;
        return label;
    }

    template <class T>
    T* LoadAsset(const std::string& path) {
        return engine::Assets::Load<T>(path);
    }
};

}  // namespace ui_test
