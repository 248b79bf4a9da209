/*
 * A bullet's hit is answered with a mark, particles and a sound, each picked by the surface type
 * and each skipped on its own when the type offers none. Marks are kept oldest first in two
 * parallel lists, the objects in one and their lifts off the surface in the other, which must
 * change together. CreateBulletDecal registers a mark before it calls Decal::Calculate, because
 * RegisterDecal clears crowded marks and returns the lift that the calculation needs.
 */
#include "game/core/managers/BulletDecalsManager.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/core/decal/Decal.h"
#include "game/core/managers/AudioManager.h"
#include "game/pooling/PoolManager.h"

namespace Tarrow::Core::Managers {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

void BulletDecalsManager::CreateBulletDecal(Surface::SurfaceIdentifier* surface, const engine::RaycastHit& hitInfo) {
    if (!surface) return;
    Surface::SurfaceType* type = surface->GetSurfaceType(hitInfo.point, hitInfo.triangleIndex);
    if (!type) return;
    engine::Collider* collider = hitInfo.collider.get();

    engine::Material* material = nullptr;
    // The mark needs a collider to hang from. A limit of 0 or less turns marks off, while
    // particles and sound go on.
    if (surface->AllowDecals(hitInfo.triangleIndex) && m_MaxDecals > 0 && collider)
        material = type->GetRandomDecalMaterial();
    if (material) {
        GameObject* mark = gameObject().world().CreateGameObject("BulletMark_Decal");
        // The mark's back axis is turned onto the normal, so its forward axis points into the
        // surface and the spin about it does not tilt the mark.
        const Quaternion facing = Quaternion::FromToRotation(Vector3::back(), hitInfo.normal);
        const float spin = static_cast<float>(engine::Random::Range(0, 360));
        mark->transform().SetPositionAndRotation(hitInfo.point, facing * Quaternion::AngleAxis(spin, Vector3::forward()));
        const float scale = type->GetRandomDecalSize() / 5.0f;
        mark->transform().SetLocalScale({scale, scale, scale});
        mark->transform().SetParent(&collider->transform());
        // The position must be set by now, since RegisterDecal measures distances from it.
        const float push = RegisterDecal(mark, scale);
        DecalPresets presets;
        presets.maxAngle = k_MaxAngle;
        presets.pushDistance = push + k_BaseLift;
        presets.material = material;
        mark->AddComponent<Decal>()->Calculate(presets, &collider->gameObject());
    }

    if (GameObject* impact = type->GetRandomImpactParticle()) {
        if (PoolManager* pool = PoolManager::instance()) {
            // The first impact on a surface brings its effect's pool, so no level has to list every effect.
            if (!pool->poolDictionary.contains(impact->GetInstanceID())) pool->CreatePool(impact, k_ImpactPoolSize);
            pool->ReuseObject(impact, hitInfo.point, Quaternion::FromToRotation(Vector3::up(), hitInfo.normal));
        }
    }

    if (engine::AudioClip* clip = type->GetRandomImpactSound())
        if (AudioManager* audio = AudioManager::Instance())
            audio->PlayClipAtPoint(clip, hitInfo.point, 1.0f, 25.0f, type->BulletImpactVolume(), 1.0f);
}

float BulletDecalsManager::RegisterDecal(GameObject* decal, float scale) {
    const Vector3 position = decal->transform().position();
    // Erases the same index from both lists to keep them paired; a mark that is already gone only
    // loses its entry.
    auto removeAt = [this](std::size_t i) {
        if (GameObject* old = m_DecalList[i].get()) engine::Object::Destroy(old);
        m_DecalList.erase(m_DecalList.begin() + static_cast<std::ptrdiff_t>(i));
        m_PushDistances.erase(m_PushDistances.begin() + static_cast<std::ptrdiff_t>(i));
    };
    if (m_MaxDecals > 0 && static_cast<int>(m_DecalList.size()) >= m_MaxDecals) removeAt(0);

    // For a scale of 0.2, reach is about 0.173 and near about 0.346. With a separator of 0.5, an
    // old mark 0.05 away is removed, one 0.2 away stays and raises the new mark, and one 0.4 away
    // has no influence.
    const float reach = std::sqrt(scale * scale * 0.25f * 3.0f);  // half the diagonal of a cube of side `scale`
    const float near = 2.0f * reach;
    float best = 0.0f;
    // The index advances only past a kept mark, because a removal moves the next one into the same
    // place.
    for (std::size_t i = 0; i < m_DecalList.size();) {
        GameObject* old = m_DecalList[i].get();
        if (!old) {
            removeAt(i);
            continue;
        }
        const float distance = Vector3::Distance(old->transform().position(), position);
        if (distance < reach * m_DecalSeparator) {
            removeAt(i);
            continue;
        }
        if (distance < near) best = std::max(best, m_PushDistances[i]);
        ++i;
    }
    m_DecalList.emplace_back(decal);
    // The new mark lies 0.001 above the highest one near it, so overlapping marks do not share a
    // depth: neighbours at 0.001 and 0.003 give 0.004, and no neighbours give 0.001.
    m_PushDistances.push_back(best + 0.001f);
    return best + 0.001f;
}

void BulletDecalsManager::RemoveDecals() {
    for (const engine::Ref<GameObject>& mark : m_DecalList)
        if (GameObject* object = mark.get()) engine::Object::Destroy(object);
    m_DecalList.clear();
    m_PushDistances.clear();
}

}  // namespace Tarrow::Core::Managers

TARROW_REFLECT(Tarrow::Core::Managers::BulletDecalsManager, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_MaxDecals);
    TARROW_FIELD(m_DecalSeparator);
    c.op("RemoveDecals", &Tarrow::Core::Managers::BulletDecalsManager::RemoveDecals);
});
