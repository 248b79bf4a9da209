#include "game/core/items/Grenade.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "game/core/managers/AudioEmitter.h"

namespace Tarrow::Core::Items {

TARROW_REFLECT(Tarrow::Core::Items::Grenade, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_Grenade);
    TARROW_FIELD(m_ThrowTransformReference);
    TARROW_FIELD(m_ThrowForce);
    TARROW_FIELD(m_DelayToInstantiate);
    TARROW_FIELD(m_Amount);
    TARROW_FIELD(m_InfiniteGrenades);
    TARROW_FIELD(m_MaxAmount);
    TARROW_FIELD(m_Animator);
    TARROW_FIELD(m_PullAnimation);
    TARROW_FIELD(m_PullSound);
    TARROW_FIELD(m_PullVolume);
    TARROW_FIELD(m_ThrowAnimation);
    TARROW_FIELD(m_ThrowSound);
    TARROW_FIELD(m_ThrowVolume);
    c.op("Use", &Grenade::Use);
    c.op("Refill", &Grenade::Refill);
    c.op("InstantiateGrenade", &Grenade::InstantiateGrenade);
    c.op("DisableShadowCasting", &Grenade::DisableShadowCasting);
});

namespace {
// A release due within this of the hiding still happens: the hiding and the release may fall in one frame.
constexpr double k_ReleaseTolerance = 1e-4;
}  // namespace

engine::Animator* Grenade::AnimatorOrNull() const {
    return m_Animator.get();
}

float Grenade::PullAndThrowLength() const {
    engine::Animator* animator = AnimatorOrNull();
    if (!animator || (m_PullAnimation.empty() && m_ThrowAnimation.empty())) return 0.0f;
    // A pull of 0.8 s, a throw of 0.5 s and a delay of 0.14 s give 1.3 s; with a throw of only 0.1
    // s the delay wins and the sum is 0.94 s. If just one name is set, the other clip counts as 0.
    return ClipLength(animator, m_PullAnimation) +
           std::max(ClipLength(animator, m_ThrowAnimation), std::max(m_DelayToInstantiate, 0.0f));
}

void Grenade::Init() {
    // Stays 0 without an animator or a matching clip, and ThrowGrenade then skips the pull wait
    // altogether.
    m_PullDuration = ClipLength(AnimatorOrNull(), m_PullAnimation);
    m_InstantiateDelay = std::max(m_DelayToInstantiate, 0.0f);
    m_Initialized = true;
}

void Grenade::DisableShadowCasting() { DisableShadowCastingUnder(gameObject()); }

void Grenade::Use() {
    if (!m_InfiniteGrenades && m_Amount <= 0) {
        engine::Log::Info("Grenade on \"{}\": no grenade left", gameObject().name);
        return;
    }
    if (!m_Initialized) {
        Init();
        DisableShadowCasting();
    }
    // Both references are checked before the coroutine starts, so no animation or sound plays for
    // a throw that could release nothing.
    if (!m_Grenade) {
        engine::Log::Error("Grenade on \"{}\": m_Grenade was not assigned; nothing to throw", gameObject().name);
        return;
    }
    if (!m_ThrowTransformReference) {
        engine::Log::Error("Grenade on \"{}\": m_ThrowTransformReference was not assigned; nothing to throw",
                           gameObject().name);
        return;
    }
    StartCoroutine(ThrowGrenade());
}

void Grenade::PlayOnBody(engine::AudioClip* clip, float volume) {
    if (!m_PlayerBodySource) m_PlayerBodySource = CharacterBodyEmitter(transform().root());
    if (m_PlayerBodySource) m_PlayerBodySource->ForcePlay(clip, volume);
}

engine::Routine Grenade::ThrowGrenade() {
    // The release falls due the pull and the delay after the start, counted from the start as the weapon manager
    // counts its one wait for PullAndThrowLength: two waits in a row would each end on a frame and could end a
    // frame after the manager hides the model.
    const double start = engine::Time::time();
    m_ReleasePending = true;
    m_ReleaseTime = start + m_PullDuration + m_InstantiateDelay;

    CrossFadeTo(AnimatorOrNull(), m_PullAnimation, 0.1f);
    PlayOnBody(m_PullSound.get(), m_PullVolume);
    if (m_PullDuration > 0) co_await engine::WaitForSeconds(m_PullDuration);  // no frame lost without a pull

    CrossFadeTo(AnimatorOrNull(), m_ThrowAnimation, 0.1f);
    PlayOnBody(m_ThrowSound.get(), m_ThrowVolume);
    const double left = m_ReleaseTime - engine::Time::time();
    if (left > 0) co_await engine::WaitForSeconds(static_cast<float>(left));
    if (!m_ReleasePending) co_return;  // released already, as the model was hidden at the moment it fell due
    m_ReleasePending = false;
    InstantiateGrenade();
}

void Grenade::OnDisable() {
    if (!m_ReleasePending) return;
    // Hidden at the moment the release falls due: the grenade leaves the hand before the model goes.
    if (engine::Time::time() + k_ReleaseTolerance >= m_ReleaseTime) {
        m_ReleasePending = false;
        InstantiateGrenade();
        return;
    }
    // Hidden before it: the throw ends with its routine, which ends when the object goes inactive.
    if (!gameObject().activeInHierarchy()) m_ReleasePending = false;
}

void Grenade::InstantiateGrenade() {
    // Checked again because time has passed since Use, and because this method is also registered
    // to be called by name.
    if (!m_Grenade || !m_ThrowTransformReference) return;
    engine::Transform& from = *m_ThrowTransformReference;
    engine::GameObject* copy = engine::Object::Instantiate(*m_Grenade, from.position(), from.rotation());
    copy->SetActive(true);
    // The speed is set outright, not added: with m_ThrowForce at 20 the copy leaves at 20 units
    // per second along its own forward axis, which it took from the reference. A negative force
    // counts as 0.
    if (auto* body = copy->GetComponent<engine::Rigidbody>())
        body->SetVelocity(copy->transform().forward() * std::max(m_ThrowForce, 0.0f));
    else
        engine::Log::Warning("Grenade on \"{}\": the template \"{}\" has no physics body; it is not thrown",
                             gameObject().name, m_Grenade->name);
    m_LastThrown = copy;
    // The grenade is counted off at the release, so a throw cut short before it costs nothing.
    if (!m_InfiniteGrenades) m_Amount = std::max(m_Amount - 1, 0);
}

}  // namespace Tarrow::Core::Items
