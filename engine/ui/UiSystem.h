// The interface's part of a world's frame: its canvases, laid out for the screen's size and drawn on the
// renderer's screen layer over the cameras' picture, what lies under a screen point (front to back, among the
// graphics that catch pointers), and the event system's turn in every frame (after input, before Update).
// Made by the first canvas, event system or touch layer of a world; headless worlds keep one too.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Vector.h"
#include "engine/render/ScreenLayer.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class EventSystem;
class Font;
class Graphic;
class RectTransform;
class Selectable;
class GlyphCache;

class UiSystem : public Subsystem, public ScreenLayerSource {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::UI;
    UiSystem();
    ~UiSystem() override;

    // The world's, made (and put on its screen layer) when missing.
    static UiSystem& Of(World& world);

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    void Add(Selectable& selectable);
    void Remove(Selectable& selectable);
    const std::vector<Selectable*>& selectables() const { return m_Selectables; }
    void Add(EventSystem& eventSystem);
    void Remove(EventSystem& eventSystem);
    // The event system that handles this world's input: the last one enabled that still is, or null.
    EventSystem* eventSystem() const { return m_EventSystems.empty() ? nullptr : m_EventSystems.back(); }

    // Lays every canvas out for a screen of this size, unless that is done for this frame already: the
    // rectangles' screen matrices, what is drawn in which order, with which alpha and clip.
    void Layout(int width, int height);
    // For the screen the window last drew (ScreenCapture's size: 1280×720 headless, unless set).
    void LayoutForScreen();
    // Layout is done again at the next use: after the frame's LateUpdate, and when canvases come or go.
    void Invalidate() { m_LayoutValid = false; }

    // The topmost graphic that catches pointers at this screen point (pixels from the bottom left), laid out for
    // the screen: enabled, a raycast target, not under a canvas group that lets pointers through, inside its
    // clip. Null over nothing.
    Graphic* Raycast(Vector2 screenPoint);
    // The graphics drawn in the last layout, in draw order (the topmost last).
    std::size_t drawnCount() const { return m_Drawn.size(); }
    Graphic* drawnGraphic(std::size_t index) const { return m_Drawn[index].graphic; }

    // Fingers the touch layer holds (a finger on the stick moves the player, it presses no menu button); free
    // again once lifted.
    void CaptureFinger(int fingerId);
    bool IsFingerCaptured(int fingerId) const;

    // The world's fallback font (Font::kDefaultFont), loaded on first use; null (said once) when it cannot be.
    Font* defaultFont();
    GlyphCache& glyphs() { return *m_Glyphs; }

    void DrawScreenLayer(ScreenDrawList& list) override;
    void BeginFrame() override;
    void Render() override;

private:
    struct Drawn {
        Graphic* graphic;
        RectTransform* rect;
        float alpha;
        float pixelsPerUnit;
        float referencePixelsPerUnit;
        bool blocksRaycasts;
        bool clipped;
        ScreenClip clip;
    };
    struct Walk;
    void LayoutCanvas(Canvas& canvas, int width, int height);
    void SortCanvases();

    World* m_World = nullptr;
    std::vector<Canvas*> m_Canvases;  // enabled, in the order they were enabled
    std::vector<Canvas*> m_Sorted;
    std::vector<Selectable*> m_Selectables;
    std::vector<EventSystem*> m_EventSystems;
    std::vector<Drawn> m_Drawn;
    std::vector<int> m_CapturedFingers;
    bool m_LayoutValid = false;
    int m_LayoutWidth = 0, m_LayoutHeight = 0;
    std::unique_ptr<GlyphCache> m_Glyphs;
    Ref<Font> m_DefaultFont;
    bool m_DefaultFontFailed = false;
};

}  // namespace engine
