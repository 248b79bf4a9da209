#include "engine/render/BakedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

BakedMeshAnimator* BakedMeshRenderer::animator() const {
    if (BakedMeshAnimator* found = m_Animator.get()) return found;
    if (m_Searched) return nullptr;
    m_Searched = true;
    m_Animator = GetComponentInParent<BakedMeshAnimator>();
    if (!m_Animator)
        Log::Warning("BakedMeshRenderer on \"{}\": no BakedMeshAnimator on its object or above it; it draws its mesh unanimated",
                     gameObject().name);
    return m_Animator.get();
}

const Transform& BakedMeshRenderer::animatedRoot() const {
    const BakedMeshAnimator* found = animator();
    return found ? found->transform() : transform();
}

}  // namespace engine

TARROW_REFLECT(engine::BakedMeshRenderer, engine::Renderer, [](auto& c) { TARROW_FIELD(sharedMesh); });
