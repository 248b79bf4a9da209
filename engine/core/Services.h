// A world's registry of service instances by type (the scene singletons, say), so that every world — the game's,
// a scratch world of the build validator or of a test — keeps its own, and one cannot replace or clear
// another's. Entries are safe references: an instance that was destroyed reads as none. Beside them, the
// world's own state of a type (a cache of what its meshes work out to), made on first use, gone with the world.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Services {
public:
    // Registers `instance` as the one of type `T`, replacing any other; null removes the entry.
    template <class T>
    void Set(T* instance) {
        if (!instance) {
            Remove<T>();
            return;
        }
        Entry& entry = EntryFor(typeid(T));
        entry.life.Reset(detail::CastToObject(instance));
        entry.instance = const_cast<std::remove_const_t<T>*>(instance);
    }
    // The instance registered as type `T` (exactly that type, not a base or a derived one), or null.
    template <class T>
    T* Get() const {
        const Entry* found = Find(typeid(T));
        if (!found || !found->life) return nullptr;
        return static_cast<T*>(found->instance);
    }
    template <class T>
    void Remove() {
        if (Entry* found = Find(typeid(T))) {
            found->life.Reset();
            found->instance = nullptr;
        }
    }
    // Removes the entry only while it is `instance`: one leaving must not take its successor with it.
    template <class T>
    void RemoveIf(const T* instance) {
        if (instance && Get<T>() == instance) Remove<T>();
    }

    // The world's own `T`, value-initialised on first use and destroyed with the world: what a module keeps
    // per world that is no scene object, in place of a process-wide static that would outlive the world and
    // mix worlds up. `T` is a type of the module's own (a struct), so that no two modules share an entry.
    // Looked up by a number per type: as cheap as a static, so a per-hit cache may use it.
    template <class T>
    T& State() {
        static_assert(std::is_class_v<T> && !std::is_const_v<T>, "world state is a struct of the module's own");
        const std::size_t slot = StateSlot<T>();
        if (slot < m_States.size()) [[likely]]
            if (void* state = m_States[slot]) [[likely]]
                return *static_cast<T*>(state);
        return MakeState<T>(slot);
    }

private:
    template <class T>
    [[gnu::noinline]] T& MakeState(std::size_t slot) {
        if (slot >= m_States.size()) m_States.resize(slot + 1, nullptr);
        std::shared_ptr<T> made = std::make_shared<T>();
        m_States[slot] = made.get();
        m_StateOwners.push_back(std::move(made));
        return *static_cast<T*>(m_States[slot]);
    }
    // Every type that has world state gets a number of its own, the first time any world asks for it.
    static std::size_t NextStateSlot();
    template <class T>
    static std::size_t StateSlot() {
        static const std::size_t slot = NextStateSlot();
        return slot;
    }

    struct Entry {
        const std::type_info* type;
        Ref<Object> life;          // empty once the instance is destroyed
        void* instance = nullptr;  // the T* it was registered as
    };
    // A world holds a handful of services: a short list beats a hash table, and keeps this header light.
    const Entry* Find(const std::type_info& type) const {
        for (const Entry& entry : m_Entries)
            if (*entry.type == type) return &entry;
        return nullptr;
    }
    Entry* Find(const std::type_info& type) { return const_cast<Entry*>(std::as_const(*this).Find(type)); }
    Entry& EntryFor(const std::type_info& type) {
        if (Entry* found = Find(type)) return *found;
        return m_Entries.emplace_back(Entry{&type, {}, nullptr});
    }
    std::vector<Entry> m_Entries;
    std::vector<void*> m_States;                     // by StateSlot<T>(); null: not made yet
    std::vector<std::shared_ptr<void>> m_StateOwners;  // what m_States points at, in the order it was made
};

class GameObject;
// The current world's registry (null when no world exists), and the one of the world an object lives in;
// for code that needs a registry without the whole world's header.
Services* CurrentServices();
Services& ServicesOf(const GameObject& object);

}  // namespace engine
