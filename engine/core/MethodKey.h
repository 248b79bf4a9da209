// A component's operation named in code rather than by text: a member function without arguments, held so
// that two holds of the same function compare equal and the registry can tell which registered operation it
// is. Typed delayed calls (`Invoke(&Gun::DropMagazine, 0.5f)`) are built on it.
#pragma once

#include <array>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Behaviour;

class MethodKey {
public:
    MethodKey() = default;

    template <class Owner>
    static MethodKey Of(void (Owner::*method)()) {
        static_assert(sizeof(method) <= kBytes, "a member function pointer larger than this platform's usual");
        MethodKey key;
        key.m_Owner = &typeid(Owner);
        std::memcpy(key.m_Bits.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<Behaviour, Owner>) key.m_Call = &CallOn<Owner>;
        return key;
    }

    explicit operator bool() const { return m_Owner != nullptr; }
    // The same function of the same class. Bits of one pointer-to-member type compare as the pointers do.
    bool operator==(const MethodKey& other) const {
        return m_Owner && other.m_Owner && *m_Owner == *other.m_Owner && m_Bits == other.m_Bits;
    }
    // Calls it on `target`, which must be an `Owner` (the caller checks).
    void Call(Behaviour& target) const { m_Call(target, *this); }
    bool callable() const { return m_Call != nullptr; }

private:
    static constexpr std::size_t kBytes = 2 * sizeof(void*);
    template <class Owner>
    static void CallOn(Behaviour& target, const MethodKey& key) {
        void (Owner::*method)() = nullptr;
        std::memcpy(&method, key.m_Bits.data(), sizeof(method));
        (static_cast<Owner&>(target).*method)();
    }

    const std::type_info* m_Owner = nullptr;
    std::array<unsigned char, kBytes> m_Bits{};
    void (*m_Call)(Behaviour&, const MethodKey&) = nullptr;
};

}  // namespace engine
