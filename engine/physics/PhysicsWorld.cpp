/*
 * Keeps the physics scene in step with the engine's transforms and components, and turns the
 * scene's contact reports into calls on behaviours. Colliders and rigidbodies register through
 * Enable; a fixed step then pushes their changes into the scene, advances it, writes body poses
 * back to the transforms and delivers the contacts. Queries use a lighter sync that skips most
 * settings. Change versions stored on each component tell what still has to be sent, so whatever
 * writes a pose must also record the version. Bodies with an unusable position or scale wait in
 * m_LeftOut, their colliders switched off, until their transform is usable again. The lists hold
 * raw pointers, so a component must be removed before it is destroyed.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/World.h"

namespace engine {

namespace {

physics::Pose PoseOf(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }

// Meshes and height fields are compared by pointer, so changed geometry must arrive as a new
// object to be noticed. The numbers are compared exactly, so that even a tiny edit rebuilds the
// shape.
bool SameShape(const physics::ShapeDesc& a, const physics::ShapeDesc& b) {
    auto same = [](Vector3 x, Vector3 y) { return x.x == y.x && x.y == y.y && x.z == y.z; };
    return a.kind == b.kind && same(a.center, b.center) && same(a.size, b.size) && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.mesh == b.mesh && a.convex == b.convex &&
           a.heightField == b.heightField;
}

// Returns Refs in a list of its own, so a handler may add or destroy components while the caller
// goes through it.
std::vector<Ref<Behaviour>> BehavioursOf(GameObject& object) {
    std::vector<Ref<Behaviour>> found;
    for (const auto& component : object.components())
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) found.emplace_back(behaviour);
    return found;
}

// "Level/Crate": the names from the top of the object's tree down to it.
std::string PathOf(const GameObject& object) {
    std::string path = object.name;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

std::string Triple(Vector3 v) { return fmt::format("({:.7g}, {:.7g}, {:.7g})", v.x, v.y, v.z); }

// Logs and swallows whatever a handler throws, so the remaining receivers and events still get
// their calls.
template <class Call>
void CallSafely(Behaviour& receiver, const char* what, Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        Log::Error("{} on '{}' threw: {}", what, receiver.gameObject().name, error.what());
    } catch (...) {
        Log::Error("{} on '{}' threw an unknown exception", what, receiver.gameObject().name);
    }
}

}  // namespace

namespace {
// The last world asked for its physics, and the answer: spares queries a subsystem lookup.
World* g_cachedWorld = nullptr;
PhysicsWorld* g_cachedPhysics = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld() = default;
PhysicsWorld::~PhysicsWorld() {
    // Otherwise Current() would go on handing out this destroyed object.
    if (g_cachedPhysics == this) {
        g_cachedPhysics = nullptr;
        g_cachedWorld = nullptr;
    }
    // Components that outlive the subsystem must not reach back into it.
    for (Collider* c : m_Colliders) {
        c->m_World = nullptr;
        c->m_Id = {};
        c->m_Body = nullptr;
    }
    for (Rigidbody* b : m_Bodies) {
        b->m_World = nullptr;
        b->m_Id = {};
    }
    // A left-out body's id was already cleared when it was left out.
    for (Rigidbody* b : m_LeftOut) b->m_World = nullptr;
}

// Repeats the subsystem lookup only when the current world differs from the cached one or the
// destructor has dropped the cache.
PhysicsWorld& PhysicsWorld::Current() {
    World& world = World::Current();
    if (&world != g_cachedWorld || !g_cachedPhysics) {
        g_cachedPhysics = &world.GetSubsystem<PhysicsWorld>();
        g_cachedWorld = &world;
    }
    return *g_cachedPhysics;
}

bool PhysicsWorld::WithinWorld(Vector3 p) {
    // In doubles: the squares of positions near the float limit would overflow.
    const double distance = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    // NaN and infinite positions fail the finite test; a distance of exactly kMaxBodyDistance
    // still counts as inside.
    return std::isfinite(distance) && distance <= kMaxBodyDistance;
}

// Returns an empty string when the body can be simulated, otherwise a phrase that fits after the
// object's name in the log. Callers use the empty result as the test.
std::string PhysicsWorld::WhyNotSimulated(const Transform& t) {
    const Vector3 p = t.position();
    if (!WithinWorld(p))
        return fmt::format("its position {} is not within {:g} units of the origin", Triple(p), kMaxBodyDistance);
    const Vector3 scale = t.lossyScale();
    if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
        return "its scale " + Triple(scale) + " is not finite";
    // The axis closest to zero decides, whatever its sign: (1, -2, 0) is refused, while a
    // mirroring (1, -2, 1) is judged by its 1.
    if (std::min({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) < kSmallestBodyScale)
        return "its scale " + Triple(scale) + " is zero on an axis";
    return {};
}

// The scene hands back the component pointer given to it at creation; Deliver copes with a null
// result.
Collider* PhysicsWorld::ColliderOf(physics::ColliderId id) const { return static_cast<Collider*>(m_Scene.GetUser(id)); }
Rigidbody* PhysicsWorld::BodyOf(physics::BodyId id) const { return static_cast<Rigidbody*>(m_Scene.GetUser(id)); }

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Enable(Collider& c) {
    // The scene collider is made on the first enable only. Later ones reuse it and must catch up
    // here on shape and pose, since the syncs skip disabled colliders.
    if (!c.m_Id.valid()) {
        c.m_Applied = c.Describe();
        c.m_Id = m_Scene.CreateCollider(c.m_Applied, PoseOf(c.transform()), &c);
        m_Colliders.push_back(&c);
    } else {
        physics::ShapeDesc now = c.Describe();
        if (!SameShape(now, c.m_Applied)) {
            c.m_Applied = now;
            m_Scene.SetShape(c.m_Id, now);
        }
        m_Scene.SetColliderPose(c.m_Id, PoseOf(c.transform()));
        m_Scene.SetEnabled(c.m_Id, true);
    }
    // Each value sent is remembered, so that the next sync does not send it again.
    c.m_PoseVersion = c.transform().changeVersion();
    c.m_AppliedTrigger = c.isTrigger;
    m_Scene.SetTrigger(c.m_Id, c.isTrigger);
    c.m_AppliedLayer = c.gameObject().layer();
    m_Scene.SetLayer(c.m_Id, c.m_AppliedLayer);
    c.m_Parent = c.transform().parent();
    c.m_Enabled = true;
    // Fields are often set right after a collider is enabled. The list makes the next query sync
    // compare all of this collider's settings, which it does not do for older ones.
    if (std::find(m_Fresh.begin(), m_Fresh.end(), &c) == m_Fresh.end()) m_Fresh.push_back(&c);
    // Comes after m_Enabled is set, because Reattach works out the scene's enabled state from it
    // and switches the collider off again if its body is left out.
    Reattach(c);
}

// The scene collider, its id and its body stay, ready for the next Enable.
void PhysicsWorld::Disable(Collider& c) {
    c.m_Enabled = false;
    if (c.m_Id.valid()) m_Scene.SetEnabled(c.m_Id, false);
}

// Forgets the collider entirely, so a later Enable creates a new one. Does nothing if it was never
// registered or is already removed.
void PhysicsWorld::Remove(Collider& c) {
    if (!c.m_Id.valid()) return;
    m_Scene.DestroyCollider(c.m_Id);
    c.m_Id = {};
    c.m_Body = nullptr;
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), &c), m_Colliders.end());
    m_Fresh.erase(std::remove(m_Fresh.begin(), m_Fresh.end(), &c), m_Fresh.end());
}

void PhysicsWorld::Enable(Rigidbody& b) {
    if (b.m_Id.valid()) return;
    // One body per object: a second one is refused and does not join m_LeftOut, so AdmitOrLeaveOut
    // will not try it again.
    for (Rigidbody* other : b.gameObject().GetComponents<Rigidbody>())
        if (other != &b && other->m_Id.valid()) {
            Log::Error("Rigidbody on '{}': the object already has a body; this one is left out", b.gameObject().name);
            return;
        }
    if (std::string why = WhyNotSimulated(b.transform()); !why.empty()) {
        LeaveOut(b, why);
        return;
    }
    b.m_Applied = b.Settings();
    const Transform& t = b.transform();
    // The body gets scale 1; each collider brings its own scale with its pose.
    b.m_Id = m_Scene.CreateBody({t.position(), t.rotation(), {1, 1, 1}}, b.m_Applied, &b);
    b.m_PoseVersion = t.changeVersion();
    m_Bodies.push_back(&b);
    // Colliders registered earlier may be static or belong to a body further up; this body may now
    // be their nearest.
    for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>(true))
        if (c->m_Id.valid() && c->m_World == this) Reattach(*c);
}

void PhysicsWorld::Remove(Rigidbody& b) {
    // A left-out body has nothing in the scene to destroy. It must leave the list before the
    // Reattach calls, or FindBody would still report its colliders as held out.
    if (auto it = std::find(m_LeftOut.begin(), m_LeftOut.end(), &b); it != m_LeftOut.end()) {
        // Its colliders were held out with it; they go back to being static or join a body above.
        m_LeftOut.erase(it);
        for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>(true))
            if (c->m_Id.valid() && c->m_World == this) Reattach(*c);
        return;
    }
    if (!b.m_Id.valid()) return;
    m_Scene.DestroyBody(b.m_Id);
    // Cleared before the Reattach calls below, so that FindBody passes this body over.
    b.m_Id = {};
    m_Bodies.erase(std::remove(m_Bodies.begin(), m_Bodies.end(), &b), m_Bodies.end());
    // Searches by m_Body instead of by children, which also finds colliders that were moved out of
    // the object's tree since the last sync.
    for (Collider* c : m_Colliders)
        if (c->m_Body == &b) {
            // The scene has already made the collider static, so null is its true state, and
            // Reattach only has to act if there is another body above.
            c->m_Body = nullptr;
            Reattach(*c);
        }
}

// The nearest usable body wins, starting at the collider's own object. A left-out body ends the
// search, so its colliders do not join a body higher up. heldOut is only ever set to true, so the
// caller must start it at false.
Rigidbody* PhysicsWorld::FindBody(const Collider& c, bool* heldOut) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        Rigidbody* body = t->gameObject().GetComponent<Rigidbody>();
        if (!body || body->m_World != this) continue;
        if (body->m_Id.valid()) return body;
        if (IsLeftOut(*body)) {
            if (heldOut) *heldOut = true;
            return nullptr;
        }
    }
    return nullptr;
}

bool PhysicsWorld::IsLeftOut(const Rigidbody& b) const {
    return std::find(m_LeftOut.begin(), m_LeftOut.end(), &b) != m_LeftOut.end();
}

// Needs a collider with a valid id. Sets the enabled state every time, but touches the attachment
// only if the body differs from the recorded one.
void PhysicsWorld::Reattach(Collider& c) {
    bool heldOut = false;
    Rigidbody* body = FindBody(c, &heldOut);
    // A collider of a body left out of the simulation is out with it.
    m_Scene.SetEnabled(c.m_Id, c.m_Enabled && !heldOut);
    if (body == c.m_Body) return;
    c.m_Body = body;
    m_Scene.AttachToBody(c.m_Id, body ? body->m_Id : physics::BodyId{});
}

void PhysicsWorld::LeaveOut(Rigidbody& b, const std::string& why) {
    Log::Error("Rigidbody on '{}': {}; the body is left out of the simulation until its transform is usable",
               PathOf(b.gameObject()), why);
    // Enable also comes here for bodies that were never created, which have no id to give up.
    if (b.m_Id.valid()) {
        m_Scene.DestroyBody(b.m_Id);
        b.m_Id = {};
        m_Bodies.erase(std::remove(m_Bodies.begin(), m_Bodies.end(), &b), m_Bodies.end());
    }
    // Remembers the transform that was refused, so the body is only tested again once its
    // transform changes.
    b.m_PoseVersion = b.transform().changeVersion();
    // Listed before the Reattach calls, which find the body here and switch its colliders off.
    // They also reset m_Body to null, so a later Enable attaches them to the new body.
    if (!IsLeftOut(b)) m_LeftOut.push_back(&b);
    for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>(true))
        if (c->m_Id.valid() && c->m_World == this) Reattach(*c);
}

void PhysicsWorld::AdmitOrLeaveOut() {
    // Collected first, because LeaveOut erases from m_Bodies, which this loop is going through.
    std::vector<std::pair<Rigidbody*, std::string>> leaving;
    for (Rigidbody* b : m_Bodies)
        if (b->transform().changeVersion() != b->m_PoseVersion)
            if (std::string why = WhyNotSimulated(b->transform()); !why.empty())
                leaving.emplace_back(b, std::move(why));
    for (auto& [b, why] : leaving) LeaveOut(*b, why);
    for (size_t i = 0; i < m_LeftOut.size();) {
        Rigidbody& b = *m_LeftOut[i];
        const unsigned long long version = b.transform().changeVersion();
        if (version == b.m_PoseVersion || !WhyNotSimulated(b.transform()).empty()) {
            b.m_PoseVersion = version;  // said once, when it was left out
            ++i;
            continue;
        }
        // The index stays where it is, as the next entry slides into this place.
        m_LeftOut.erase(m_LeftOut.begin() + static_cast<std::ptrdiff_t>(i));
        Enable(b);
    }
}

// ---------------------------------------------------------------------------------------------
// Keeping the scene in step

void PhysicsWorld::SyncBody(Rigidbody& b) {
    b.Sync();
    const Transform& t = b.transform();
    const unsigned long long version = t.changeVersion();
    // Without a change of the transform the scene's own pose stands, so a simulated body is not
    // pushed back.
    if (version == b.m_PoseVersion) return;
    b.m_PoseVersion = version;
    // A kinematic body travels to its new pose during the step and pushes what is in the way; a
    // dynamic one is teleported at once.
    if (b.isKinematic)
        m_Scene.MoveBody(b.m_Id, t.position(), t.rotation());
    else
        m_Scene.SetBodyPose(b.m_Id, t.position(), t.rotation());
}

// Compares each setting with the copy last sent, so edits to the component's fields need no
// notification and unchanged settings cost no scene call.
void PhysicsWorld::SyncCollider(Collider& c) {
    physics::ShapeDesc now = c.Describe();
    if (!SameShape(now, c.m_Applied)) {
        c.m_Applied = std::move(now);
        m_Scene.SetShape(c.m_Id, c.m_Applied);
    }
    if (c.isTrigger != c.m_AppliedTrigger) {
        c.m_AppliedTrigger = c.isTrigger;
        m_Scene.SetTrigger(c.m_Id, c.isTrigger);
    }
    if (c.gameObject().layer() != c.m_AppliedLayer) {
        c.m_AppliedLayer = c.gameObject().layer();
        m_Scene.SetLayer(c.m_Id, c.m_AppliedLayer);
    }
    SyncPose(c);
}

void PhysicsWorld::SyncPose(Collider& c) {
    const Transform& t = c.transform();
    const unsigned long long version = t.changeVersion();
    if (version == c.m_PoseVersion) return;
    c.m_PoseVersion = version;
    // A different parent can mean a different nearest body, so the attachment is settled before
    // the pose is sent.
    if (t.parent() != c.m_Parent) {
        c.m_Parent = t.parent();
        Reattach(c);
    }
    // Bodies are posed first: a collider on its body's own object moved with it.
    if (c.m_Body && &c.m_Body->transform() == &t && c.m_Body->m_PoseVersion == version)
        m_Scene.SetColliderPoseWithItsBody(c.m_Id, PoseOf(t));
    else
        m_Scene.SetColliderPose(c.m_Id, PoseOf(t));
}

// A full sync compares every setting of all bodies and enabled colliders. A query sync does so
// only for fresh colliders and otherwise sends poses, so a new radius on an older collider reaches
// queries only after the next full sync.
void PhysicsWorld::Sync(bool full) {
    // One counter covers all transforms, so a query after which nothing moved skips the passes
    // over all bodies and colliders.
    const bool moved = Transform::anyChangeVersion() != m_SyncedChange;
    // Comes before any pose is sent, so that an unusable position never reaches the scene.
    if (moved) AdmitOrLeaveOut();
    if (full) {
        for (Rigidbody* b : m_Bodies) SyncBody(*b);
        for (Collider* c : m_Colliders)
            if (c->m_Enabled) SyncCollider(*c);
        m_Fresh.clear();
    } else {
        // Bodies first: a collider's place on its body is measured from where the body is.
        if (moved)
            for (Rigidbody* b : m_Bodies) SyncBody(*b);
        for (Collider* c : m_Fresh)
            if (c->m_Enabled) SyncCollider(*c);
        m_Fresh.clear();
        if (moved)
            for (Collider* c : m_Colliders)
                if (c->m_Enabled) SyncPose(*c);
    }
    m_SyncedChange = Transform::anyChangeVersion();
}

void PhysicsWorld::SyncTransforms() { Sync(true); }
void PhysicsWorld::SyncForQuery() { Sync(false); }

void PhysicsWorld::WriteBack() {
    // Ancestors first: writing a parent's pose moves its children's transforms, so a child body written
    // before its parent would be carried off its own pose.
    m_WriteOrder.clear();
    for (Rigidbody* b : m_Bodies) {
        // A sleeping body has not been moved by the step, so its transform needs no writing.
        if (m_Scene.IsSleeping(b->m_Id)) continue;
        // A kinematic body follows its transform, unless a script moved the body itself.
        if (b->isKinematic && !b->m_MovedByBody) continue;
        // Counts the ancestors: 0 for a root, 1 for its child. Sorting by this puts parents ahead
        // of children, and the stable sort keeps the order of m_Bodies among equals.
        int depth = 0;
        for (const Transform* t = b->transform().parent(); t; t = t->parent()) ++depth;
        m_WriteOrder.push_back({depth, b});
    }
    std::stable_sort(m_WriteOrder.begin(), m_WriteOrder.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Rigidbody*> carriedOff;
    for (const auto& [depth, b] : m_WriteOrder) {
        // The request counts once; from the next step on, a kinematic body follows its transform
        // again.
        b->m_MovedByBody = false;
        physics::Pose pose = m_Scene.GetBodyPose(b->m_Id);
        // Flung or moved out of the world: its transform keeps the last place it could be simulated at.
        if (!WithinWorld(pose.position)) {
            carriedOff.push_back(b);
            continue;
        }
        Transform& t = b->transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        // Exact compares: the engine's == would swallow slow turns.
        if (p.x != pose.position.x || p.y != pose.position.y || p.z != pose.position.z || q.x != pose.rotation.x ||
            q.y != pose.rotation.y || q.z != pose.rotation.z || q.w != pose.rotation.w)
            t.SetPositionAndRotation(pose.position, pose.rotation);
        // Recorded even if nothing was written, so the next SyncBody does not send the body its
        // own pose back. The collider versions stay old on purpose: their poses are sent at the
        // next sync.
        b->m_PoseVersion = t.changeVersion();
    }
    // The message reads the body's pose before LeaveOut destroys the body.
    for (Rigidbody* b : carriedOff)
        LeaveOut(*b, fmt::format("the simulation carried it to {}, not within {:g} units of the origin",
                                 Triple(m_Scene.GetBodyPose(b->m_Id).position), kMaxBodyDistance));
}

// The order matters: the step must see what scripts changed, and handlers must find transforms
// already at their new poses. Delivery comes last, when the scene accepts changes again.
void PhysicsWorld::FixedStep(float fixedDeltaTime) {
    SyncTransforms();
    m_Scene.Step(fixedDeltaTime);
    WriteBack();
    Deliver();
}

// ---------------------------------------------------------------------------------------------
// Reports

void PhysicsWorld::CollectReceivers(GameObject& object, const Component* skipA, const Component* skipB) {
    // Appends to m_Receivers without clearing it, so Deliver can gather from two objects. Either
    // skip pointer may be null.
    for (const auto& component : object.components()) {
        Component* c = component.get();
        // The physics components themselves have nothing to hear; skipping them saves a cast per contact.
        if (c == skipA || c == skipB || c == &object.transform()) continue;
        if (auto* behaviour = dynamic_cast<Behaviour*>(c)) m_Receivers.emplace_back(behaviour);
    }
}

void PhysicsWorld::Deliver() {
    // Handlers cannot step the scene, so its report lists stay put while we go. The colliders and behaviours
    // they name may not: each is checked again right before its call.
    const std::vector<physics::ContactEvent>& events = m_Scene.contactEvents();
    const std::vector<physics::ContactPointData>& points = m_Scene.contactPoints();
    for (size_t i = 0; i < events.size(); ++i) {
        const physics::ContactEvent e = events[i];
        Collider* first = ColliderOf(e.a);
        Collider* second = ColliderOf(e.b);
        // If either lookup gives null, the event reaches neither side, exits included.
        if (!first || !second) continue;
        Ref<Collider> a = first;
        Ref<Collider> b = second;
        // Each event is told twice, first from a's side and then from b's, with self and other
        // swapped.
        for (int side = 0; side < 2; ++side) {
            Ref<Collider>& self = side == 0 ? a : b;
            Ref<Collider>& other = side == 0 ? b : a;
            if (!self || !other) break;
            m_Receivers.clear();
            Rigidbody* body = self->m_Body;
            CollectReceivers(self->gameObject(), self.get(), body);
            // A body on a parent object also hears of its child colliders' contacts, after the
            // collider's own object. If both are on one object, it is gathered only once.
            if (body && &body->gameObject() != &self->gameObject()) CollectReceivers(body->gameObject(), body, nullptr);
            if (m_Receivers.empty()) continue;
            // One Collision object serves all events and is refilled each time, so a handler must
            // copy what it wants to keep.
            if (!m_Collision) m_Collision = std::make_unique<Collision>();
            Collision& collision = *m_Collision;
            collision.collider = nullptr;
            collision.gameObject = nullptr;
            collision.rigidbody = nullptr;
            collision.relativeVelocity = {};
            collision.contacts.clear();
            if (!e.trigger) {
                // The scene gives normals from b toward a and b's velocity relative to a. Flipping
                // both for b's side lets each receiver see the normal pointing at itself: (0, 1,
                // 0) for a is (0, -1, 0) for b.
                const float sign = side == 0 ? 1.0f : -1.0f;
                collision.collider = other.get();
                collision.gameObject = &other->gameObject();
                collision.rigidbody = other->m_Body;
                collision.relativeVelocity = e.relativeVelocity * sign;
                // The points of all events share one list: firstPoint 10 and pointCount 3 mean
                // entries 10 to 12.
                for (uint32_t k = 0; k < e.pointCount; ++k) {
                    const physics::ContactPointData& p = points[e.firstPoint + k];
                    collision.contacts.push_back({p.point, p.normal * sign, p.separation, self, other});
                }
            }
            for (const Ref<Behaviour>& receiver : m_Receivers) {
                // Tested before every call, since the previous handler may have destroyed either
                // collider, or destroyed or disabled this receiver.
                if (!self || !other) break;
                Behaviour* r = receiver.get();
                if (!r || !r->isActiveAndEnabled()) continue;
                Collider& with = *other;
                switch (e.phase) {
                    case physics::ContactPhase::Enter:
                        if (e.trigger) CallSafely(*r, "OnTriggerEnter", [&] { r->OnTriggerEnter(with); });
                        else CallSafely(*r, "OnCollisionEnter", [&] { r->OnCollisionEnter(collision); });
                        break;
                    case physics::ContactPhase::Stay:
                        if (e.trigger) CallSafely(*r, "OnTriggerStay", [&] { r->OnTriggerStay(with); });
                        else CallSafely(*r, "OnCollisionStay", [&] { r->OnCollisionStay(collision); });
                        break;
                    case physics::ContactPhase::Exit:
                        if (e.trigger) CallSafely(*r, "OnTriggerExit", [&] { r->OnTriggerExit(with); });
                        else CallSafely(*r, "OnCollisionExit", [&] { r->OnCollisionExit(collision); });
                        break;
                }
            }
        }
    }
    // Nothing of the last report is held on to.
    if (m_Collision) {
        m_Collision->contacts.clear();
        m_Collision->collider = nullptr;
        m_Collision->gameObject = nullptr;
        m_Collision->rigidbody = nullptr;
    }
}

// Tells the particle system's object first, then the object it struck, handing each the other one.
// It does not touch m_Receivers, so calling it from a contact handler leaves Deliver's list
// intact.
void PhysicsWorld::ReportParticleCollision(GameObject& particleSystem, GameObject& other) {
    Ref<GameObject> system = &particleSystem;
    Ref<GameObject> struck = &other;
    for (int side = 0; side < 2; ++side) {
        Ref<GameObject>& self = side == 0 ? system : struck;
        Ref<GameObject>& with = side == 0 ? struck : system;
        if (!self || !with) return;
        for (const Ref<Behaviour>& receiver : BehavioursOf(*self)) {
            // An earlier receiver may have destroyed the object that is about to be passed on.
            if (!with) return;
            Behaviour* r = receiver.get();
            if (!r || !r->isActiveAndEnabled()) continue;
            CallSafely(*r, "OnParticleCollision", [&] { r->OnParticleCollision(*with); });
        }
    }
}

}  // namespace engine
