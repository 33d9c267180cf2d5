// The engine's public face: the 8085 of a MachineState, executed one instruction at a time or
// in a continuous run that ends on a stop condition. Registers, flags, PC, SP, T-states and
// memory stay in the MachineState; the engine works on copies of the registers while it runs
// and puts them back whenever anything outside it may look.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace corvane {

// Why execution stopped. None: the instruction ended and the program goes on.
enum class StopReason {
    None,
    Halted,        // HLT executed
    RuntimeError,  // PC reached an address no source line assembled (RuntimeErrorText says so)
    Budget,        // the instruction budget is spent
    Breakpoint,    // PC reached an address of the breakpoint set
    StopRequested, // the host set StopRequested, or cleared Running, during a yield
    Returned,      // a return instruction lifted SP above RunLimits::ReturnAbove
};

// Addresses at which a continuous run stops before executing the instruction there.
class BreakpointSet {
public:
    void Add(std::uint16_t address) {
        bits_[address >> 6] |= std::uint64_t{1} << (address & 63);
        empty_ = false;
    }
    bool Contains(std::uint16_t address) const {
        return (bits_[address >> 6] >> (address & 63)) & 1;
    }
    bool Empty() const { return empty_; }
    const std::uint64_t* Words() const { return bits_.data(); }

private:
    std::array<std::uint64_t, 0x10000 / 64> bits_{};
    bool empty_ = true;
};

struct RunLimits {
    std::uint64_t MaxInstructions = std::numeric_limits<std::uint64_t>::max();
    // Tested after every instruction only when there is a non-empty set.
    const BreakpointSet* Breakpoints = nullptr;
    // When 0..FFFFh: stop after a RET or a taken conditional return that leaves SP above this
    // level (the end of the subroutine a "step out" started in).
    std::int32_t ReturnAbove = -1;
};

struct RunResult {
    StopReason Reason = StopReason::None;
    std::uint64_t Executed = 0;
    // The address of the last instruction executed (meaningful when Executed > 0).
    std::uint16_t LastAddress = 0;
};

// A continuous run reads the host's clock once per this many instructions. The count is odd,
// so that a monitored loop is not always caught at the same point of its body (a loop of two
// instructions would otherwise show the same low byte of its counter at every redraw)...
inline constexpr std::uint64_t kInstructionsPerClockCheck = 4093;
// ...yields to the host when this many seconds have passed since its last yield...
inline constexpr double kYieldSeconds = 0.004;
// ...and, with "Monitor memory" or "Monitor registers" on, first shows the machine as it is
// when this many have passed since it last did: a display's frame, no more often.
inline constexpr double kMonitorSeconds = 0.016;

class Cpu {
public:
    // The address-to-line table must be whole (PrepareLineMap): it tells which addresses hold
    // assembled code.
    Cpu(MachineState& machine, const InstructionSet& table, MachineHost& host)
        : m_(machine), table_(table), host_(host) {}

    // Registers by their 8085 code: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 the byte at HL, 7 A.
    std::uint8_t Register(int code) const {
        return code == 6 ? m_.Memory[m_.hl()] : m_.Reg[static_cast<std::size_t>(code & 7) + 1];
    }
    std::uint8_t Flags() const { return m_.Flags; }
    std::uint16_t PC() const { return m_.PC; }
    std::uint16_t SP() const { return m_.SP; }
    std::int64_t TStates() const { return m_.TStates; }
    void SetPC(std::uint16_t pc) { m_.PC = pc; }

    // Step and Run write an undo record per instruction into MachineState::History while its
    // Enabled flag is set.

    // Executes the instruction at PC. HLT or a run-time error also clear Running. The
    // addresses the instruction stored to are added to `written`.
    StopReason Step(DirtyRange& written);

    // Undoes the newest instruction of MachineState::History (registers, flags, SP, PC,
    // T-states and the bytes it overwrote, which are added to `restored`). False when the log
    // is empty.
    bool StepBack(DirtyRange& restored);

    // Executes instructions until a stop condition. Every kInstructionsPerClockCheck
    // instructions it reads the host's clock and, when it is time, shows the monitored
    // registers and memory (MachineHost::ShowRegisters(true), MemoryWritten) and yields; the
    // host may set StopRequested or clear Running meanwhile, which ends the run. When the run
    // ends the monitored views hear of the final state once more.
    RunResult Run(const RunLimits& limits);

private:
    MachineState& m_;
    const InstructionSet& table_;
    MachineHost& host_;
};

} // namespace corvane
