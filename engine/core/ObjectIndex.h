// A world's indexes of its live components by exact type and of its tagged objects by tag, so that look-ups
// by type, by contract (interface) or by tag walk only what can match instead of every object. Answers come
// in the order a scan of the world would give: object creation order, then component order within an object.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;
class ObjectIndex;

namespace detail {
// Items kept in a fixed order by key: removal leaves a hole (closed up once holes are half the list), an item
// added out of order makes the list sort itself before it is next read. `Traits` gives an item's key and slot.
template <class Item, class Traits>
class OrderedItems {
public:
    using Key = typename Traits::Key;

    void Add(Item& item) {
        const Key key = Traits::KeyOf(item);
        if (!m_Items.empty() && key < m_LastKey) m_Sorted = false;
        if (m_Items.empty() || m_LastKey < key) m_LastKey = key;
        Traits::Slot(item) = static_cast<int>(m_Items.size());
        m_Items.push_back(&item);
    }
    void Remove(Item& item) {
        int& slot = Traits::Slot(item);
        if (slot < 0) return;
        m_Items[static_cast<std::size_t>(slot)] = nullptr;
        slot = -1;
        if (++m_Holes > 16 && m_Holes * 2 > m_Items.size()) Settle();
    }
    // In key order; null where an item left.
    const std::vector<Item*>& Ordered() {
        if (!m_Sorted) Settle();
        return m_Items;
    }
    // Any item still here, or null.
    Item* Any() const {
        for (Item* item : m_Items)
            if (item) return item;
        return nullptr;
    }
    std::size_t live() const { return m_Items.size() - m_Holes; }

private:
    void Settle() {
        std::erase(m_Items, nullptr);
        if (!m_Sorted)
            std::sort(m_Items.begin(), m_Items.end(),
                      [](const Item* a, const Item* b) { return Traits::KeyOf(*a) < Traits::KeyOf(*b); });
        for (std::size_t i = 0; i < m_Items.size(); ++i) Traits::Slot(*m_Items[i]) = static_cast<int>(i);
        if (!m_Items.empty()) m_LastKey = Traits::KeyOf(*m_Items.back());
        m_Holes = 0;
        m_Sorted = true;
    }

    std::vector<Item*> m_Items;
    std::size_t m_Holes = 0;
    Key m_LastKey{};
    bool m_Sorted = true;
};
struct ComponentKey {
    std::uint64_t object = 0, component = 0;  // creation order of the object, attach order of the component
    bool operator<(const ComponentKey& other) const {
        return object != other.object ? object < other.object : component < other.component;
    }
};
struct ComponentTraits {
    using Key = ComponentKey;
    static Key KeyOf(const Component& component);
    static int& Slot(Component& component);
};
struct ObjectTraits {
    using Key = std::uint64_t;
    static Key KeyOf(const GameObject& object);
    static int& Slot(GameObject& object);
};
// The live components of one exact type.
struct ComponentTypeBucket {
    OrderedItems<Component, ComponentTraits> components;
};
}  // namespace detail

class ObjectIndex {
public:
    // Tells whether a component is of the type looked for (a dynamic_cast, made once per exact type).
    using Matcher = bool (*)(Component&);

    ObjectIndex();
    ~ObjectIndex();
    ObjectIndex(const ObjectIndex&) = delete;
    ObjectIndex& operator=(const ObjectIndex&) = delete;

    // Gives a new object its place in creation order; its transform is indexed with it.
    void AddObject(GameObject& object);
    void AddComponent(Component& component);
    void RemoveComponent(Component& component);
    // Objects tagged "Untagged" are not indexed: that look-up scans the world.
    void TagChanged(GameObject& object, const std::string& previousTag);
    void RemoveObject(GameObject& object);  // its components and its tag
    void Clear();

    // The first component matching, of an object active in the hierarchy; null for none.
    Component* First(std::type_index query, Matcher matches);
    // Every component matching, of active objects unless `includeInactive`. The list lives until the next call.
    const std::vector<Component*>& All(std::type_index query, Matcher matches, bool includeInactive);

    GameObject* FirstWithTag(const std::string& tag);
    std::vector<GameObject*> AllWithTag(const std::string& tag);

    static constexpr const char* kUntagged = "Untagged";

private:
    using TypeBucket = detail::ComponentTypeBucket;
    using ObjectList = detail::OrderedItems<GameObject, detail::ObjectTraits>;
    // The buckets of the exact types that are the query type; a bucket met while empty waits for a sample.
    struct Query {
        std::vector<TypeBucket*> matching;
        std::vector<TypeBucket*> undecided;
        std::size_t checked = 0;  // buckets of m_Types looked at
    };
    const std::vector<TypeBucket*>& Resolve(std::type_index query, Matcher matches);
    TypeBucket& BucketFor(const std::type_info& type);

    std::uint64_t m_NextSequence = 0;
    std::vector<std::unique_ptr<TypeBucket>> m_Types;  // in order of first appearance
    std::unordered_map<std::type_index, TypeBucket*> m_ByType;
    const std::type_info* m_LastType = nullptr;  // components of one type tend to come in runs
    TypeBucket* m_LastBucket = nullptr;
    std::unordered_map<std::type_index, Query> m_Queries;
    std::unordered_map<std::string, ObjectList> m_Tags;
    std::vector<Component*> m_Found;
};

}  // namespace engine
