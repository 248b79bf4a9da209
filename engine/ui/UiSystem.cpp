// The layout walks each canvas's tree once per frame and screen size: every rectangle's place from its parent's
// (anchors, pivot, position, size, then the transform's rotation and scale), the groups' alpha and raycast
// blocking, and the masks' clips; the graphics it meets are drawn, and hit-tested, in that order.
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/internal/GlyphCache.h"

namespace engine {

// What stays the same for one canvas's whole walk; it is copied into each Drawn entry, so that
// drawing need not look the canvas up again.
struct UiSystem::Walk {
    float referencePixelsPerUnit;
};

namespace {

// The transform's rotation and scale as a plane map (a turn about the screen's axis, or the shadow of any other).
Affine2 RotationAndScale(const Transform& transform) {
    const Quaternion rotation = transform.localRotation();
    const Vector3 scale = transform.localScale();
    // The matrix's columns are where the x and y axes land, with z dropped: a 60° turn about the
    // vertical axis takes (1, 0, 0) to an x of 0.5, so the rectangle shows half as wide. The
    // translation stays 0 for the caller to fill in.
    const Vector3 x = rotation * Vector3(scale.x, 0, 0);
    const Vector3 y = rotation * Vector3(0, scale.y, 0);
    return {x.x, x.y, y.x, y.y, 0, 0};
}

// Edges go to the nearest whole pixel, halves upwards: 10.4 gives 10, 10.5 gives 11, -0.5 gives 0.
// The floor comes before the cast because a cast alone rounds negative values towards zero.
ScreenClip ClipOf(const Rect& bounds) {
    return {static_cast<int>(std::floor(bounds.xMin() + 0.5f)), static_cast<int>(std::floor(bounds.yMin() + 0.5f)),
            static_cast<int>(std::floor(bounds.xMax() + 0.5f)), static_cast<int>(std::floor(bounds.yMax() + 0.5f))};
}

// Rectangles that do not meet give an inverted result (x0 50, x1 40), which is kept as it is: no
// point passes Raycast's test against it.
ScreenClip Intersect(const ScreenClip& a, const ScreenClip& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace

UiSystem::UiSystem() : m_Glyphs(std::make_unique<GlyphCache>()) {}

// Defined here, where GlyphCache is a complete type, as the unique_ptr needs to delete it. A
// system that never went through Of() has no world and was never put on the screen layer.
UiSystem::~UiSystem() {
    if (m_World)
        if (auto* scene = m_World->FindSubsystem<RenderScene>()) scene->Remove(*this);
}

UiSystem& UiSystem::Of(World& world) {
    UiSystem& ui = world.GetSubsystem<UiSystem>();
    // A null m_World marks the first call, so the system joins the render scene once however often
    // it is asked for.
    if (!ui.m_World) {
        ui.m_World = &world;
        world.GetSubsystem<RenderScene>().Add(static_cast<ScreenLayerSource&>(ui));
    }
    return ui;
}

void UiSystem::Add(Canvas& canvas) {
    // Adding a canvas twice keeps its first place, which decides the order among equal sorting
    // orders.
    if (std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) == m_Canvases.end()) m_Canvases.push_back(&canvas);
    Invalidate();
}

void UiSystem::Remove(Canvas& canvas) {
    std::erase(m_Canvases, &canvas);
    // Both lists hold plain pointers, so a canvas that goes must leave both.
    std::erase(m_Sorted, &canvas);
    Invalidate();
}

void UiSystem::Add(Selectable& selectable) {
    if (std::find(m_Selectables.begin(), m_Selectables.end(), &selectable) == m_Selectables.end())
        m_Selectables.push_back(&selectable);
}

void UiSystem::Remove(Selectable& selectable) { std::erase(m_Selectables, &selectable); }

void UiSystem::Add(EventSystem& eventSystem) {
    // Unlike canvases, one added again moves to the back, since eventSystem() answers with the
    // last.
    std::erase(m_EventSystems, &eventSystem);
    m_EventSystems.push_back(&eventSystem);
}

void UiSystem::Remove(EventSystem& eventSystem) { std::erase(m_EventSystems, &eventSystem); }

void UiSystem::SortCanvases() {
    // Insertion sort: few canvases, kept stable (equal orders stay in the order they were enabled), no allocation.
    m_Sorted.clear();
    for (Canvas* canvas : m_Canvases) {
        // A nested canvas is reached as a child in its parent canvas's walk; listed here as well,
        // it would be drawn twice.
        if (canvas->isNested()) continue;
        m_Sorted.push_back(canvas);
        // The comparison is strict, so equals never pass each other: with orders 0, 5, 0 the third
        // moves before the 5 and stops behind the first 0.
        for (std::size_t i = m_Sorted.size() - 1; i > 0 && m_Sorted[i - 1]->sortingOrder > m_Sorted[i]->sortingOrder; --i)
            std::swap(m_Sorted[i - 1], m_Sorted[i]);
    }
}

void UiSystem::LayoutForScreen() { Layout(ScreenCapture::screenWidth(), ScreenCapture::screenHeight()); }

void UiSystem::Layout(int width, int height) {
    if (m_LayoutValid && width == m_LayoutWidth && height == m_LayoutHeight) return;
    // Set before the work, so that an Invalidate() made while the controls update still counts and
    // the next use lays out again.
    m_LayoutValid = true;
    m_LayoutWidth = width;
    m_LayoutHeight = height;
    m_Drawn.clear();
    // With no area there is nothing to draw: the list stays empty and the rectangles keep their
    // former matrices.
    if (width <= 0 || height <= 0) return;
    // Controls move their parts (a slider's fill and handle) and set their tints before the rectangles are placed.
    for (Selectable* selectable : m_Selectables) selectable->UpdateVisuals();
    SortCanvases();
    for (Canvas* canvas : m_Sorted) LayoutCanvas(*canvas, width, height);
}

void UiSystem::LayoutCanvas(Canvas& canvas, int width, int height) {
    RectTransform* root = RectTransform::Find(canvas.gameObject());
    if (!root) return;
    const float scale = canvas.ScaleFactorFor(width, height);
    const CanvasScaler* scaler = canvas.scaler();
    Walk walk{scaler ? scaler->referencePixelsPerUnit : 100.0f};
    const float w = static_cast<float>(width) / scale, h = static_cast<float>(height) / scale;
    // Canvas units have their origin at the screen's centre. At 1920×1080 with scale 1.5 the
    // canvas is 1280×720, and its corner (-640, -360) maps to pixel (0, 0).
    const Affine2 matrix =
        Affine2::Translation({static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f}) * Affine2::Scale(scale);
    const Rect rect{-w * 0.5f, -h * 0.5f, w, h};

    // Depth first with an explicit stack of what each level hands down.
    struct Level {
        Transform* transform;
        RectTransform* rect;  // null for an object without one: it shares its parent's rectangle
        Affine2 matrix;
        Rect bounds;
        float alpha;
        bool blocks;
        bool clipped;
        ScreenClip clip;
    };
    // Kept between calls to reuse its memory. Every walk on this thread shares it, so nothing
    // called from the loop may start another layout.
    thread_local std::vector<Level> stack;
    stack.clear();
    // The root gets the whole screen; its own anchors, size and position are not consulted.
    stack.push_back({&canvas.transform(), root, matrix, rect, 1.0f, true, false, {}});
    while (!stack.empty()) {
        // A copy, because the pushes below may move the stack's storage; the changes made to it
        // are what the children inherit.
        Level level = stack.back();
        stack.pop_back();
        RectTransform* here = level.rect;
        if (here) {
            // Applied before the graphic is recorded, so a group also fades its own object. Under
            // an alpha of 0.5, a group of 0.5 gives 0.25, or 0.5 when it ignores its parents.
            if (CanvasGroup* group = here->group(); group && group->enabled()) {
                level.alpha = group->ignoreParentGroups ? group->alpha : level.alpha * group->alpha;
                level.blocks = group->ignoreParentGroups ? group->blocksRaycasts : level.blocks && group->blocksRaycasts;
            }
            here->m_ScreenMatrix = level.matrix;
            here->m_LaidOutRect = level.bounds;
            if (Graphic* graphic = here->graphic(); graphic && graphic->enabled()) {
                // The geometric mean of the two scales: 2 across and 8 up give 4. The absolute
                // value allows for mirrored rectangles, and one flattened to no area counts as 1.
                const float pixelsPerUnit = std::sqrt(std::fabs(level.matrix.determinant()));
                m_Drawn.push_back({graphic, here, level.alpha, pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f,
                                   walk.referencePixelsPerUnit, level.blocks, level.clipped, level.clip});
            }
            // Comes after the graphic is recorded, so a mask clips its descendants but not its own
            // graphic. Nested masks narrow the clip: 50 to 200 with 0 to 100 leaves 50 to 100.
            if (RectMask2D* mask = here->mask(); mask && mask->enabled()) {
                const ScreenClip own = ClipOf(here->screenBounds());
                level.clip = level.clipped ? Intersect(level.clip, own) : own;
                level.clipped = true;
            }
        }
        // Children pushed last first, so that they come off the stack in tree order.
        const std::vector<Transform*>& children = level.transform->children();
        for (std::size_t i = children.size(); i-- > 0;) {
            Transform* child = children[i];
            // activeSelf is enough, as the walk never goes below an inactive object.
            if (!child->gameObject().activeSelf()) continue;
            RectTransform* rect = RectTransform::Find(child->gameObject());
            // A child without a rectangle passes on its parent's matrix and bounds unchanged; its
            // own transform plays no part.
            Level next = level;
            next.transform = child;
            next.rect = rect;
            if (rect) {
                const Rect& parent = level.bounds;
                // Example: in a parent at (-100, -50) of 200×100, anchors 0 to 1 give low (-100,
                // -50) and high (100, 50). A sizeDelta of (-20, -10) makes the size 180×90, and a
                // central pivot puts the position at (0, 0): margins of 10 and 5. Equal anchors
                // make the size sizeDelta alone.
                const Vector2 low(parent.x + rect->anchorMin.x * parent.width, parent.y + rect->anchorMin.y * parent.height);
                const Vector2 high(parent.x + rect->anchorMax.x * parent.width, parent.y + rect->anchorMax.y * parent.height);
                const Vector2 size = (high - low) + rect->sizeDelta;
                const Vector2 position = low + Vector2::Scale(high - low, rect->pivot) + rect->anchoredPosition;
                Affine2 local = RotationAndScale(*child);
                local.tx = position.x;
                local.ty = position.y;
                next.matrix = level.matrix * local;
                // Bounds are measured from the pivot, which is the local origin, so rotation and
                // scale work about it.
                next.bounds = {-rect->pivot.x * size.x, -rect->pivot.y * size.y, size.x, size.y};
            }
            stack.push_back(next);
        }
    }
}

Graphic* UiSystem::Raycast(Vector2 point) {
    LayoutForScreen();
    // Backwards through the draw order, so the first hit is the topmost.
    for (std::size_t i = m_Drawn.size(); i-- > 0;) {
        const Drawn& drawn = m_Drawn[i];
        // Enabled state is asked again, since a graphic may have been switched off after the
        // layout recorded it.
        if (!drawn.blocksRaycasts || !drawn.graphic->raycastTarget || !drawn.graphic->isActiveAndEnabled()) continue;
        if (drawn.clipped) {
            const ScreenClip& c = drawn.clip;
            // The low edges are inside and the high ones outside, so masks that share an edge
            // never both claim a point on it.
            if (point.x < static_cast<float>(c.x0) || point.x >= static_cast<float>(c.x1) ||
                point.y < static_cast<float>(c.y0) || point.y >= static_cast<float>(c.y1))
                continue;
        }
        if (drawn.rect->ContainsScreenPoint(point)) return drawn.graphic;
    }
    return nullptr;
}

Font* UiSystem::defaultFont() {
    if (Font* font = m_DefaultFont.get()) return font;
    // A failed load is not tried again, so the error is logged once. A missing world is not
    // remembered as a failure.
    if (m_DefaultFontFailed || !m_World) return nullptr;
    DataErrors errors;
    Object* loaded = m_World->GetSubsystem<AssetStore>().LoadAsset(Font::kDefaultFont, errors);
    m_DefaultFont = dynamic_cast<Font*>(loaded);
    if (!m_DefaultFont) {
        m_DefaultFontFailed = true;
        std::string why;
        for (const DataError& error : errors) why += (why.empty() ? "" : "; ") + error.ToString();
        // An asset that loads but is of another type may leave no errors; the cast's null is then
        // reported as "not a font".
        Log::Error("Interface: the default font {} cannot be had ({}); texts without a font of their own draw as boxes",
                   Font::kDefaultFont, why.empty() ? "not a font" : why);
        return nullptr;
    }
    return m_DefaultFont.get();
}

void UiSystem::DrawScreenLayer(ScreenDrawList& list) {
    // Drawn as things are now (a picture may be taken between frames); raycasts until the frame moves on use it.
    Invalidate();
    Layout(list.width(), list.height());
    const double time = m_World ? m_World->time().unscaledTime : 0.0;
    for (const Drawn& drawn : m_Drawn) {
        if (!drawn.graphic->isActiveAndEnabled()) continue;
        // The list keeps its clip from one graphic to the next, so an unclipped graphic has to
        // clear the last one's.
        if (drawn.clipped) list.SetClip(drawn.clip);
        else list.ClearClip();
        GraphicDraw draw{list,
                         *this,
                         drawn.rect->m_LaidOutRect,
                         drawn.rect->m_ScreenMatrix,
                         drawn.alpha,
                         drawn.pixelsPerUnit,
                         drawn.referencePixelsPerUnit,
                         time};
        drawn.graphic->Draw(draw);
    }
    list.ClearClip();
}

void UiSystem::BeginFrame() {
    // Fingers the touch layer held and that have left the screen are free again.
    if (!m_CapturedFingers.empty()) {
        const std::vector<Touch>& touches = Input::touches();
        std::erase_if(m_CapturedFingers, [&](int finger) {
            return std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == finger; });
        });
    }
    // Runs after the lifted fingers are dropped, so IsFingerCaptured() is up to date for this
    // frame during Process().
    if (EventSystem* events = eventSystem(); events && events->isActiveAndEnabled()) events->Process();
}

void UiSystem::CaptureFinger(int fingerId) {
    if (std::find(m_CapturedFingers.begin(), m_CapturedFingers.end(), fingerId) == m_CapturedFingers.end())
        m_CapturedFingers.push_back(fingerId);
}

bool UiSystem::IsFingerCaptured(int fingerId) const {
    return std::find(m_CapturedFingers.begin(), m_CapturedFingers.end(), fingerId) != m_CapturedFingers.end();
}

// Ends the layout's life for this frame: rectangles moved since then are placed anew at the next
// use.
void UiSystem::Render() { Invalidate(); }

}  // namespace engine
