/*
 * Finds components by type and objects by tag without scanning the scene. Components are filed in
 * one bucket per exact type, and Resolve remembers for each query type which buckets match, so a
 * query for a base class can join several. Sequence numbers drawn from one counter give results
 * their creation order. Active state is not stored here; look-ups read it from the objects.
 */
#include "engine/core/ObjectIndex.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace detail {
ComponentKey ComponentTraits::KeyOf(const Component& component) {
    return {component.m_IndexObjectSequence, component.m_IndexSequence};
}
int& ComponentTraits::Slot(Component& component) { return component.m_IndexSlot; }
std::uint64_t ObjectTraits::KeyOf(const GameObject& object) { return object.m_CreationSequence; }
int& ObjectTraits::Slot(GameObject& object) { return object.m_TagSlot; }
}  // namespace detail

ObjectIndex::ObjectIndex() = default;
ObjectIndex::~ObjectIndex() = default;

// ---- upkeep ---------------------------------------------------------------------------------------------

void ObjectIndex::AddObject(GameObject& object) {
    // Numbered before its components, because AddComponent copies this value into their keys.
    object.m_CreationSequence = ++m_NextSequence;
    for (const auto& component : object.components()) AddComponent(*component);
    if (object.tag() != kUntagged) m_Tags[object.tag()].Add(object);
}

ObjectIndex::TypeBucket& ObjectIndex::BucketFor(const std::type_info& type) {
    if (m_LastType && *m_LastType == type) return *m_LastBucket;
    TypeBucket*& bucket = m_ByType[std::type_index(type)];
    if (!bucket) {
        // Buckets are held by pointer so that their addresses survive growth of m_Types;
        // components, queries and m_LastBucket keep raw pointers to them.
        m_Types.push_back(std::make_unique<TypeBucket>());
        bucket = m_Types.back().get();
    }
    m_LastType = &type;
    m_LastBucket = bucket;
    return *bucket;
}

void ObjectIndex::AddComponent(Component& component) {
    // A set bucket means already indexed, so a second call keeps the first key.
    if (component.m_IndexBucket) return;
    component.m_IndexObjectSequence = component.gameObject().m_CreationSequence;
    // Say object 1 has transform 2 and object 3 has transform 4: a component then added to the
    // first object gets the key {1, 5}, with the owner's number leading.
    component.m_IndexSequence = ++m_NextSequence;
    TypeBucket& bucket = BucketFor(typeid(component));
    component.m_IndexBucket = &bucket;
    bucket.components.Add(component);
}

void ObjectIndex::RemoveComponent(Component& component) {
    if (!component.m_IndexBucket) return;
    component.m_IndexBucket->components.Remove(component);
    component.m_IndexBucket = nullptr;
}

void ObjectIndex::TagChanged(GameObject& object, const std::string& previousTag) {
    // The object already carries its new tag, so the old bucket is found through previousTag.
    // Objects tagged kUntagged are in no bucket.
    if (previousTag != kUntagged)
        if (auto found = m_Tags.find(previousTag); found != m_Tags.end()) found->second.Remove(object);
    if (object.tag() != kUntagged) m_Tags[object.tag()].Add(object);
}

void ObjectIndex::RemoveObject(GameObject& object) {
    for (const auto& component : object.components()) RemoveComponent(*component);
    if (object.m_TagSlot >= 0)
        if (auto found = m_Tags.find(object.tag()); found != m_Tags.end()) found->second.Remove(object);
}

// The queries and m_LastBucket point to buckets owned by m_Types, so they must go with it.
// m_NextSequence runs on, keeping later keys larger than earlier ones.
void ObjectIndex::Clear() {
    m_Types.clear();
    m_ByType.clear();
    m_LastType = nullptr;
    m_LastBucket = nullptr;
    m_Queries.clear();
    m_Tags.clear();
    m_Found.clear();
}

// ---- look-ups -------------------------------------------------------------------------------------------

const std::vector<ObjectIndex::TypeBucket*>& ObjectIndex::Resolve(std::type_index query, Matcher matches) {
    // Whether an exact type is the query type is the same for every component of it: one sample decides.
    Query& known = m_Queries[query];
    // These types had no component to test when last seen. After an erase the next one moves into
    // position i, so i stays.
    for (std::size_t i = 0; i < known.undecided.size();) {
        if (Component* sample = known.undecided[i]->components.Any()) {
            if (matches(*sample)) known.matching.push_back(known.undecided[i]);
            known.undecided.erase(known.undecided.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // `checked` is a cursor over m_Types, which grows at the end: with 5 types and 3 checked, just
    // indices 3 and 4 are examined.
    for (; known.checked < m_Types.size(); ++known.checked) {
        TypeBucket* bucket = m_Types[known.checked].get();
        if (Component* sample = bucket->components.Any()) {
            if (matches(*sample)) known.matching.push_back(bucket);
        } else {
            known.undecided.push_back(bucket);
        }
    }
    return known.matching;
}

Component* ObjectIndex::First(std::type_index query, Matcher matches) {
    Component* best = nullptr;
    detail::ComponentKey bestKey;
    for (TypeBucket* bucket : Resolve(query, matches))
        for (Component* component : bucket->components.Ordered()) {
            if (!component || !component->gameObject().activeInHierarchy()) continue;
            const detail::ComponentKey key = detail::ComponentTraits::KeyOf(*component);
            // Each bucket offers its first active component, so the smallest key among those is
            // the earliest overall.
            if (!best || key < bestKey) {
                best = component;
                bestKey = key;
            }
            break;  // the rest of this type come later
        }
    return best;
}

const std::vector<Component*>& ObjectIndex::All(std::type_index query, Matcher matches, bool includeInactive) {
    // The result lives in m_Found and is overwritten by the next call, so a caller that may
    // trigger another such look-up needs its own copy.
    m_Found.clear();
    int contributing = 0;
    for (TypeBucket* bucket : Resolve(query, matches)) {
        const std::size_t before = m_Found.size();
        for (Component* component : bucket->components.Ordered())
            if (component && (includeInactive || component->gameObject().activeInHierarchy()))
                m_Found.push_back(component);
        if (m_Found.size() > before) ++contributing;
    }
    // Components from a single bucket are already in order; sorting is needed once two or more
    // buckets are joined.
    if (contributing > 1)
        std::sort(m_Found.begin(), m_Found.end(), [](const Component* a, const Component* b) {
            return detail::ComponentTraits::KeyOf(*a) < detail::ComponentTraits::KeyOf(*b);
        });
    return m_Found;
}

GameObject* ObjectIndex::FirstWithTag(const std::string& tag) {
    auto found = m_Tags.find(tag);
    if (found == m_Tags.end()) return nullptr;
    for (GameObject* object : found->second.Ordered())
        if (object && object->activeInHierarchy()) return object;
    return nullptr;
}

std::vector<GameObject*> ObjectIndex::AllWithTag(const std::string& tag) {
    std::vector<GameObject*> objects;
    auto found = m_Tags.find(tag);
    if (found == m_Tags.end()) return objects;
    for (GameObject* object : found->second.Ordered())
        if (object && object->activeInHierarchy()) objects.push_back(object);
    return objects;
}

}  // namespace engine
