// The undo log of executed instructions. A run writes, for every instruction that overwrites
// memory, each byte's address and old value, and every 64th instruction a checkpoint of the
// registers, flags, SP, PC and T-states as they were before it. Stepping back restores the
// bytes down to the checkpoint at or before the instruction to undo, the registers from that
// checkpoint, and then executes again the few instructions between it and the one undone (the
// 8085 here has no inputs, so they do exactly what they did). A run thus pays a counter per
// instruction and a store per written byte, not a copy of its registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/machine_host.h"

namespace corvane {

struct CpuState;

// The machine before the instruction of a checkpoint; Bytes is the old-byte count then.
struct StepCheckpoint {
    std::uint16_t PC, SP, BC, DE, HL;
    std::uint8_t A, Flags;
    std::int64_t TStates;
    std::uint64_t Bytes;
};

class StepHistory {
public:
    static constexpr int kCheckpointShift = 6;
    static constexpr std::uint64_t kCheckpointMask = (std::uint64_t{1} << kCheckpointShift) - 1;
    // At least this many of the newest instructions can be undone (2^20, 1,048,576).
    static constexpr std::uint64_t kCapacity = std::uint64_t{1} << 20;
    // Room for the checkpoints of twice the capacity, so that a run's stretch never overwrites
    // one still kept before the log is trimmed after it.
    static constexpr std::size_t kCheckpoints = std::size_t{1} << 15;
    // No 8085 instruction stores more than two bytes (PUSH, CALL, SHLD and XTHL store two).
    static constexpr std::size_t kByteCapacity = std::size_t{2} << 20;
    static constexpr std::size_t kByteMask = kByteCapacity - 1;
    // Checkpoints of 32 bytes and old bytes of 4: 9 MiB in all.

    StepHistory() = default;
    StepHistory(const StepHistory& other);
    StepHistory& operator=(const StepHistory& other);
    StepHistory(StepHistory&&) noexcept = default;
    StepHistory& operator=(StepHistory&&) noexcept = default;
    ~StepHistory() = default;

    // Whether runs and steps record; on by default. Turning it off does not clear the log.
    bool Enabled = true;

    bool Empty() const { return m_count == m_first; }
    // How many instructions can be undone.
    std::uint64_t Size() const { return m_count - m_first; }
    void Clear() {
        m_count = 0;
        m_first = 0;
        m_bytes = 0;
    }

    // The rings, allocated on first use, and the counts of instructions and old bytes recorded
    // since the log was cleared. The run loop writes from these counts on (modulo the rings'
    // sizes), then calls Commit with the counts after it.
    StepCheckpoint* Checkpoints();
    std::uint32_t* OldBytes();
    std::uint64_t Count() const { return m_count; }
    std::uint64_t Bytes() const { return m_bytes; }
    void Commit(std::uint64_t count, std::uint64_t bytes);

    // The first half of a step back: puts back the bytes written since the checkpoint at or
    // before the newest instruction (adding them to `restored`) and that checkpoint's
    // registers, and forgets the instructions after it. Returns how many instructions must
    // execute again, recorded, to reach the state before the newest one; false when empty.
    bool Rewind(CpuState& cpu, DirtyRange& restored, std::uint64_t& replay);

private:
    // Left uninitialised: the system maps their pages only as the log reaches them, so a
    // machine that runs a little pays for a little.
    std::unique_ptr<StepCheckpoint[]> m_checkpoints;
    std::unique_ptr<std::uint32_t[]> m_oldBytes;
    std::uint64_t m_count = 0; // instructions recorded
    std::uint64_t m_first = 0; // the oldest that can be undone; a multiple of 64
    std::uint64_t m_bytes = 0; // old bytes recorded
};

} // namespace corvane
