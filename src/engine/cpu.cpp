// The run function of the engine and the session around it: instructions in stretches of up
// to kInstructionsPerClockCheck, then the clock, the monitors and the yield.
#include "engine/cpu.h"

#include <algorithm>
#include <string>

#include "engine/cpu_core.h"
#include "engine/execute.h"
#include "model/hex_text.h"

namespace corvane {

namespace engine_detail {

void WarnUnsupported(MachineState& m, MachineHost& host, const char* mnemonic, int op) {
    m.WarnedOpcodes[static_cast<std::size_t>(op)] = true;
    host.AppendProgress(std::string("Warning : Instruction ") + mnemonic + " (" +
                        HexPad(static_cast<std::uint64_t>(op), 2) + "H) not supported.");
}

namespace {

struct Stretch {
    StopReason reason = StopReason::None;
    std::uint64_t executed = 0;
    std::uint16_t lastAddress = 0;
};

// clang-format off
#define CORVANE_OP(n) \
    case n: if (!core.template Execute<n>()) goto halted; break;
#define CORVANE_OP16(h) \
    CORVANE_OP((h) + 0x0) CORVANE_OP((h) + 0x1) CORVANE_OP((h) + 0x2) CORVANE_OP((h) + 0x3) \
    CORVANE_OP((h) + 0x4) CORVANE_OP((h) + 0x5) CORVANE_OP((h) + 0x6) CORVANE_OP((h) + 0x7) \
    CORVANE_OP((h) + 0x8) CORVANE_OP((h) + 0x9) CORVANE_OP((h) + 0xA) CORVANE_OP((h) + 0xB) \
    CORVANE_OP((h) + 0xC) CORVANE_OP((h) + 0xD) CORVANE_OP((h) + 0xE) CORVANE_OP((h) + 0xF)
// clang-format on

// Up to `count` (at least 1) instructions with the registers in locals; the machine state is
// read at the start and written back at the end. After each instruction: PC on an address no
// line assembled is a run-time error; with kStops, PC on a breakpoint stops, and so does a
// return that lifts SP above `returnAbove` (when that is 0..FFFFh). With kRecord each
// instruction first writes its undo record into the machine's history.
template <bool kTrackWrites, bool kStops, bool kRecord>
[[gnu::noinline]] Stretch RunStretch(MachineState& m, MachineHost& host,
                                     const std::uint16_t* tstates, const std::int32_t* addressLines,
                                     const std::uint64_t* breakpoints, std::int32_t returnAbove,
                                     std::uint64_t count, DirtyRange& written) {
    Core<kTrackWrites, kRecord> core(m, host, tstates);
    if constexpr (kRecord) {
        core.checkpoints = m.History.Checkpoints();
        core.oldBytes = m.History.OldBytes();
        core.recorded = m.History.Count();
        core.bytes = m.History.Bytes();
    }
    std::uint64_t left = count;
    std::uint16_t here = core.pc;
    Stretch result;
    for (;;) {
        here = core.pc;
        const std::uint8_t opcode = core.mem[here];
        [[maybe_unused]] const std::uint16_t spBefore = core.sp;
        if constexpr (kRecord) core.BeginRecord();
        // clang-format off
        switch (opcode) {
            CORVANE_OP16(0x00) CORVANE_OP16(0x10) CORVANE_OP16(0x20) CORVANE_OP16(0x30)
            CORVANE_OP16(0x40) CORVANE_OP16(0x50) CORVANE_OP16(0x60) CORVANE_OP16(0x70)
            CORVANE_OP16(0x80) CORVANE_OP16(0x90) CORVANE_OP16(0xA0) CORVANE_OP16(0xB0)
            CORVANE_OP16(0xC0) CORVANE_OP16(0xD0) CORVANE_OP16(0xE0) CORVANE_OP16(0xF0)
        }
        // clang-format on
        --left;
        if (addressLines[core.pc] == kNoLine) [[unlikely]] {
            result.reason = StopReason::RuntimeError;
            break;
        }
        if constexpr (kStops) {
            if ((breakpoints[core.pc >> 6] >> (core.pc & 63)) & 1) [[unlikely]] {
                result.reason = StopReason::Breakpoint;
                break;
            }
            // RET is C9h, the conditional returns 11ccc000b; a taken one moves SP.
            if ((opcode == 0xC9 || (opcode & 0xC7) == 0xC0) && core.sp != spBefore &&
                static_cast<std::int32_t>(core.sp) > returnAbove && returnAbove >= 0) [[unlikely]] {
                result.reason = StopReason::Returned;
                break;
            }
        }
        if (left == 0) [[unlikely]]
            break;
    }
    // Only HLT's case jumps here, straight out of the switch and the loop: the other opcodes
    // pay no test for it.
    if (false) {
    halted:
        --left;
        result.reason = StopReason::Halted;
    }
    core.Save();
    if constexpr (kRecord) m.History.Commit(core.recorded, core.bytes);
    if constexpr (kTrackWrites) {
        if (core.firstWritten <= core.lastWritten) {
            written.Add(core.firstWritten);
            written.Add(core.lastWritten);
        }
    }
    result.executed = count - left;
    result.lastAddress = here;
    return result;
}

#undef CORVANE_OP16
#undef CORVANE_OP

// The stretch compiled for the run's options. Breakpoints and the return watch share one
// variant (kStops); an empty breakpoint set then has all its bits clear.
Stretch RunStretchOf(bool trackWrites, bool stops, bool record, MachineState& m, MachineHost& host,
                     const std::uint16_t* tstates, const std::int32_t* lines,
                     const std::uint64_t* breakpointWords, std::int32_t returnAbove,
                     std::uint64_t count, DirtyRange& written) {
    using Function =
        Stretch (*)(MachineState&, MachineHost&, const std::uint16_t*, const std::int32_t*,
                    const std::uint64_t*, std::int32_t, std::uint64_t, DirtyRange&);
    static constexpr Function kVariants[8] = {
        RunStretch<false, false, false>, RunStretch<false, false, true>,
        RunStretch<false, true, false>,  RunStretch<false, true, true>,
        RunStretch<true, false, false>,  RunStretch<true, false, true>,
        RunStretch<true, true, false>,   RunStretch<true, true, true>,
    };
    const int variant = (trackWrites ? 4 : 0) | (stops ? 2 : 0) | (record ? 1 : 0);
    return kVariants[variant](m, host, tstates, lines, breakpointWords, returnAbove, count,
                              written);
}

} // namespace

} // namespace engine_detail

StopReason Cpu::Step(DirtyRange& written) {
    PrepareLineMap(m_);
    // Instructions left out of the log would leave a gap that no step back can cross.
    if (!m_.History.Enabled) m_.History.Clear();
    const engine_detail::Stretch stretch = engine_detail::RunStretchOf(
        true, false, m_.History.Enabled, m_, host_, table_.TStatesOf.data(), m_.AddressLine.data(),
        nullptr, -1, 1, written);
    if (stretch.reason == StopReason::Halted) {
        m_.Running = false;
    } else if (stretch.reason == StopReason::RuntimeError) {
        m_.Running = false;
        m_.RuntimeErrorText = kMissingHlt;
    }
    return stretch.reason;
}

bool Cpu::StepBack(DirtyRange& restored) {
    std::uint64_t replay = 0;
    if (!m_.History.Rewind(m_, restored, replay)) return false;
    if (replay == 0) return true;
    PrepareLineMap(m_);
    // The instructions between the checkpoint and the one undone run again exactly as they ran,
    // recorded again; a warning they gave has been given.
    const auto warned = m_.WarnedOpcodes;
    m_.WarnedOpcodes.fill(true);
    DirtyRange replayed;
    engine_detail::RunStretchOf(false, false, true, m_, host_, table_.TStatesOf.data(),
                                m_.AddressLine.data(), nullptr, -1, replay, replayed);
    m_.WarnedOpcodes = warned;
    return true;
}

RunResult Cpu::Run(const RunLimits& limits) {
    PrepareLineMap(m_);
    if (!m_.History.Enabled) m_.History.Clear();
    RunResult result;
    if (limits.MaxInstructions == 0) {
        result.Reason = StopReason::Budget;
        return result;
    }
    const bool breakpoints = limits.Breakpoints != nullptr && !limits.Breakpoints->Empty();
    const bool watchReturn = limits.ReturnAbove >= 0 && limits.ReturnAbove <= 0xFFFF;
    static const BreakpointSet kNoBreakpoints;
    const std::uint64_t* breakpointWords = breakpoints
                                               ? limits.Breakpoints->Words()
                                               : (watchReturn ? kNoBreakpoints.Words() : nullptr);
    const std::int32_t returnAbove = watchReturn ? limits.ReturnAbove : -1;
    const std::uint16_t* tstates = table_.TStatesOf.data();
    const std::int32_t* lines = m_.AddressLine.data();
    DirtyRange written;
    auto showMonitors = [&] {
        if (m_.MonitorMemory && !written.Empty()) host_.MemoryWritten(written);
        written = DirtyRange{};
        if (m_.MonitorRegisters) host_.ShowRegisters(true);
    };

    double lastYield = host_.ClockSeconds();
    double lastMonitor = lastYield;
    for (;;) {
        const std::uint64_t count =
            std::min(kInstructionsPerClockCheck, limits.MaxInstructions - result.Executed);
        // The monitor flags can change only while the run yields, so each stretch reads them.
        const engine_detail::Stretch stretch = engine_detail::RunStretchOf(
            m_.MonitorMemory, breakpoints || watchReturn, m_.History.Enabled, m_, host_, tstates,
            lines, breakpointWords, returnAbove, count, written);
        result.Executed += stretch.executed;
        result.LastAddress = stretch.lastAddress;
        if (stretch.reason != StopReason::None) {
            result.Reason = stretch.reason;
            break;
        }
        if (result.Executed >= limits.MaxInstructions) {
            result.Reason = StopReason::Budget;
            break;
        }
        const double now = host_.ClockSeconds();
        if (now - lastYield < kYieldSeconds) continue;
        if ((m_.MonitorMemory || m_.MonitorRegisters) && now - lastMonitor >= kMonitorSeconds) {
            showMonitors();
            lastMonitor = now;
        }
        host_.Yield();
        lastYield = now;
        if (!m_.Running || m_.StopRequested) {
            result.Reason = StopReason::StopRequested;
            return result; // what the host did during the yield stands as it is
        }
    }

    if (result.Reason == StopReason::Halted) {
        m_.Running = false;
    } else if (result.Reason == StopReason::RuntimeError) {
        m_.Running = false;
        m_.RuntimeErrorText = kMissingHlt;
    }
    // The final state, exactly, for whatever watches.
    if (m_.MonitorMemory || m_.MonitorRegisters) showMonitors();
    return result;
}

} // namespace corvane
