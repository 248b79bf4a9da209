// Class-wide values: the numbers the game shares among all instances of a class for the whole run (the level
// scripts' countdown seconds, lap counters and counters of protected characters, the enemies' sensing ranges,
// the gun picked in the menu). They are the game's only process-wide mutable state — scene-wide objects and
// caches live in the world's registry, `world.services()` — so every one is declared through this header:
//     class EnemyShader : public engine::Behaviour {
//     public:
//         static inline Tarrow::Core::ClassWide<float> sightRange{40.0f};
//     };
// (named as the class's other fields are: the design's spelling in a game script, m_PascalCase in a framework
// class). A value reads and writes like its type and starts at its given value; ClassWideValues::ResetAll()
// sets every one back to it, which the tests do before each test, so each starts as a fresh run would.
#pragma once

#include <utility>

namespace Tarrow::Core {

// The list of every class-wide value, for resetting them all.
class ClassWideValues {
public:
    // Every class-wide value back to its starting value.
    static void ResetAll();

    using Resetter = void (*)(void* value);
    static void Add(void* value, Resetter reset);
    static void Remove(void* value);
};

template <class T>
class ClassWide {
public:
    explicit ClassWide(T initial) : m_Value(initial), m_Initial(std::move(initial)) {
        ClassWideValues::Add(this, &ResetValue);
    }
    ~ClassWide() { ClassWideValues::Remove(this); }
    ClassWide(const ClassWide&) = delete;
    ClassWide& operator=(const ClassWide&) = delete;

    ClassWide& operator=(const T& value) {
        m_Value = value;
        return *this;
    }
    operator const T&() const { return m_Value; }
    T& value() { return m_Value; }
    const T& value() const { return m_Value; }
    const T& initial() const { return m_Initial; }

private:
    static void ResetValue(void* value) {
        auto* self = static_cast<ClassWide*>(value);
        self->m_Value = self->m_Initial;
    }

    T m_Value;
    const T m_Initial;
};

}  // namespace Tarrow::Core
