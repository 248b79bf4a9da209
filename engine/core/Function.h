// A callable kept by value, for the core's own headers: the registry's accessors, a routine's wait condition
// and event subscribers. <functional> would add some fifteen thousand lines to every component's build.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature>
class Function;

// Holds any callable with a matching call; empty when default-made or set to nullptr (calling it then is an
// error). Copies share the held callable, so it is never copied itself: keep mutable state out of it.
template <class Result, class... Args>
class Function<Result(Args...)> {
public:
    Function() = default;
    Function(std::nullptr_t) {}
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, Function> &&
                 std::is_invocable_r_v<Result, std::decay_t<Callable>&, Args...>)
    Function(Callable&& callable)
        : m_Target(std::make_shared<Holder<std::decay_t<Callable>>>(std::forward<Callable>(callable))) {}

    Result operator()(Args... args) const { return m_Target->Call(std::forward<Args>(args)...); }
    explicit operator bool() const { return m_Target != nullptr; }

private:
    struct Target {
        virtual ~Target() = default;
        virtual Result Call(Args... args) = 0;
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
        Callable callable;
    };

    std::shared_ptr<Target> m_Target;
};

}  // namespace engine
