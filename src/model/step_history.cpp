#include "model/step_history.h"

#include <algorithm>

#include "model/machine_state.h"

namespace corvane {

StepHistory::StepHistory(const StepHistory& other) { *this = other; }

StepHistory& StepHistory::operator=(const StepHistory& other) {
    if (this == &other) return *this;
    Enabled = other.Enabled;
    m_nextRecord = other.m_nextRecord;
    m_nextByte = other.m_nextByte;
    m_size = other.m_size;
    if (other.m_records) {
        std::copy_n(other.m_records.get(), kCapacity, Records());
        std::copy_n(other.m_oldBytes.get(), kByteCapacity, OldBytes());
    }
    return *this;
}

StepRecord* StepHistory::Records() {
    // new T[n] without braces leaves the entries uninitialised.
    if (!m_records) m_records.reset(new StepRecord[kCapacity]);
    return m_records.get();
}

std::uint32_t* StepHistory::OldBytes() {
    if (!m_oldBytes) m_oldBytes.reset(new std::uint32_t[kByteCapacity]);
    return m_oldBytes.get();
}

void StepHistory::Commit(std::size_t nextRecord, std::size_t nextByte, std::uint64_t added) {
#if defined(__SSE2__)
    // The records were streamed past the caches; they are in place before anything reads them.
    _mm_sfence();
#endif
    m_nextRecord = nextRecord & kMask;
    m_nextByte = nextByte & kByteMask;
    m_size = added >= kCapacity - m_size ? kCapacity : m_size + static_cast<std::size_t>(added);
}

bool StepHistory::StepBack(CpuState& cpu, DirtyRange& restored) {
    if (m_size == 0) return false;
    m_nextRecord = (m_nextRecord - 1) & kMask;
    --m_size;
    const StepRecord& record = m_records[m_nextRecord];
    // Newest byte first, so that a byte stored twice ends with its oldest value.
    const auto count = static_cast<std::uint16_t>(m_nextByte - record.WriteStart);
    for (unsigned i = 0; i < count; ++i) {
        m_nextByte = (m_nextByte - 1) & kByteMask;
        const std::uint32_t entry = m_oldBytes[m_nextByte];
        const auto address = static_cast<std::uint16_t>(entry);
        cpu.Memory[address] = static_cast<std::uint8_t>(entry >> 16);
        restored.Add(address);
    }
    cpu.PC = record.PC;
    cpu.SP = record.SP;
    cpu.Reg[kRegB] = static_cast<std::uint8_t>(record.BC >> 8);
    cpu.Reg[kRegC] = static_cast<std::uint8_t>(record.BC);
    cpu.Reg[kRegD] = static_cast<std::uint8_t>(record.DE >> 8);
    cpu.Reg[kRegE] = static_cast<std::uint8_t>(record.DE);
    cpu.Reg[kRegH] = static_cast<std::uint8_t>(record.HL >> 8);
    cpu.Reg[kRegL] = static_cast<std::uint8_t>(record.HL);
    cpu.Reg[kRegA] = static_cast<std::uint8_t>(record.AF >> 8);
    cpu.Flags = static_cast<std::uint8_t>(record.AF);
    const auto took = static_cast<std::uint16_t>(static_cast<std::uint16_t>(cpu.TStates) -
                                                 record.TStatesLow);
    cpu.TStates -= took;
    return true;
}

} // namespace corvane
