#pragma once

#include <cstdint>

namespace kelvora::engine::generator {

// A small seeded generator whose draws are the same on every platform: only
// 32-bit integer arithmetic and one exact division by 2^32.
class Mulberry32 {
public:
    explicit Mulberry32(std::uint32_t seed) : m_state(seed) {}

    std::uint32_t next_u32() {
        m_state += 0x6D2B79F5u;
        std::uint32_t t = m_state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t = (t + (t ^ (t >> 7)) * (t | 61u)) ^ t;
        return t ^ (t >> 14);
    }

    // Uniform in [0, 1).
    double next() { return static_cast<double>(next_u32()) / 4294967296.0; }

    // Uniform in [0, count); count must be positive.
    int below(int count) { return static_cast<int>(next() * count); }

    // True with probability 1 / k: the k-th of k equal candidates replaces the
    // current choice, which keeps every candidate equally likely.
    bool replaces(int k) { return next() * k < 1.0; }

    std::uint32_t state() const { return m_state; }

private:
    std::uint32_t m_state;
};

}  // namespace kelvora::engine::generator
