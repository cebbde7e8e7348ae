/*
 * Chooses between memmove and an AVX2 loop of non-temporal stores; the loop runs only for blocks
 * above 256 KiB that do not overlap, on a processor that has AVX2.
 */
#include "base/bulk_copy.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t CachedBytes = 256 * 1024;

[[gnu::target("avx2")]] void CopyStreaming(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    constexpr std::size_t Lanes = 32;
    // The streaming store faults on a destination that is not 32-byte aligned, so the bytes up to
    // the next boundary go first: an address 5 past one gives 27, an aligned one 0.
    const std::size_t head = (Lanes - reinterpret_cast<std::uintptr_t>(to) % Lanes) % Lanes;
    std::memcpy(to, from, head);
    std::size_t i = head;
    for (; i + Lanes <= count; i += Lanes) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    }
    // Whoever reads the bytes next sees them all.
    _mm_sfence();
    std::memcpy(to + i, from + i, count - i);
}

}  // namespace

void CopyPastTheCaches(void* to, const void* from, std::size_t count) {
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    const auto start = [](const void* block) { return reinterpret_cast<std::uintptr_t>(block); };
    // Blocks that merely touch count as apart; overlapping ones need memmove.
    const bool apart = start(to) + count <= start(from) || start(from) + count <= start(to);
    if (!wide || !apart || count <= CachedBytes) {
        std::memmove(to, from, count);
        return;
    }
    CopyStreaming(static_cast<std::uint8_t*>(to), static_cast<const std::uint8_t*>(from), count);
}
