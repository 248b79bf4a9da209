/*
 * Keeps the lists of what a world draws and lets components enter and leave them cheaply. Cameras,
 * lights, settings and screen layers keep the order they were added in, which decides the settings
 * in force and the order of the layers. Renderers trade order for speed: each remembers its index,
 * and mesh renderers also go into the grid while the rest go into a plain list.
 */
#include "engine/render/RenderScene.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/internal/RendererGrid.h"
#include "engine/render/ScreenLayer.h"

namespace engine {
namespace {
// Searches the whole list first, so adding an item twice leaves one entry.
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void RemoveKeepingOrder(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
}
}  // namespace

// The grid is built on m_Moves, so m_Moves must stay declared before m_Grid: it is then made first
// and destroyed last.
RenderScene::RenderScene() : m_Grid(std::make_unique<RendererGrid>(m_Moves)) {}
// Defined here because the unique_ptr needs the complete RendererGrid to delete it, and the header
// just declares that class.
RenderScene::~RenderScene() = default;

void RenderScene::Add(Camera& camera) { AddOnce(m_Cameras, camera); }
void RenderScene::Remove(Camera& camera) { RemoveKeepingOrder(m_Cameras, camera); }
void RenderScene::Add(Light& light) { AddOnce(m_Lights, light); }
void RenderScene::Remove(Light& light) { RemoveKeepingOrder(m_Lights, light); }
void RenderScene::Add(RenderSettings& settings) { AddOnce(m_Settings, settings); }
void RenderScene::Remove(RenderSettings& settings) { RemoveKeepingOrder(m_Settings, settings); }
void RenderScene::Add(ScreenLayerSource& source) { AddOnce(m_ScreenLayers, source); }
void RenderScene::Remove(ScreenLayerSource& source) { RemoveKeepingOrder(m_ScreenLayers, source); }

void RenderScene::Add(Renderer& renderer) {
    // An index of 0 or more means the renderer is already listed.
    if (renderer.m_SceneIndex >= 0) return;
    renderer.m_SceneIndex = static_cast<int>(m_Renderers.size());
    m_Renderers.push_back(&renderer);
    if (renderer.kind() == Renderer::Kind::Mesh) m_Grid->Add(static_cast<MeshRenderer&>(renderer));
    else m_Others.push_back(&renderer);
}

// Removes without a search by moving the last renderer into the gap: taking B from A, B, C, D
// leaves A, D, C with D's index now 1. A renderer not listed here is ignored.
void RenderScene::Remove(Renderer& renderer) {
    const int index = renderer.m_SceneIndex;
    if (index < 0 || index >= static_cast<int>(m_Renderers.size()) || m_Renderers[index] != &renderer) return;
    m_Renderers[index] = m_Renderers.back();
    m_Renderers[index]->m_SceneIndex = index;
    m_Renderers.pop_back();
    // Must come after the index is written above: when the renderer is itself the last, that line
    // has just set its index again.
    renderer.m_SceneIndex = -1;
    if (renderer.kind() == Renderer::Kind::Mesh) m_Grid->Remove(static_cast<MeshRenderer&>(renderer));
    else std::erase(m_Others, &renderer);
}

}  // namespace engine
