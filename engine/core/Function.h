// A callable kept by value, for the core's own headers: the registry's accessors, a routine's wait condition
// and event subscribers. <functional> would add some fifteen thousand lines to every component's build.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature>
class Function;

// Holds a copy of any callable with a matching call; empty when default-made or set to nullptr (calling it
// then is an error). Copying a Function copies the callable, as std::function does.
template <class Result, class... Args>
class Function<Result(Args...)> {
public:
    Function() = default;
    Function(std::nullptr_t) {}
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, Function> &&
                 std::is_invocable_r_v<Result, std::decay_t<Callable>&, Args...>)
    Function(Callable&& callable) : m_Target(new Holder<std::decay_t<Callable>>(std::forward<Callable>(callable))) {}

    Function(const Function& other) : m_Target(other.m_Target ? other.m_Target->Clone() : nullptr) {}
    Function(Function&& other) noexcept : m_Target(std::exchange(other.m_Target, nullptr)) {}
    Function& operator=(const Function& other) {
        if (this != &other) Function(other).Swap(*this);
        return *this;
    }
    Function& operator=(Function&& other) noexcept {
        Function(std::move(other)).Swap(*this);
        return *this;
    }
    ~Function() { delete m_Target; }

    Result operator()(Args... args) const { return m_Target->Call(std::forward<Args>(args)...); }
    explicit operator bool() const { return m_Target != nullptr; }

private:
    struct Target {
        virtual ~Target() = default;
        virtual Result Call(Args... args) = 0;
        virtual Target* Clone() const = 0;
    };
    template <class Callable>
    struct Holder final : Target {
        template <class From>
        explicit Holder(From&& from) : callable(std::forward<From>(from)) {}
        Result Call(Args... args) override {
            if constexpr (std::is_void_v<Result>)
                callable(std::forward<Args>(args)...);
            else
                return callable(std::forward<Args>(args)...);
        }
        Target* Clone() const override { return new Holder(callable); }
        Callable callable;
    };

    void Swap(Function& other) noexcept { std::swap(m_Target, other.m_Target); }

    Target* m_Target = nullptr;
};

}  // namespace engine
