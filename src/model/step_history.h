// The undo log of executed instructions: for each one, the registers, flags, SP, PC and T-state
// count as they were before it, and the memory bytes it overwrote with their old values. Two
// rings of fixed entries, so that the newest instructions always fit and the oldest go: one
// record of 16 bytes per instruction, and one entry of 4 bytes per overwritten byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/machine_host.h"

namespace corvane {

struct CpuState;

// One instruction's registers before it. TStatesLow is the low 16 bits of the T-state count
// before it: the count after it less this, modulo 2^16, is what the instruction took (the
// 8085's longest instruction takes 18). WriteStart is the low 16 bits of the old-byte ring's
// position before it: the bytes it overwrote follow from there, at most two of them.
struct alignas(16) StepRecord {
    std::uint16_t PC, SP, BC, DE, HL;
    std::uint16_t AF; // A in the high byte, the flags in the low one, as PUSH PSW stores them
    std::uint16_t TStatesLow;
    std::uint16_t WriteStart;
};

class StepHistory {
public:
    // 2^20 records of 16 bytes and twice as many old bytes of 4: 24 MiB for the last
    // 1,048,576 instructions. No 8085 instruction stores more than two bytes (PUSH, CALL, SHLD
    // and XTHL store two), so the old bytes of every record kept are kept too.
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    static constexpr std::size_t kMask = kCapacity - 1;
    static constexpr std::size_t kByteCapacity = 2 * kCapacity;
    static constexpr std::size_t kByteMask = kByteCapacity - 1;

    StepHistory() = default;
    StepHistory(const StepHistory& other);
    StepHistory& operator=(const StepHistory& other);
    StepHistory(StepHistory&&) noexcept = default;
    StepHistory& operator=(StepHistory&&) noexcept = default;
    ~StepHistory() = default;

    // Whether runs and steps record; on by default. Turning it off does not clear the log.
    bool Enabled = true;

    bool Empty() const { return m_size == 0; }
    std::size_t Size() const { return m_size; }
    void Clear() { m_size = 0; }

    // The rings, allocated on first use. The run loop writes records from NextRecord() on and
    // old bytes (address | value << 16) from NextByte() on, then calls Commit with the
    // positions after them and how many instructions it recorded.
    StepRecord* Records();
    std::uint32_t* OldBytes();
    std::size_t NextRecord() const { return m_nextRecord; }
    std::size_t NextByte() const { return m_nextByte; }
    void Commit(std::size_t nextRecord, std::size_t nextByte, std::uint64_t added);

    // Undoes the newest recorded instruction in `cpu`: registers, flags, SP, PC, T-states and
    // the bytes it overwrote, which are added to `restored`. False when the log is empty.
    bool StepBack(CpuState& cpu, DirtyRange& restored);

private:
    // Left uninitialised: the system maps their pages only as the records reach them, so a
    // machine that runs a little pays for a little.
    std::unique_ptr<StepRecord[]> m_records;
    std::unique_ptr<std::uint32_t[]> m_oldBytes;
    std::size_t m_nextRecord = 0;
    std::size_t m_nextByte = 0;
    std::size_t m_size = 0;
};

// Writes one record. The ring is far larger than the caches and is read back only on a step
// back, so where the processor allows it the record bypasses the caches instead of evicting
// the machine's memory from them (a store that is never read soon costs half the bus traffic).
[[gnu::always_inline]] inline void StoreStepRecord(StepRecord* record, std::uint16_t pc,
                                                   std::uint16_t sp, std::uint16_t bc,
                                                   std::uint16_t de, std::uint16_t hl,
                                                   std::uint8_t a, std::uint8_t flags,
                                                   std::int64_t tstates, std::size_t nextByte) {
    const auto af = static_cast<std::uint16_t>(a << 8 | flags);
    const auto t = static_cast<std::uint16_t>(tstates);
    const auto w = static_cast<std::uint16_t>(nextByte);
#if defined(__SSE2__)
    const __m128i packed = _mm_setr_epi16(
        static_cast<short>(pc), static_cast<short>(sp), static_cast<short>(bc),
        static_cast<short>(de), static_cast<short>(hl), static_cast<short>(af),
        static_cast<short>(t), static_cast<short>(w));
    _mm_stream_si128(reinterpret_cast<__m128i*>(record), packed);
#else
    *record = StepRecord{pc, sp, bc, de, hl, af, t, w};
#endif
}

} // namespace corvane
