/*
 * The prop lives in one of two ways, chosen by a flag: on a timer, which ends in Explosion and the
 * prop's destruction, or by collisions, where no timer is set and the prop stays. Both hand their
 * template to PlaceExplosionEffect.
 */
#include "game/core/items/Explosive.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "game/core/items/ExplosionEffect.h"

namespace Tarrow::Core::Items {

TARROW_REFLECT(Tarrow::Core::Items::Explosive, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_ExplosionRadius);
    TARROW_FIELD(m_ExplosionForce);
    TARROW_FIELD(m_IgnoreCover);
    TARROW_FIELD(m_Damage);
    TARROW_FIELD(m_ExplodeWhenCollide);
    TARROW_FIELD(m_TimeToExplode);
    TARROW_FIELD(m_ExplosionParticle);
    TARROW_FIELD(m_ExplosionVolume);
    c.op("Explosion", &Explosive::Explosion);
});

void Explosive::Start() {
    if (!m_ExplosionParticle)
        engine::Log::Error("Explosive on \"{}\": m_ExplosionParticle was not assigned; it will explode without effect",
                           gameObject().name);
    // A negative delay counts as 0. The timer is decided only here, so clearing the flag later
    // starts no countdown.
    if (!m_ExplodeWhenCollide) Invoke(&Explosive::Explosion, std::max(m_TimeToExplode, 0.0f));
}

void Explosive::Explosion() {
    // A missing template does no harm, as the placing returns at once on null; the prop is
    // destroyed all the same.
    PlaceExplosionEffect(m_ExplosionParticle.get(), transform().position(), engine::Quaternion::identity(),
                         gameObject().name);
    engine::Object::Destroy(&gameObject());
}

void Explosive::OnCollisionEnter(const engine::Collision&) {
    // The explosive stays: every collision places another effect, turned as the explosive is.
    if (m_ExplodeWhenCollide && m_ExplosionParticle)
        PlaceExplosionEffect(m_ExplosionParticle.get(), transform().position(), transform().rotation(),
                             gameObject().name);
}

}  // namespace Tarrow::Core::Items
