// The one record of the simulated machine: registers, flags, 64 KiB of RAM, T-states, the
// run-control flags, the program map left by the assembler and the memory-dump
// configuration, with the operations that belong to the state itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/machine_host.h"
#include "model/step_history.h"

namespace corvane {

// Flag bits of the 8085 flag byte. Bits 5, 3 and 1 carry no flag.
inline constexpr std::uint8_t kFlagS = 0x80;
inline constexpr std::uint8_t kFlagZ = 0x40;
inline constexpr std::uint8_t kFlagAC = 0x10;
inline constexpr std::uint8_t kFlagP = 0x04;
inline constexpr std::uint8_t kFlagCY = 0x01;

// Register slots: slot = 8085 register code + 1. Slot 7 (code 6, M) holds no register.
inline constexpr int kRegB = 1, kRegC = 2, kRegD = 3, kRegE = 4, kRegH = 5, kRegL = 6, kRegM = 7,
                     kRegA = 8;

// Entries of MachineState::AddressLine that name no single line.
inline constexpr std::int32_t kNoLine = -1;
inline constexpr std::int32_t kSeveralLines = -2;

// A source line that assembled code: its number, its address, and where its text lies in the
// CR LF text (End is just past its line break).
struct CodeLine {
    int Line = 0;
    int Address = 0;
    int Start = 0;
    int End = 0;

    // Characters of the line with its CR LF, plus one (the editor's selection takes one less).
    int Span() const { return End - Start + 1; }
};

// Animate runs the program one instruction at a time, showing each as a step does.
enum class SimulationMode { CompileOnly = 0, CompileAndRun = 1, Animate = 2 };

// The animation's speeds: kMinAnimationSpeed to kMaxAnimationSpeed instructions per second, or
// kFastestAnimation, one instruction per redraw of the windows.
inline constexpr int kFastestAnimation = 0;
inline constexpr int kMinAnimationSpeed = 1;
inline constexpr int kMaxAnimationSpeed = 100;

inline constexpr std::uint16_t kStartAddress = 0x1000;
inline constexpr std::uint16_t kResetSP = 0xFFF0;

// The machine state comes in named parts. MachineState joins them, so that every field keeps
// its one name (m.PC, m.Running, m.CodeLines ...) wherever the state is passed as a whole,
// while code that needs only one part can take just that part.

// The processor and its memory.
struct CpuState {
    // Reg[0] is unused so that Reg[code + 1] is the register with that code.
    std::array<std::uint8_t, 9> Reg{};
    std::uint8_t Flags = 0;
    std::uint16_t SP = kResetSP;
    std::uint16_t PC = kStartAddress;
    std::array<std::uint8_t, 0x10000> Memory{};
    // T-states since the current run began; -1 when there is no count yet.
    std::int64_t TStates = -1;
    std::uint16_t StartAddress = kStartAddress;

    std::uint8_t& A() { return Reg[kRegA]; }
    std::uint8_t A() const { return Reg[kRegA]; }
    // Register pairs are computed from their bytes, high byte first.
    std::uint16_t bc() const { return static_cast<std::uint16_t>(Reg[kRegB] << 8 | Reg[kRegC]); }
    std::uint16_t de() const { return static_cast<std::uint16_t>(Reg[kRegD] << 8 | Reg[kRegE]); }
    std::uint16_t hl() const { return static_cast<std::uint16_t>(Reg[kRegH] << 8 | Reg[kRegL]); }
};

// Whether and how a program runs, what stopped it, and what the user asked for meanwhile.
struct RunControl {
    bool Running = false;
    bool StepMode = false;
    bool StopRequested = false;
    bool BreakpointHit = false;
    bool MonitorMemory = true;
    bool MonitorRegisters = false;
    // The simulation window sets it, also while an animation goes on.
    int AnimationSpeed = 5;
    bool NeedsCompile = true;
    bool StartingUp = true;
    SimulationMode Mode = SimulationMode::CompileOnly;
    std::array<bool, 256> WarnedOpcodes{};
    // The source line of the next instruction; 0 when none is known.
    int CurrentLine = 0;
    std::string RuntimeErrorText;
};

// The program map left by the last assembly: one record per line that assembled code, in
// source order. Lines without code (blank, comment, label only) take no room, so that a text of
// millions of empty lines costs little more than the text itself. Lines are numbered from 1.
struct ProgramMap {
    int EntryAddress = -1;
    int LineCount = 0;
    std::vector<CodeLine> CodeLines;
    // The line that assembled the code at each address (kNoLine, or kSeveralLines when ;ORG
    // made more than one line assemble there), built once per assembly by BuildAddressLines so
    // that the engine finds the line of any address without searching. Empty until built.
    std::vector<std::int32_t> AddressLine;
    std::vector<int> Breakpoints; // in source order, duplicates kept
    std::string CompileErrorText;
    int ErrorLineStart = 0;
    int ErrorLineEnd = 0;

    int BreakpointCount() const { return static_cast<int>(Breakpoints.size()); }
    // The record of `line`, or nullptr when the line assembled no code.
    const CodeLine* CodeLineAt(int line) const;
    // The address of `line`'s code, or -1 when it has none.
    int LineAddress(int line) const {
        const CodeLine* code = CodeLineAt(line);
        return code ? code->Address : -1;
    }
};

// The memory dump's columns: MemColAddress[k] is the first address of column pair k + 1.
struct DumpLayout {
    int MemColCount = 3;
    int MemRowCount = 64;
    std::vector<std::int32_t> MemColAddress{0x1000, 0x2000, 0x3000};
    bool MemGridDirty = true;
};

// The program file the editor's text belongs to.
struct Document {
    std::string ProgramFileName;
    bool Modified = false;
};

// What the executed instructions changed, for stepping back. Assembling, a reset, Halt, the
// start of a new run and every hand edit of registers or memory clear it.
struct UndoLog {
    StepHistory History;
};

struct MachineState : CpuState, RunControl, ProgramMap, DumpLayout, Document, UndoLog {};

// Start-up values of the run flags and the program map; registers and memory are left to
// ResetCPU.
void InitMachineState(MachineState& m);

// Fills AddressLine from CodeLines: one entry per address, the program's lines in one pass.
void BuildAddressLines(MachineState& m);

// The processor reset: halts a running program, then clears registers, flags and memory,
// puts PC at StartAddress and SP at FFF0h, and redraws the views.
void ResetCPU(MachineState& m, MachineHost& host, bool showMessage);

// Ends the running program at once (the Halt command, and a reset during a run).
void HaltProgram(MachineState& m, MachineHost& host, bool showMessage);

// Stores one byte (direct entry, the driver's patches). The dump hears of the address unless
// a continuous run is going on with memory monitoring off; the dump maps it to its own cells.
inline void WriteMemory(MachineState& m, MachineHost& host, std::uint16_t address,
                        std::uint8_t value) {
    m.Memory[address] = value;
    m.History.Clear();
    if (m.MonitorMemory || !m.Running || m.StepMode) {
        DirtyRange written;
        written.Add(address);
        host.MemoryWritten(written);
    }
}

// The T-state panel's text: the count, "??" during a run, or that nothing runs.
std::string TStateText(const MachineState& m);

} // namespace corvane
