/*
 * Runs a carried firearm from the player's input to the struck target. Start copies the gun data's
 * figures into working state; Select draws the gun and, once the draw animation is over, lets
 * Update take input; Deselect ends that. Each frame HandleInput starts shots, reloads, melee blows
 * and mode switches, and Update then brings pose, accuracy and sway up to date. The actions hold
 * one another off through time stamps such as m_NextFireTime and the flags m_IsReloading and
 * m_Attacking, so a new action has to set and test them too. CurrentRounds and Magazines both
 * count single rounds.
 */
#include "game/core/weapons/Gun.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/CameraAnimator.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/surface/ColliderExtension.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

using engine::Mathf;
using engine::RaycastHit;
using engine::Routine;
using engine::Time;
using engine::Vector3;
using Input::InputManager;
using Player::MotionState;
using Surface::ColliderExtension;
using Surface::SurfaceIdentifier;

namespace {

// Shots, penetration rays and melee blows strike trigger colliders as well as solid ones.
constexpr engine::QueryTriggerInteraction k_HitTriggers = engine::QueryTriggerInteraction::Collide;

// The first object named `name` below `root`, depth first.
engine::Transform* FindBelow(engine::Transform& root, const std::string& name) {
    // The root itself is not tested, and a child is tested before its own descendants; null means
    // that no object below has the name.
    for (engine::Transform* child : root.children()) {
        if (child->gameObject().name == name) return child;
        if (engine::Transform* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

// Moves an effect's object onto the model's point of that name, keeping its own turn, when the model has one.
void RideOnPoint(engine::Transform& gun, engine::Transform* effect, const std::string& pointName) {
    if (!effect) return;
    engine::Transform* point = FindBelow(gun, pointName);
    // The search can return the effect itself when it already bears the point's name; it must not
    // become its own parent.
    if (!point || point == effect) return;
    // The turn is read before the move and written back after it, so the effect sits exactly on
    // the point but is still aimed by its own local rotation.
    const engine::Quaternion turn = effect->localRotation();
    effect->SetParent(point, false);
    effect->SetLocalPosition(Vector3::zero());
    effect->SetLocalRotation(turn);
}

// A vector too short to have a usable direction becomes zero instead of being divided by almost
// nothing.
Vector3 NormalisedOrZero(Vector3 v) { return v.magnitude() > 1e-5f ? v.normalized() : Vector3::zero(); }

Managers::ActionMode AimStyle() {
    const Managers::GameplayManager* manager = Managers::GameplayManager::Instance();
    // Without a manager or its settings, aiming falls back to Toggle.
    return manager && manager->m_GameplaySettings ? manager->m_GameplaySettings->AimStyle()
                                                  : Managers::ActionMode::Toggle;
}

void MarkAt(SurfaceIdentifier* surface, const RaycastHit& hit) {
    // A collider without a surface takes no mark, and neither does anything while no decals
    // manager exists.
    if (!surface) return;
    if (Managers::BulletDecalsManager* decals = Managers::BulletDecalsManager::Instance())
        decals->CreateBulletDecal(surface, hit);
}

void Push(const engine::Collider* collider, Vector3 impulse) {
    if (!collider) return;
    // Only a collider attached to a rigidbody moves; the force is a single impulse, not spread
    // over time.
    if (engine::Rigidbody* body = collider->attachedRigidbody()) body->AddForce(impulse, engine::ForceMode::Impulse);
}

}  // namespace

// ---- Life cycle -----------------------------------------------------------------------------------------------

void Gun::Awake() {
    // The first missing reference names the error. The camera animator is not among them: it is
    // optional, and its uses test for null.
    const char* missing = !m_GunData                    ? "Gun Controller was not assigned"
                          : !m_CameraTransformReference ? "Camera Transform Reference was not assigned"
                          : !m_FPController             ? "FPController was not assigned"
                                                        : nullptr;
    if (missing) {
        // Start, Select and Update test this flag and return, so a gun that lacks a reference
        // stays inert even when it is called after the throw.
        m_Failed = true;
        SetEnabled(false);  // unusable: no steps, no input
        throw std::runtime_error(missing);
    }
}

void Gun::Start() {
    if (m_Failed) return;
    const GunData& data = *m_GunData;
    FireMode = data.PrimaryFireMode();
    m_FireInterval = data.PrimaryRateOfFire();
    RoundsPerMagazine = data.RoundsPerMagazine();
    // Ammunition given before Start, by SetAmmo or Refill, is kept; only a gun with neither loaded
    // nor reserve rounds gets the initial load. RoundsPerMagazine is set just above, before the
    // amounts are worked out.
    if (CurrentRounds == 0 && Magazines == 0) SetAmmo(Capacity(), data.InitialMagazines() * Capacity());
    if (m_MotionAnimation.Lean()) m_MotionAnimation.SetLeanAmount(0);

    switch (data.ReloadType()) {
        case GunData::ReloadMode::BulletByBullet:
            m_StartReloadDuration = m_GunAnimator.StartReloadAnimationLength();
            // Halved because the reload waits twice for each round and counts it in between: an
            // insert animation of 0.8 s gives 0.4 s before the round is added and 0.4 s after.
            m_InsertInChamberDuration = m_GunAnimator.InsertInChamberAnimationLength() * 0.5f;
            m_InsertDuration = m_GunAnimator.InsertAnimationLength() * 0.5f;
            m_StopReloadDuration = m_GunAnimator.StopReloadAnimationLength();
            break;
        case GunData::ReloadMode::Magazines:
            m_ReloadDuration = m_GunAnimator.ReloadAnimationLength();
            m_CompleteReloadDuration = m_GunAnimator.FullReloadAnimationLength();
            break;
        default:
            // Awake has already passed at this point, so an unknown mode has to mark the gun as
            // failed here as well.
            m_Failed = true;
            SetEnabled(false);
            throw std::out_of_range("Gun '" + gameObject().name + "': unknown reload mode " +
                                    std::to_string(static_cast<int>(data.ReloadType())));
    }

    // The gun hangs from the sway pivot, made under its parent when the scene has none.
    engine::Transform& self = transform();
    m_Pivot = WeaponSwing::HangFromPivot(self);
    // The swing is set up on the pivot above the gun, which leaves the gun's own transform to the
    // gun animator.
    m_WeaponSwing.Init(m_Pivot.get(), m_MotionAnimation.m_ScaleFactor);

    // The muzzle flash, the shells and the dropped magazines leave from the model's own points.
    if (m_GunEffects.m_MuzzleParticle) RideOnPoint(self, &m_GunEffects.m_MuzzleParticle->transform(), "Muzzle");
    if (m_GunEffects.m_ShellParticle) RideOnPoint(self, &m_GunEffects.m_ShellParticle->transform(), "ShellEjection");
    RideOnPoint(self, m_GunEffects.m_DropOrigin.get(), "MagazineDrop");

    // Inactive children are included, so parts switched on later cast no shadows either.
    for (engine::Renderer* renderer : gameObject().GetComponentsInChildren<engine::Renderer>(true))
        renderer->castShadows = false;

    // The buttons are looked up by name once and kept, because HandleInput polls them every frame.
    m_FireButton = InputManager::FindButton("Fire");
    m_AimButton = InputManager::FindButton("Aim");
    m_ReloadButton = InputManager::FindButton("Reload");
    m_Melee = InputManager::FindButton("Melee");
    m_FireMode = InputManager::FindButton("Fire Mode");
    Subscribe();
}

void Gun::Subscribe() {
    // Done here as well as in Link, so that the old subscriptions go even when there is no
    // controller to link to.
    m_ControllerEvents.Unlink();
    Player::FirstPersonCharacterController* controller = m_FPController.get();
    if (!controller) return;
    // The handlers capture this gun. They must be unlinked before it is gone, which OnDestroy
    // does, or the controller would call into a destroyed object.
    m_ControllerEvents.Link(*controller, {[this] { WeaponJump(); },
                                          [this](float fallDamage) { WeaponLanding(fallDamage); },
                                          [this] { Vault(); }, [this] { GettingUp(); }});
}

void Gun::OnDestroy() { m_ControllerEvents.Unlink(); }

// ---- Drawing and putting away ---------------------------------------------------------------------------------

void Gun::Select() {
    if (m_Failed) return;
    // The gun animator is set up once, at the first draw, with the camera found on the camera
    // transform. A second Init on a later draw would start from whatever pose the gun had by then.
    if (m_FirstDraw) {
        m_FirstDraw = false;
        if (m_CameraTransformReference)
            m_Camera = m_CameraTransformReference->gameObject().GetComponent<engine::Camera>();
        m_GunAnimator.Init(&transform(), m_Camera.get());
    }
    m_GunAnimator.Draw();
    // The gun takes no input while the draw animation plays; DrawRoutine sets m_GunActive when it
    // ends.
    StartCoroutine(DrawRoutine());
}

Routine Gun::DrawRoutine() {
    co_await engine::WaitForSeconds(m_GunAnimator.DrawAnimationLength());
    m_GunActive = true;
}

void Gun::Deselect() {
    // Clearing this and m_IsReloading cancels a magazine reload under way: ReloadMagazines tests
    // both after its wait and then moves no rounds.
    m_GunActive = false;
    m_Aiming = false;
    m_IsReloading = false;
    m_NextReloadTime = 0;
    m_IsShooting = 0;
    // Update writes these two flags to the controller only while the gun is active, so they are
    // cleared here or the last values would stay.
    if (m_FPController) {
        m_FPController->SetIsAiming(false);
        m_FPController->SetReadyToVault(false);
    }
    m_GunAnimator.Hide();
}

// ---- Each frame -----------------------------------------------------------------------------------------------

bool Gun::Running() const { return m_FPController && m_FPController->State() == MotionState::Running; }
bool Gun::Sliding() const { return m_FPController && m_FPController->IsSliding(); }

void Gun::Update() {
    // Everything below reads the gun data unchecked, HandleInput and GetCurrentAccuracy included.
    if (m_Failed || !m_GunData) return;
    Player::FirstPersonCharacterController* controller = m_FPController.get();
    const float dt = Time::deltaTime();
    if (m_GunActive && controller) {
        // Published before the input is handled, so the controller sees a change of aim made in
        // this frame from the next one on.
        controller->SetIsAiming(IsAiming());
        controller->SetReadyToVault(CanVault());
        // Counts down the seconds for which the gun still passes as shooting. RoundFeedback sets
        // it anew with each round, and the accuracy below depends on it.
        m_IsShooting = Mathf::MoveTowards(m_IsShooting, 0.0f, dt);
        if (controller->Controllable()) HandleInput();
    }

    // Until its first draw the gun animator knows no rest pose: posing the gun then would lose it.
    if (m_GunAnimator.Initialized()) {
        if (m_Aiming) {
            m_GunAnimator.Aim(true);
        } else {
            // The sprint pose waits until every other action is over; otherwise it would pull the
            // gun away in the middle of a shot, a reload or a blow.
            const bool running = Running() && m_GunActive && !m_IsReloading && Elapsed(m_NextReloadTime) &&
                                 Elapsed(m_NextSwitchModeTime) && Elapsed(m_NextFireTime) &&
                                 Elapsed(m_NextInteractTime) && !m_Attacking && !Sliding();
            m_GunAnimator.Sprint(running, Sliding());
        }
        m_GunAnimator.PerformAnimation();
    }

    const GunData& data = *m_GunData;
    // One rate serves both directions: accuracy drifts toward its target by at most rate * dt,
    // whether it is falling or recovering. At 0.5 per second, going from 0.9 to 0.6 takes 0.6 s.
    const float rate = m_IsShooting > 0 ? data.DecreaseRateByShooting() : data.DecreaseRateByWalking();
    m_Accuracy = Mathf::MoveTowards(m_Accuracy, GetCurrentAccuracy(), rate * dt);
    m_Accuracy = Mathf::Clamp(m_Accuracy, data.BaseAccuracy(), data.AIMAccuracy());

    // When leaning is not allowed the animation is still called, with direction 0, so a lean under
    // way can return to upright.
    const bool mayLean = !m_Attacking && !Running() && Elapsed(m_NextInteractTime) && m_CameraAnimationsController &&
                         m_MotionAnimation.Lean();
    m_MotionAnimation.LeanAnimation(mayLean ? m_CameraAnimationsController->LeanDirection() : 0);

    m_WeaponSwing.Swing(m_Pivot.get(), controller);
    if (controller) {
        // The gun's own pose is the gun animator's: the motion animation moves a transform under it (the
        // model), and nothing when it has none.
        m_MotionAnimation.MovementAnimation(*controller);
        // Breathing is switched off while the controller reports aiming, which keeps the sights
        // steady.
        m_MotionAnimation.BreathingAnimation(controller->IsAiming() ? 0.0f : 1.0f);
    }
}

float Gun::GetCurrentAccuracy() const {
    const GunData& data = *m_GunData;
    const bool shooting = m_IsShooting > 0;
    const bool still = m_FPController && m_FPController->State() == MotionState::Idle;
    // Three levels: aiming while standing still and not shooting gives the aimed accuracy; moving
    // or shooting while aiming drops it to the hip value. From the hip the same test chooses
    // between the hip and the base value.
    if (IsAiming()) return !shooting && still ? data.AIMAccuracy() : data.HIPAccuracy();
    return !shooting && still ? data.HIPAccuracy() : data.BaseAccuracy();
}

// ---- Input ----------------------------------------------------------------------------------------------------

void Gun::HandleInput() {
    const GunData& data = *m_GunData;
    const bool running = Running(), sliding = Sliding();

    // Running forbids firing, but a slide lifts that ban even while the controller's state is
    // still Running.
    if (!m_IsReloading && Elapsed(m_NextReloadTime) && Elapsed(m_NextFireTime) && Elapsed(m_NextSwitchModeTime) &&
        Elapsed(m_NextInteractTime) && (!running || sliding) && !m_Attacking) {
        bool triggered = false;
        // Automatic modes fire for as long as the button is held; the others need a new press for
        // each shot or burst.
        switch (FireMode) {
            case GunData::FireMode::FullAuto:
            case GunData::FireMode::ShotgunAuto: triggered = InputManager::GetButton(m_FireButton); break;
            case GunData::FireMode::Single:
            case GunData::FireMode::Burst:
            case GunData::FireMode::ShotgunSingle: triggered = InputManager::GetButtonDown(m_FireButton); break;
            case GunData::FireMode::None: break;
        }
        if (triggered) {
            // On an empty gun with rounds in reserve the trigger starts a reload. With no reserve
            // left it still goes to PullTheTrigger, which makes the empty click.
            if (CurrentRounds != 0 || Magazines <= 0)
                PullTheTrigger();
            else
                Reload();
        }
    }

    // A press of Fire breaks off a round-by-round reload once a round beyond the chambered one is
    // in: with a chamber that takes at least 2 rounds, without one 1 is enough.
    if (data.ReloadType() == GunData::ReloadMode::BulletByBullet && m_IsReloading && Elapsed(m_NextReloadTime) &&
        CurrentRounds > (data.HasChamber() ? 1 : 0) && InputManager::GetButtonDown(m_FireButton)) {
        // Cleared so that the loop in ReloadBulletByBullet ends without starting a second
        // StopReload.
        m_IsReloading = false;
        StartCoroutine(StopReload());
    }

    // Reloading, running, a melee blow or an interaction drops the aim at once. In toggle style
    // the player has to press again afterwards; in hold style a button still held takes the aim up
    // again.
    if (m_IsReloading) {
        m_Aiming = false;
    } else if (!(Elapsed(m_NextReloadTime) && !running && !m_Attacking && Elapsed(m_NextInteractTime))) {
        m_Aiming = false;
    } else if (AimStyle() == Managers::ActionMode::Hold) {
        m_Aiming = InputManager::GetButton(m_AimButton);
    } else if (InputManager::GetButtonDown(m_AimButton)) {
        if (!m_Aiming)
            m_Aiming = true;
        else if (IsAiming())
            m_Aiming = false;  // a press while still blending in is ignored
    }

    // The shot above may have emptied the gun or started a reload in this same frame, so the
    // conditions are tested afresh here.
    if (!m_IsReloading && Elapsed(m_NextReloadTime) && CurrentRounds < Capacity() && Magazines >= 1 && !m_Attacking &&
        Elapsed(m_NextSwitchModeTime) && Elapsed(m_NextInteractTime) && Elapsed(m_NextFireTime) &&
        InputManager::GetButtonDown(m_ReloadButton))
        Reload();

    // A blow cannot start while aiming, and only for a gun whose animator has melee switched on.
    if (!m_Attacking && !m_IsReloading && Elapsed(m_NextReloadTime) && !running && !IsAiming() &&
        Elapsed(m_NextFireTime) && m_GunAnimator.m_Melee && Elapsed(m_NextSwitchModeTime) &&
        Elapsed(m_NextInteractTime) && InputManager::GetButtonDown(m_Melee))
        StartCoroutine(MeleeAttack());

    if (HasSecondaryMode() && !m_Attacking && !m_IsReloading && Elapsed(m_NextReloadTime) && !running &&
        Elapsed(m_NextSwitchModeTime) && Elapsed(m_NextInteractTime) && InputManager::GetButtonDown(m_FireMode)) {
        m_NextSwitchModeTime = Time::time() + m_GunAnimator.SwitchModeAnimationLength();
        m_GunAnimator.SwitchMode();
        // Mode and interval have to change together, because PullTheTrigger spaces the shots of
        // either mode by m_FireInterval.
        if (FireMode == data.PrimaryFireMode()) {
            FireMode = data.SecondaryFireMode();
            m_FireInterval = data.SecondaryRateOfFire();
        } else {
            FireMode = data.PrimaryFireMode();
            m_FireInterval = data.PrimaryRateOfFire();
        }
    }
}

// ---- Firing ---------------------------------------------------------------------------------------------------

void Gun::PullTheTrigger() {
    const float now = Time::time();
    if (CurrentRounds <= 0 || Magazines < 0) {
        // Spaces the clicks; with an automatic mode and the button held, the sound would otherwise
        // start again every frame.
        m_NextFireTime = now + k_EmptyClickInterval;
        m_GunAnimator.OutOfAmmo();
        return;
    }
    switch (FireMode) {
        case GunData::FireMode::FullAuto:
        case GunData::FireMode::Single:
            m_NextFireTime = now + m_FireInterval;
            --CurrentRounds;
            FireOneBullet();
            RoundFeedback();
            break;
        case GunData::FireMode::ShotgunSingle:
        case GunData::FireMode::ShotgunAuto:
            m_NextFireTime = now + m_FireInterval;
            --CurrentRounds;
            // One round is spent however many pellets it holds; each pellet gets its own spread
            // and ray, while recoil and sound are played once.
            for (int i = 0; i < m_GunData->BulletsPerShoot(); ++i) FireOneBullet();
            RoundFeedback();
            break;
        case GunData::FireMode::Burst:
            // Blocks the trigger for one interval more than the burst has rounds: 3 rounds at 0.1
            // s are fired at about 0, 0.1 and 0.2 s, and the next pull is accepted after 0.4 s.
            m_NextFireTime = now + m_FireInterval * static_cast<float>(m_GunData->BulletsPerBurst() + 1);
            StartCoroutine(Burst());
            break;
        case GunData::FireMode::None: break;
    }
}

void Gun::FireOneBullet() {
    // Stored in the camera's local space; Shot turns it into a world direction.
    m_NextShootDirection = GetBulletSpread();
    Shot();
}

void Gun::RoundFeedback() {
    m_IsShooting = k_ShootingRecency;
    // The callers take the round off first, so a count of 0 tells the animator that this was the
    // last one.
    m_GunAnimator.Shot(CurrentRounds == 0);
    m_GunEffects.Play();
    StartCoroutine(m_MotionAnimation.RecoilAnimation(false));
    if (m_CameraAnimationsController)
        m_CameraAnimationsController->ApplyRecoil(
            m_MotionAnimation.CameraRecoil(), m_MotionAnimation.MinCameraRecoilRotation(),
            m_MotionAnimation.MaxCameraRecoilRotation(), m_MotionAnimation.CameraRecoilDuration(),
            m_MotionAnimation.CameraReturnDuration());
}

Routine Gun::Burst() {
    // The burst stops early when the gun runs dry: with 2 rounds left, a burst of 3 fires 2.
    for (int i = 0; i < m_GunData->BulletsPerBurst() && CurrentRounds != 0; ++i) {
        --CurrentRounds;
        FireOneBullet();
        RoundFeedback();
        co_await engine::WaitForSeconds(m_FireInterval);
    }
}

Vector3 Gun::GetBulletSpread() const {
    // Full accuracy shoots straight ahead and draws no random numbers.
    if (Mathf::Abs(m_Accuracy - 1.0f) < Mathf::Epsilon) return Vector3::forward();
    // Accuracy 0.6 with a maximum spread of 2 gives 0.4 * 2 / 10 = 0.08, so a bullet strays up to
    // 0.08 sideways and up or down for each unit forward. The two draws are independent, so the
    // hits fill a square, not a circle.
    const float s = (1.0f - m_Accuracy) * m_GunData->MaximumSpread() / 10.0f;
    const float r1 = engine::Random::Range(-1.0f, 1.0f);
    const float r2 = engine::Random::Range(-1.0f, 1.0f);
    return {r1 * s, r2 * s, 1.0f};
}

void Gun::Shot() {
    const GunData& data = *m_GunData;
    const engine::Transform& camera = *m_CameraTransformReference;
    const Vector3 direction = camera.TransformDirection(m_NextShootDirection);
    const Vector3 origin = camera.position();
    // The spread makes the direction slightly longer than 1. The ray uses the normalised copy; the
    // push and the tracer take the direction as it is.
    const Vector3 rayDirection = NormalisedOrZero(direction);
    // The duration used when nothing is struck; a hit replaces it with the flight time to the
    // point struck.
    float tracerDuration = m_GunEffects.TracerDuration();
    engine::Transform& root = transform().root();

    RaycastHit hit;
    if (engine::Physics::Raycast(origin, rayDirection, hit, data.Range(), data.AffectedLayers(), k_HitTriggers)) {
        engine::Collider* collider = hit.collider.get();
        SurfaceIdentifier* surface = ColliderExtension::GetSurface(collider);
        float damage = data.Damage();
        // Only the constant mode ignores distance. The scaled damage is also what goes on to
        // Penetrate.
        if (data.DamageType() != GunData::DamageMode::Constant) damage *= data.DamageFactorAt(hit.distance);
        // Without a surface there is no mark and no penetration, but the push and the damage below
        // still happen.
        if (surface) {
            MarkAt(surface, hit);
            if (data.PenetrateObjects() && surface->CanPenetrate(hit.triangleIndex))
                Penetrate(hit, direction, surface, data.Range() - hit.distance, damage);
        }
        // The penetration may have destroyed what was struck; look again.
        collider = hit.collider.get();
        Push(collider, direction * data.Force());
        // Anything under the same root as the gun is left unhurt, so the shooter cannot hit his
        // own body parts.
        if (collider && &collider->transform().root() != &root)
            if (auto* killable = collider->gameObject().GetComponent<Interfaces::IKillable>())
                killable->Kill(damage, root.position(), hit.point, data.PenetrationPower());
        // 50 units at a speed of 100 give a tracer of 0.5 s. A speed of 0 gives no duration, and
        // so no tracer.
        tracerDuration = m_GunEffects.TracerSpeed() > 0 ? hit.distance / m_GunEffects.TracerSpeed() : 0.0f;
    }
    // A hit very close by would show a tracer too brief to be seen, so none is made.
    if (tracerDuration > k_MinTracerDuration) m_GunEffects.CreateTracer(&transform(), direction, tracerDuration);
}

void Gun::Penetrate(const RaycastHit& lastHitInfo, Vector3 direction, SurfaceIdentifier* surf, float range,
                    float damage) {
    const GunData& data = *m_GunData;
    const Vector3 entry = lastHitInfo.point;
    const Vector3 n = NormalisedOrZero(direction);
    const engine::Collider* penetrated = lastHitInfo.collider.get();
    const int layers = data.AffectedLayers();
    const float power = data.PenetrationPower();

    RaycastHit next;
    // Starts a little beyond the entry point so as not to strike the entry face again, and looks
    // for the next object within the range the bullet has left.
    if (!engine::Physics::Raycast(entry + direction * 0.1f, n, next, range, layers, k_HitTriggers)) {
        // Nothing behind within range: only the exit mark on the far side.
        RaycastHit exit;
        // Casts back toward the entry from a point as far beyond it as the penetration power, here
        // used as a distance. The exit is marked only if the ray meets the same collider, so an
        // object reaching past that point gets no exit mark.
        if (engine::Physics::Raycast(entry + direction * power, -n, exit, power, layers, k_HitTriggers) &&
            exit.collider.get() == penetrated && penetrated)
            MarkAt(surf, exit);
        return;
    }
    SurfaceIdentifier* nextSurface = ColliderExtension::GetSurface(next.collider.get());
    RaycastHit exit;
    // Looks back from the object behind to find where the bullet left the first one.
    if (!engine::Physics::Raycast(next.point, -n, exit, range, layers, k_HitTriggers)) return;

    // Distance is weighted by the density of the triangle struck: 0.2 units at a density of 2
    // count as 0.4. A power of 0.5 gets through with 0.1 to spare; a power of exactly 0.4 does
    // not.
    const float thickness = Vector3::Distance(entry, exit.point) * surf->Density(lastHitInfo.triangleIndex);
    if (!(power > thickness)) return;  // the bullet stays in the object

    MarkAt(nextSurface, next);
    // The ray back may meet some other collider standing between the two objects; the first
    // surface must not be marked there.
    if (exit.collider.get() == penetrated && penetrated) MarkAt(surf, exit);
    Push(next.collider.get(), direction * data.Force());
    engine::Collider* behind = next.collider.get();
    engine::Transform& root = transform().root();
    if (behind && &behind->transform().root() != &root)
        if (auto* target = behind->gameObject().GetComponent<Interfaces::IProjectileDamageable>())
            target->ProjectileDamage(damage * thickness / power, root.position(), exit.point, power - thickness);
}

// ---- Melee ----------------------------------------------------------------------------------------------------

Routine Gun::MeleeAttack() {
    // Set for the whole blow; until it is cleared at the end, firing, aiming, reloading, switching
    // and vaulting are refused.
    m_Attacking = true;
    m_GunAnimator.Melee();
    const float delay = m_GunAnimator.MeleeDelay();
    co_await engine::WaitForSeconds(delay);

    // Tested again because the references may have gone during the wait. The ray is cast only now,
    // so the blow lands where the camera looks at the moment of impact, not where it looked at the
    // press.
    if (m_GunData && m_CameraTransformReference) {
        const GunData& data = *m_GunData;
        const engine::Transform& camera = *m_CameraTransformReference;
        const Vector3 forward = camera.forward().normalized();
        // The reach is worked out from the controller's radius, or from 0 when there is no
        // controller.
        const float reach = data.MeleeReach(m_FPController ? m_FPController->Radius() : 0.0f);
        RaycastHit hit;
        if (engine::Physics::Raycast(camera.position(), forward, hit, reach, data.AffectedLayers(), k_HitTriggers)) {
            m_GunAnimator.Hit(hit.point);
            engine::Collider* collider = hit.collider.get();
            Push(collider, forward * data.MeleeForce());
            engine::Transform& root = transform().root();
            if (collider && &collider->transform().root() != &root)
                if (auto* target = collider->gameObject().GetComponent<Interfaces::IProjectileDamageable>())
                    target->ProjectileDamage(data.MeleeDamage(), root.position(), hit.point, 0.0f);
        }
    }
    // Waits out the rest of the animation: a length of 0.9 s with a delay of 0.3 s leaves 0.6 s.
    co_await engine::WaitForSeconds(m_GunAnimator.MeleeAnimationLength() - delay);
    m_Attacking = false;
}

// ---- Reloading ------------------------------------------------------------------------------------------------

void Gun::Reload() {
    if (ReloadType() == GunData::ReloadMode::BulletByBullet) {
        StartCoroutine(ReloadBulletByBullet());
        return;
    }
    StartCoroutine(ReloadMagazines());
    // The dropped magazine runs on its own timer beside the reload, with a separate switch and
    // delay for an empty gun and for one that still holds rounds.
    if (CurrentRounds == 0) {
        if (m_GunEffects.FullReloadDrop()) Invoke(&Gun::DropMagazineTemplate, m_GunEffects.FullDropDelay());
    } else if (m_GunEffects.TacticalReloadDrop()) {
        Invoke(&Gun::DropMagazineTemplate, m_GunEffects.TacticalDropDelay());
    }
}

Routine Gun::ReloadMagazines() {
    m_IsReloading = true;
    m_GunAnimator.Reload(CurrentRounds > 0);
    // The length has to match the animation chosen just above: the shorter-named reload for a gun
    // with rounds left, the full reload for an empty one.
    co_await engine::WaitForSeconds(CurrentRounds != 0 ? m_ReloadDuration : m_CompleteReloadDuration);
    if (m_GunActive && m_IsReloading) {
        const int total = CurrentRounds + Magazines;
        // A round left in the chamber comes on top of the new magazine. With magazines of 30, 5
        // rounds loaded and 60 in reserve, the total is 65, the load 31, and 34 stay in reserve.
        // An empty gun gets 30. If the total is only 12, all 12 are loaded and the reserve is 0.
        const int load = RoundsPerMagazine + (CurrentRounds > 0 && HasChamber() ? 1 : 0);
        CurrentRounds = std::min(load, total);
        Magazines = load < total ? total - load : 0;
    }
    m_IsReloading = false;
}

Routine Gun::ReloadBulletByBullet() {
    m_IsReloading = true;
    const bool roundsRemained = CurrentRounds > 0;
    m_GunAnimator.StartReload(roundsRemained);
    if (roundsRemained) {
        co_await engine::WaitForSeconds(m_StartReloadDuration);
    } else {
        co_await engine::WaitForSeconds(m_InsertInChamberDuration);
        // The first round goes straight into the chamber.
        ++CurrentRounds;
        --Magazines;
        co_await engine::WaitForSeconds(m_InsertInChamberDuration);
    }
    for (;;) {
        if (!m_GunActive) co_return;
        // Ends when the gun is full, the reserve is used up or the reload was broken off. In the
        // last case HandleInput has already started StopReload, so it is started here only while
        // the flag is still set.
        if (CurrentRounds >= Capacity() || Magazines <= 0 || !m_IsReloading) {
            if (m_IsReloading) StartCoroutine(StopReload());
            co_return;
        }
        m_GunAnimator.Insert();
        co_await engine::WaitForSeconds(m_InsertDuration);
        // Tested halfway through the insert: if the gun was put away or the reload broken off in
        // the first half, the round stays in the reserve.
        if (m_GunActive && m_IsReloading) {
            ++CurrentRounds;
            --Magazines;
        }
        co_await engine::WaitForSeconds(m_InsertDuration);
    }
}

Routine Gun::StopReload() {
    m_GunAnimator.StopReload();
    m_IsReloading = false;
    // With m_IsReloading already cleared, this stamp is what holds off firing, aiming and melee
    // until the closing animation is over.
    m_NextReloadTime = Time::time() + m_GunAnimator.StopReloadAnimationLength();
    co_await engine::WaitForSeconds(m_StopReloadDuration);
}

void Gun::DropMagazineTemplate() {
    m_GunEffects.DropMagazine(m_FPController ? m_FPController->m_Capsule.get() : nullptr);
}

// ---- Ammunition -----------------------------------------------------------------------------------------------

bool Gun::CanRefill() const {
    // The reserve limit is in rounds, not magazines: a capacity of 30 and at most 4 magazines
    // allow 120. Without gun data the limit is 0, and only the loaded rounds count.
    const int maxMagazines = m_GunData ? m_GunData->MaxMagazines() : 0;
    return CurrentRounds < Capacity() || Magazines < Capacity() * maxMagazines;
}

void Gun::SetAmmo(int currentRounds, int magazines) {
    const int maxMagazines = m_GunData ? m_GunData->MaxMagazines() : 0;
    // The inner max keeps the upper bound from dropping below 0, since std::clamp needs ordered
    // bounds. With a capacity of 30 and 4 magazines, SetAmmo(50, 500) gives 30 and 120, and
    // negative amounts become 0.
    CurrentRounds = std::clamp(currentRounds, 0, std::max(0, Capacity()));
    Magazines = std::clamp(magazines, 0, std::max(0, maxMagazines * Capacity()));
}

void Gun::Refill() {
    // A refill may come before Start has set the magazine size; it is taken from the gun data here
    // so that the amounts are not worked out from 0.
    if (RoundsPerMagazine == 0 && m_GunData) RoundsPerMagazine = m_GunData->RoundsPerMagazine();
    SetAmmo(Capacity(), (m_GunData ? m_GunData->MaxMagazines() : 0) * Capacity());
}

// ---- Switch, items, vault, interaction ------------------------------------------------------------------------

bool Gun::CanSwitch() const {
    // Reloading does not stand in the way: the gun may be switched in the middle of a reload, and
    // Deselect then cancels it.
    return m_FPController && m_GunActive && Elapsed(m_NextSwitchModeTime) && Elapsed(m_NextInteractTime) &&
           Elapsed(m_NextFireTime) && !m_Attacking;
}

bool Gun::CanVault() const {
    // Stricter than CanSwitch, for it also refuses while aiming or reloading. Update passes the
    // result to the controller each frame.
    return m_FPController && m_GunActive && !IsAiming() && !m_IsReloading && Elapsed(m_NextReloadTime) &&
           Elapsed(m_NextFireTime) && Elapsed(m_NextSwitchModeTime) && Elapsed(m_NextInteractTime) && !m_Attacking;
}

bool Gun::CanUseItems() const { return CanVault() && !Running(); }

void Gun::Interact() {
    // Busy for the longer of the two: an animation of 0.8 s with a delay of 1.2 s blocks the other
    // actions for 1.2 s.
    m_NextInteractTime = Time::time() + Mathf::Max(m_GunAnimator.InteractAnimationLength(), InteractDelay());
    m_GunAnimator.Interact();
}

void Gun::WeaponJump() {
    // The gun stays subscribed while it is put away, so each movement handler checks for itself
    // that the gun is in hand.
    if (m_GunActive) StartCoroutine(m_MotionAnimation.m_JumpAnimation.Play());
}

void Gun::WeaponLanding(float /*fallDamage*/) {
    if (m_GunActive) StartCoroutine(m_MotionAnimation.m_LandingAnimation.Play());
}

void Gun::Vault() {
    if (m_GunActive) m_GunAnimator.Vault();
}

void Gun::GettingUp() {
    // Getting up borrows the vault animation, but only when the gun is free; a vault itself plays
    // it without asking CanVault.
    if (m_GunActive && CanVault()) m_GunAnimator.Vault();
}

void Gun::UpdateAiming(Vector3 aimingPosition, Vector3 aimingRotation, bool zoomAnimation, float aimFOV) {
    m_GunAnimator.UpdateAiming(aimingPosition, aimingRotation, zoomAnimation, aimFOV);
}

void Gun::UpdateFireSound(const std::vector<engine::Ref<engine::AudioClip>>& fireSoundList) {
    m_GunAnimator.UpdateFireSound(fireSoundList);
}

void Gun::UpdateMuzzleFlash(engine::ParticleSystem* muzzleParticle) {
    m_GunEffects.UpdateMuzzleBlastParticle(muzzleParticle);
}

void Gun::UpdateRecoil(Vector3 minCameraRecoilRotation, Vector3 maxCameraRecoilRotation) {
    // RoundFeedback reads these limits for every round, so a change takes effect with the next
    // shot.
    m_MotionAnimation.SetMinCameraRecoilRotation(minCameraRecoilRotation);
    m_MotionAnimation.SetMaxCameraRecoilRotation(maxCameraRecoilRotation);
}

// Changes only the size; the rounds already loaded and in reserve are not recounted here.
void Gun::UpdateRoundsPerMagazine(int roundsPerMagazine) { RoundsPerMagazine = roundsPerMagazine; }

}  // namespace Tarrow::Core::Weapons

// Makes the fields and operations reachable by name. The first three fields are the ones Awake
// insists on. The operations listed take no arguments, and WeaponLanding, which takes one, is not
// among them.
TARROW_REFLECT(Tarrow::Core::Weapons::Gun, engine::Behaviour, [](auto& c) {
    using Tarrow::Core::Weapons::Gun;
    TARROW_FIELD(m_GunData);
    TARROW_FIELD(m_CameraTransformReference);
    TARROW_FIELD(m_FPController);
    TARROW_FIELD(m_CameraAnimationsController);
    TARROW_FIELD(m_WeaponSwing);
    TARROW_FIELD(m_MotionAnimation);
    TARROW_FIELD(m_GunAnimator);
    TARROW_FIELD(m_GunEffects);
    c.op("Select", &Gun::Select);
    c.op("Deselect", &Gun::Deselect);
    c.op("Reload", &Gun::Reload);
    c.op("Refill", &Gun::Refill);
    c.op("Interact", &Gun::Interact);
    c.op("Vault", &Gun::Vault);
    c.op("GettingUp", &Gun::GettingUp);
    c.op("DropMagazineTemplate", &Gun::DropMagazineTemplate);
    c.op("WeaponJump", &Gun::WeaponJump);
});
