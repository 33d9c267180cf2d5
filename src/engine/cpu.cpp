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
// line assembled is a run-time error, and PC on a breakpoint stops (kBreakpoints only).
template <bool kTrackWrites, bool kBreakpoints>
[[gnu::noinline]] Stretch RunStretch(MachineState& m, MachineHost& host,
                                     const std::uint16_t* tstates, const std::int32_t* addressLines,
                                     const std::uint64_t* breakpoints, std::uint64_t count,
                                     DirtyRange& written) {
    Core<kTrackWrites> core(m, host, tstates);
    std::uint64_t left = count;
    std::uint16_t here = core.pc;
    Stretch result;
    for (;;) {
        here = core.pc;
        // clang-format off
        switch (core.mem[here]) {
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
        if constexpr (kBreakpoints) {
            if ((breakpoints[core.pc >> 6] >> (core.pc & 63)) & 1) [[unlikely]] {
                result.reason = StopReason::Breakpoint;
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

Stretch RunStretchOf(bool trackWrites, bool breakpoints, MachineState& m, MachineHost& host,
                     const std::uint16_t* tstates, const std::int32_t* lines,
                     const std::uint64_t* breakpointWords, std::uint64_t count,
                     DirtyRange& written) {
    if (trackWrites)
        return breakpoints ? RunStretch<true, true>(m, host, tstates, lines, breakpointWords, count,
                                                    written)
                           : RunStretch<true, false>(m, host, tstates, lines, breakpointWords,
                                                     count, written);
    return breakpoints
               ? RunStretch<false, true>(m, host, tstates, lines, breakpointWords, count, written)
               : RunStretch<false, false>(m, host, tstates, lines, breakpointWords, count, written);
}

} // namespace

} // namespace engine_detail

StopReason Cpu::Step(DirtyRange& written) {
    PrepareLineMap(m_);
    const engine_detail::Stretch stretch =
        engine_detail::RunStretchOf(true, false, m_, host_, table_.TStatesOf.data(),
                                    m_.AddressLine.data(), nullptr, 1, written);
    if (stretch.reason == StopReason::Halted) {
        m_.Running = false;
    } else if (stretch.reason == StopReason::RuntimeError) {
        m_.Running = false;
        m_.RuntimeErrorText = kMissingHlt;
    }
    return stretch.reason;
}

RunResult Cpu::Run(const RunLimits& limits) {
    PrepareLineMap(m_);
    RunResult result;
    if (limits.MaxInstructions == 0) {
        result.Reason = StopReason::Budget;
        return result;
    }
    const bool breakpoints = limits.Breakpoints != nullptr && !limits.Breakpoints->Empty();
    const std::uint64_t* breakpointWords = breakpoints ? limits.Breakpoints->Words() : nullptr;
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
        const engine_detail::Stretch stretch =
            engine_detail::RunStretchOf(m_.MonitorMemory, breakpoints, m_, host_, tstates, lines,
                                        breakpointWords, count, written);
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
