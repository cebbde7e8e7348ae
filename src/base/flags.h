// Sets of named bits: a plain value, and an atomic word through which one thread asks another for work.
#pragma once

#include <atomic>
#include <type_traits>

template <class E>
concept ScopedEnum = std::is_enum_v<E> && !std::is_convertible_v<E, int>;

// A set of the enumerators of E, each of which is a mask. It has the size of E, so it can lie in a stored record.
template <ScopedEnum E>
class Flags {
public:
    using Bits = std::underlying_type_t<E>;

    constexpr Flags() = default;
    constexpr Flags(E flag) : bits_(static_cast<Bits>(flag)) {}
    static constexpr Flags fromBits(Bits bits) { return static_cast<E>(bits); }

    constexpr Bits bits() const { return bits_; }
    constexpr bool any() const { return bits_ != 0; }
    constexpr explicit operator bool() const { return any(); }
    // Whether any of `flags` is in the set.
    constexpr bool test(Flags flags) const { return (bits_ & flags.bits_) != 0; }
    constexpr bool testAll(Flags flags) const { return (bits_ & flags.bits_) == flags.bits_; }

    constexpr void raise(Flags flags) { bits_ |= flags.bits_; }
    constexpr void clear(Flags flags) { bits_ &= static_cast<Bits>(~flags.bits_); }
    constexpr void clear() { bits_ = 0; }
    constexpr void set(Flags flags, bool on) { on ? raise(flags) : clear(flags); }
    constexpr void toggle(Flags flags) { bits_ ^= flags.bits_; }
    // Clears `flags` and returns those of them that were set.
    constexpr Flags take(Flags flags) {
        const Flags taken = *this & flags;
        clear(flags);
        return taken;
    }
    constexpr Flags without(Flags flags) const { return fromBits(bits_ & static_cast<Bits>(~flags.bits_)); }

    friend constexpr Flags operator|(Flags a, Flags b) { return fromBits(a.bits_ | b.bits_); }
    friend constexpr Flags operator&(Flags a, Flags b) { return fromBits(a.bits_ & b.bits_); }
    constexpr Flags& operator|=(Flags flags) { return *this = *this | flags; }
    friend constexpr bool operator==(Flags, Flags) = default;

private:
    Bits bits_ = 0;
};

template <ScopedEnum E>
constexpr Flags<E> operator|(E a, E b) {
    return Flags<E>(a) | b;
}

// The flag `n` places above `first`, for runs such as Ch1, Ch2, Ch3, Ch4.
template <ScopedEnum E>
constexpr E NthFlag(E first, int n) {
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(first) << n);
}

// Flags that threads share. Whoever serves a request takes it first, so one raised meanwhile is never lost. A thread
// with nothing else to do waits for its requests: every raise wakes the threads that wait on the word, so a request
// raised just before the wait begins is seen too.
template <ScopedEnum E>
class FlagWord {
public:
    constexpr FlagWord(Flags<E> initial = {}) : bits_(initial.bits()) {}

    Flags<E> load() const { return Flags<E>::fromBits(bits_.load()); }
    void store(Flags<E> flags) {
        bits_.store(flags.bits());
        wake();
    }
    bool any() const { return load().any(); }
    bool test(Flags<E> flags) const { return load().test(flags); }
    bool testAll(Flags<E> flags) const { return load().testAll(flags); }

    void raise(Flags<E> flags) {
        bits_.fetch_or(flags.bits());
        wake();
    }
    void clear(Flags<E> flags) { take(flags); }
    void clear() { take(); }
    void set(Flags<E> flags, bool on) { on ? raise(flags) : clear(flags); }
    // Clears `flags` and returns those of them that were set.
    Flags<E> take(Flags<E> flags) {
        return Flags<E>::fromBits(bits_.fetch_and(static_cast<Bits>(~flags.bits()))) & flags;
    }
    // Clears and returns the whole word.
    Flags<E> take() { return Flags<E>::fromBits(bits_.exchange(0)); }

    // Blocks until any of `flags` is raised and returns the word as it then stood; nothing is taken.
    Flags<E> wait(Flags<E> flags) {
        waiters_.fetch_add(1);
        Bits bits = bits_.load();
        while ((bits & flags.bits()) == 0) {
            bits_.wait(bits);
            bits = bits_.load();
        }
        waiters_.fetch_sub(1);
        return Flags<E>::fromBits(bits);
    }
    // The threads inside wait() now.
    int waiting() const { return waiters_.load(); }

private:
    using Bits = typename Flags<E>::Bits;

    // A waiter counts itself before it looks at the bits, and a raiser changes the bits before it looks at the count:
    // in the one order of these operations, either the waiter sees the bit or the raiser sees the waiter.
    void wake() {
        if (waiters_.load() != 0) bits_.notify_all();
    }

    std::atomic<Bits> bits_;
    std::atomic<int> waiters_{0};
};
