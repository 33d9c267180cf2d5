/*
 * Keeps a step-back log made of register checkpoints, taken at group boundaries, and a ring of old
 * memory bytes. Commit records how far a run got and drops whole groups that no longer fit. Rewind
 * restores the checkpoint of the newest instruction's group and reports how many instructions must
 * be replayed to get back to just before that instruction.
 */
#include "model/step_history.h"

#include <algorithm>

#include "model/machine_state.h"

namespace corvane {

namespace {

// Takes the group number, instruction >> kCheckpointShift, and wraps it onto the checkpoint ring
// with the mask.
constexpr std::size_t CheckpointSlot(std::uint64_t instruction) {
    return static_cast<std::size_t>(instruction >> StepHistory::kCheckpointShift) &
           (StepHistory::kCheckpoints - 1);
}

} // namespace

StepHistory::StepHistory(const StepHistory& other) { *this = other; }

StepHistory& StepHistory::operator=(const StepHistory& other) {
    if (this == &other) return *this;
    Enabled = other.Enabled;
    m_count = other.m_count;
    m_first = other.m_first;
    m_bytes = other.m_bytes;
    // The buffers are copied only when the source has them; Checkpoints() and OldBytes() allocate
    // them here on first use.
    if (other.m_checkpoints) {
        std::copy_n(other.m_checkpoints.get(), kCheckpoints, Checkpoints());
        std::copy_n(other.m_oldBytes.get(), kByteCapacity, OldBytes());
    }
    return *this;
}

StepCheckpoint* StepHistory::Checkpoints() {
    // new T[n] without braces leaves the entries uninitialised.
    if (!m_checkpoints) m_checkpoints.reset(new StepCheckpoint[kCheckpoints]);
    return m_checkpoints.get();
}

std::uint32_t* StepHistory::OldBytes() {
    if (!m_oldBytes) m_oldBytes.reset(new std::uint32_t[kByteCapacity]);
    return m_oldBytes.get();
}

void StepHistory::Commit(std::uint64_t count, std::uint64_t bytes) {
    m_count = count;
    m_bytes = bytes;
    // The oldest checkpoints go when the log holds more than its capacity, or when the old
    // bytes they need have been overwritten in their ring.
    while (m_count - m_first > kCapacity + kCheckpointMask) m_first += kCheckpointMask + 1;
    // A group is also dropped once its checkpoint's byte position lies more than kByteCapacity
    // behind the newest byte, because by then the ring has overwritten the old bytes its rewind
    // needs.
    while (m_first < m_count && m_bytes - m_checkpoints[CheckpointSlot(m_first)].Bytes >
                                    static_cast<std::uint64_t>(kByteCapacity))
        m_first += kCheckpointMask + 1;
}

bool StepHistory::Rewind(CpuState& cpu, DirtyRange& restored, std::uint64_t& replay) {
    if (Empty()) return false;
    const std::uint64_t newest = m_count - 1;
    const std::uint64_t start = newest & ~kCheckpointMask;
    const StepCheckpoint& checkpoint = m_checkpoints[CheckpointSlot(start)];
    // Newest byte first, so that a byte stored twice ends with its oldest value.
    while (m_bytes > checkpoint.Bytes) {
        --m_bytes;
        // Each entry holds the address in its low 16 bits and the old value in bits 16 to 23.
        const std::uint32_t entry = m_oldBytes[static_cast<std::size_t>(m_bytes) & kByteMask];
        const auto address = static_cast<std::uint16_t>(entry);
        cpu.Memory[address] = static_cast<std::uint8_t>(entry >> 16);
        restored.Add(address);
    }
    cpu.PC = checkpoint.PC;
    cpu.SP = checkpoint.SP;
    cpu.Reg[kRegB] = static_cast<std::uint8_t>(checkpoint.BC >> 8);
    cpu.Reg[kRegC] = static_cast<std::uint8_t>(checkpoint.BC);
    cpu.Reg[kRegD] = static_cast<std::uint8_t>(checkpoint.DE >> 8);
    cpu.Reg[kRegE] = static_cast<std::uint8_t>(checkpoint.DE);
    cpu.Reg[kRegH] = static_cast<std::uint8_t>(checkpoint.HL >> 8);
    cpu.Reg[kRegL] = static_cast<std::uint8_t>(checkpoint.HL);
    cpu.Reg[kRegA] = checkpoint.A;
    cpu.Flags = checkpoint.Flags;
    cpu.TStates = checkpoint.TStates;
    m_count = start;
    // For example, if kCheckpointMask were 15 and m_count 37, then newest is 36, start is 32 and
    // replay is 4: the caller re-executes instructions 32 to 35 from the restored state.
    replay = newest - start;
    return true;
}

} // namespace corvane
