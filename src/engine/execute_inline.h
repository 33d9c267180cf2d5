// The body of the execution engine, kept in a header so that the run loop can inline it.
// Decoding follows the octal fields of the opcode (ddd = bits 5-3, sss = bits 2-0, the row
// op >> 4), as the 8085's own encoding does; `Execute<op>` resolves the fields at compile time
// and the dispatch is one switch over all 256 opcodes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/execute.h"
#include "engine/flags.h"
#include "model/hex_text.h"

namespace corvane::engine_detail {

// The one-time warning for an instruction the simulator only skips (no interrupts, no ports).
[[gnu::noinline, gnu::cold]] inline void WarnUnsupported(MachineState &m, MachineHost &host,
                                                         const char *mnemonic, int op) {
    m.WarnedOpcodes[static_cast<std::size_t>(op)] = true;
    host.AppendProgress(std::string("Warning : Instruction ") + mnemonic + " (" +
                        HexPad(static_cast<std::uint64_t>(op), 2) + "H) not supported.");
}

class Cpu {
public:
    // A Cpu lives for a stretch of instructions. It works on its own copies of PC, the T-state
    // count and the current line, which the compiler can then keep in registers (the engine's
    // byte stores into Memory would otherwise force a reload after each of them); Store() puts
    // them back before anything outside the engine may look. The line map cannot change while
    // a Cpu exists (nothing reassembles during a run), so its tables are taken once; the caller
    // has made them whole with EnsureLineMap.
    Cpu(MachineState &machine, const InstructionSet &table, MachineHost &host)
        : m(machine), tstates(table.TStatesOf.data()), host(host),
          addressLines(machine.AddressLine.data()), lineCount(machine.LineCount), pc(machine.PC),
          tcount(machine.TStates), currentLine(machine.CurrentLine) {}

    void Store() {
        m.PC = pc;
        m.TStates = tcount;
        m.CurrentLine = currentLine;
    }

    MachineState &m;
    const std::uint16_t *const tstates;
    MachineHost &host;
    const std::int32_t *const addressLines;
    const int lineCount;
    std::uint16_t pc;
    std::int64_t tcount;
    int currentLine;

    [[gnu::always_inline]] std::uint8_t GetReg(int code) const {
        return code == 6 ? m.Memory[m.hl()] : m.Reg[static_cast<std::size_t>(code) + 1];
    }
    [[gnu::always_inline]] void SetReg(int code, std::uint8_t value) {
        if (code == 6)
            WriteMemory(m, host, m.hl(), value);
        else
            m.Reg[static_cast<std::size_t>(code) + 1] = value;
    }
    [[gnu::always_inline]] std::uint16_t GetPair(int code) const {
        if (code == 3)
            return m.SP;
        return static_cast<std::uint16_t>(m.Reg[2 * static_cast<std::size_t>(code) + 1] << 8 |
                                          m.Reg[2 * static_cast<std::size_t>(code) + 2]);
    }
    [[gnu::always_inline]] void SetPair(int code, unsigned value) {
        const auto v = static_cast<std::uint16_t>(value);
        if (code == 3) {
            m.SP = v;
        } else {
            m.Reg[2 * static_cast<std::size_t>(code) + 1] = static_cast<std::uint8_t>(v >> 8);
            m.Reg[2 * static_cast<std::size_t>(code) + 2] = static_cast<std::uint8_t>(v);
        }
    }
    [[gnu::always_inline]] std::uint8_t Read(unsigned address) const {
        return m.Memory[static_cast<std::uint16_t>(address)];
    }
    [[gnu::always_inline]] std::uint16_t Read16(unsigned address) const {
        return static_cast<std::uint16_t>(Read(address) | Read(address + 1) << 8);
    }
    [[gnu::always_inline]] void Write(unsigned address, std::uint8_t value) {
        WriteMemory(m, host, static_cast<std::uint16_t>(address), value);
    }
    [[gnu::always_inline]] void Push(std::uint8_t high, std::uint8_t low) {
        Write(m.SP - 1u, high);
        Write(m.SP - 2u, low);
        m.SP = static_cast<std::uint16_t>(m.SP - 2);
    }
    [[gnu::always_inline]] std::uint16_t Pop() {
        const std::uint16_t value = Read16(m.SP);
        m.SP = static_cast<std::uint16_t>(m.SP + 2);
        return value;
    }

    [[gnu::always_inline]] void SetFlags(std::uint8_t mask, unsigned values) {
        m.Flags = static_cast<std::uint8_t>((m.Flags & ~mask) | (values & mask));
    }
    [[gnu::always_inline]] int Carry() const { return m.Flags & kFlagCY; }

    // The eight register and immediate arithmetic/logic operations, by the ddd field.
    [[gnu::always_inline]] void Alu(int operation, std::uint8_t x) {
        const int a = m.A();
        switch (operation) {
        case 0: Add(a, x, 0); break;                                     // ADD, ADI
        case 1: Add(a, x, Carry()); break;                               // ADC, ACI
        case 2: Subtract(a, x, 0, true); break;                          // SUB, SUI
        case 3: Subtract(a, x, Carry(), true); break;                    // SBB, SBI
        case 4: Logic(static_cast<std::uint8_t>(a & x), kFlagAC); break; // ANA, ANI: AC is set
        case 5: Logic(static_cast<std::uint8_t>(a ^ x), 0); break;       // XRA, XRI
        case 6: Logic(static_cast<std::uint8_t>(a | x), 0); break;       // ORA, ORI
        default: Subtract(a, x, 0, false); break; // CMP, CPI: flags as SUB, A unchanged
        }
    }
    [[gnu::always_inline]] void Add(int a, int x, int k) {
        const int r = a + x + k;
        const bool ac = (a & 0xF) + (x & 0xF) + k > 0xF;
        m.A() = static_cast<std::uint8_t>(r);
        SetFlags(kFlagS | kFlagZ | kFlagAC | kFlagP | kFlagCY,
                 kSZP[r & 0xFF] | (ac ? kFlagAC : 0) | (r > 0xFF ? kFlagCY : 0));
    }
    // AC here means a borrow out of the low nibble.
    [[gnu::always_inline]] void Subtract(int a, int x, int k, bool store) {
        const int r = a - x - k;
        const bool ac = (a & 0xF) - (x & 0xF) - k < 0;
        if (store)
            m.A() = static_cast<std::uint8_t>(r);
        SetFlags(kFlagS | kFlagZ | kFlagAC | kFlagP | kFlagCY,
                 kSZP[r & 0xFF] | (ac ? kFlagAC : 0) | (r < 0 ? kFlagCY : 0));
    }
    [[gnu::always_inline]] void Logic(std::uint8_t result, std::uint8_t ac) {
        m.A() = result;
        SetFlags(kFlagS | kFlagZ | kFlagAC | kFlagP | kFlagCY, kSZP[result] | ac);
    }

    void Warn(const char *mnemonic, int op) {
        if (!m.WarnedOpcodes[static_cast<std::size_t>(op)]) [[unlikely]]
            WarnUnsupported(m, host, mnemonic, op);
    }

    // Executes opcode `op`; returns the extra T-states of a taken conditional instruction.
    template <int op> int Execute();

    // Follows the source line of PC after an instruction; see ExecuteInstruction.
    void TrackLine(bool locateOnly);
};

template <int op> [[gnu::always_inline]] inline int Cpu::Execute() {
    constexpr int sss = op & 7;
    constexpr int ddd = (op >> 3) & 7;
    constexpr int rp = (op >> 4) & 3;
    constexpr int low = op & 0xF;
    const std::uint16_t here = pc;

    if constexpr (op == 0x76) { // HLT
        m.Running = false;
        pc = static_cast<std::uint16_t>(here + 1);
    } else if constexpr (op <= 0x3F) {
        if constexpr (sss == 1 && low == 1) { // LXI rp
            SetPair(rp, Read16(here + 1u));
            pc = static_cast<std::uint16_t>(here + 3);
        } else if constexpr (sss == 1) { // DAD rp: only CY changes
            const unsigned sum = unsigned{GetPair(rp)} + m.hl();
            SetFlags(kFlagCY, sum > 0xFFFF ? kFlagCY : 0);
            SetPair(2, sum);
            pc = static_cast<std::uint16_t>(here + 1);
        } else if constexpr (sss == 2 && rp <= 1) { // STAX / LDAX B, D
            if constexpr (low == 2)
                Write(GetPair(rp), m.A());
            else
                m.A() = Read(GetPair(rp));
            pc = static_cast<std::uint16_t>(here + 1);
        } else if constexpr (sss == 2) { // SHLD, STA, LHLD, LDA
            const std::uint16_t address = Read16(here + 1u);
            if constexpr (op == 0x22) {
                Write(address, m.Reg[kRegL]);
                Write(address + 1u, m.Reg[kRegH]);
            } else if constexpr (op == 0x32) {
                Write(address, m.A());
            } else if constexpr (op == 0x2A) {
                m.Reg[kRegL] = Read(address);
                m.Reg[kRegH] = Read(address + 1u);
            } else {
                m.A() = Read(address);
            }
            pc = static_cast<std::uint16_t>(here + 3);
        } else if constexpr (sss == 3) { // INX, DCX: no flags
            SetPair(rp, low == 3 ? GetPair(rp) + 1u : GetPair(rp) - 1u);
            pc = static_cast<std::uint16_t>(here + 1);
        } else if constexpr (sss == 4 || sss == 5) { // INR, DCR: CY untouched
            const int v = GetReg(ddd) + (sss == 4 ? 1 : -1);
            const bool ac = sss == 4 ? (v & 0xF) == 0 : (v & 0xF) == 0xF;
            SetReg(ddd, static_cast<std::uint8_t>(v));
            SetFlags(kFlagS | kFlagZ | kFlagAC | kFlagP, kSZP[v & 0xFF] | (ac ? kFlagAC : 0));
            pc = static_cast<std::uint16_t>(here + 1);
        } else if constexpr (sss == 6) { // MVI
            SetReg(ddd, Read(here + 1u));
            pc = static_cast<std::uint16_t>(here + 2);
        } else {
            const int a = m.A();
            if constexpr (op == 0x07) { // RLC
                m.A() = static_cast<std::uint8_t>(a << 1 | a >> 7);
                SetFlags(kFlagCY, static_cast<unsigned>(a >> 7));
            } else if constexpr (op == 0x0F) { // RRC
                m.A() = static_cast<std::uint8_t>((a & 1) << 7 | a >> 1);
                SetFlags(kFlagCY, static_cast<unsigned>(a & 1));
            } else if constexpr (op == 0x17) { // RAL
                m.A() = static_cast<std::uint8_t>(a << 1 | Carry());
                SetFlags(kFlagCY, static_cast<unsigned>(a >> 7));
            } else if constexpr (op == 0x1F) { // RAR
                m.A() = static_cast<std::uint8_t>(Carry() << 7 | a >> 1);
                SetFlags(kFlagCY, static_cast<unsigned>(a & 1));
            } else if constexpr (op == 0x27) { // DAA; it never clears CY
                int t = a;
                if ((a & 0xF) > 9 || (m.Flags & kFlagAC)) {
                    t += 6;
                    SetFlags(kFlagAC, (a & 0xF) + 6 > 0xF ? kFlagAC : 0);
                }
                if (t / 16 > 9 || Carry()) {
                    t += 0x60;
                    if (t > 0xFF)
                        m.Flags |= kFlagCY;
                }
                m.A() = static_cast<std::uint8_t>(t);
                SetFlags(kFlagS | kFlagZ | kFlagP, kSZP[t & 0xFF]);
            } else if constexpr (op == 0x2F) { // CMA
                m.A() = static_cast<std::uint8_t>(~a);
            } else if constexpr (op == 0x37) { // STC
                m.Flags |= kFlagCY;
            } else if constexpr (op == 0x3F) { // CMC
                m.Flags ^= kFlagCY;
            } else if constexpr (op == 0x20) { // RIM: no interrupt system, A unchanged
                Warn("RIM", op);
            } else if constexpr (op == 0x30) { // SIM
                Warn("SIM", op);
            } // NOP and the undefined 08h, 10h, 18h, 28h, 38h do nothing
            pc = static_cast<std::uint16_t>(here + 1);
        }
    } else if constexpr (op <= 0x7F) { // MOV ddd, sss
        SetReg(ddd, GetReg(sss));
        pc = static_cast<std::uint16_t>(here + 1);
    } else if constexpr (op <= 0xBF) { // ADD ... CMP with a register
        Alu(ddd, GetReg(sss));
        pc = static_cast<std::uint16_t>(here + 1);
    } else if constexpr (sss == 0) { // Rcc
        if (ConditionMet(m.Flags, ddd)) {
            pc = Pop();
            return 6;
        }
        pc = static_cast<std::uint16_t>(here + 1);
    } else if constexpr (sss == 1 && low == 1) { // POP
        const std::uint16_t value = Pop();
        if constexpr (rp == 3) {
            m.Flags = static_cast<std::uint8_t>(value); // all eight bits as stored
            m.A() = static_cast<std::uint8_t>(value >> 8);
        } else {
            SetPair(rp, value);
        }
        pc = static_cast<std::uint16_t>(here + 1);
    } else if constexpr (sss == 1) {
        if constexpr (op == 0xC9)
            pc = Pop(); // RET
        else if constexpr (op == 0xE9)
            pc = m.hl(); // PCHL
        else if constexpr (op == 0xF9) {
            m.SP = m.hl();
            pc = static_cast<std::uint16_t>(here + 1);
        } // SPHL
        else
            pc = static_cast<std::uint16_t>(here + 1); // D9h: undefined
    } else if constexpr (sss == 2) {                   // Jcc
        if (ConditionMet(m.Flags, ddd)) {
            pc = Read16(here + 1u);
            return 3;
        }
        pc = static_cast<std::uint16_t>(here + 3);
    } else if constexpr (sss == 3) {
        if constexpr (op == 0xC3) { // JMP
            pc = Read16(here + 1u);
        } else if constexpr (op == 0xD3 || op == 0xDB) { // OUT, IN: the port byte is skipped
            Warn(op == 0xD3 ? "OUT" : "IN", op);
            pc = static_cast<std::uint16_t>(here + 2);
        } else if constexpr (op == 0xE3) { // XTHL
            const std::uint8_t low = Read(m.SP), high = Read(m.SP + 1u);
            Write(m.SP, m.Reg[kRegL]);
            Write(m.SP + 1u, m.Reg[kRegH]);
            m.Reg[kRegL] = low;
            m.Reg[kRegH] = high;
            pc = static_cast<std::uint16_t>(here + 1);
        } else if constexpr (op == 0xEB) { // XCHG
            std::swap(m.Reg[kRegD], m.Reg[kRegH]);
            std::swap(m.Reg[kRegE], m.Reg[kRegL]);
            pc = static_cast<std::uint16_t>(here + 1);
        } else if constexpr (op == 0xF3 || op == 0xFB) { // DI, EI
            Warn(op == 0xF3 ? "DI" : "EI", op);
            pc = static_cast<std::uint16_t>(here + 1);
        } else { // CBh: undefined
            pc = static_cast<std::uint16_t>(here + 1);
        }
    } else if constexpr (sss == 4) { // Ccc
        if (ConditionMet(m.Flags, ddd)) {
            const std::uint16_t target = Read16(here + 1u);
            const auto back = static_cast<std::uint16_t>(here + 3);
            Push(static_cast<std::uint8_t>(back >> 8), static_cast<std::uint8_t>(back));
            pc = target;
            return 9;
        }
        pc = static_cast<std::uint16_t>(here + 3);
    } else if constexpr (sss == 5 && low == 5) { // PUSH
        if constexpr (rp == 3)
            Push(m.A(), m.Flags);
        else
            Push(m.Reg[2 * static_cast<std::size_t>(rp) + 1],
                 m.Reg[2 * static_cast<std::size_t>(rp) + 2]);
        pc = static_cast<std::uint16_t>(here + 1);
    } else if constexpr (sss == 5) {
        if constexpr (op == 0xCD) { // CALL
            const std::uint16_t target = Read16(here + 1u);
            const auto back = static_cast<std::uint16_t>(here + 3);
            Push(static_cast<std::uint8_t>(back >> 8), static_cast<std::uint8_t>(back));
            pc = target;
        } else { // DDh, EDh, FDh: undefined
            pc = static_cast<std::uint16_t>(here + 1);
        }
    } else if constexpr (sss == 6) { // ADI ... CPI
        Alu(ddd, Read(here + 1u));
        pc = static_cast<std::uint16_t>(here + 2);
    } else { // RST: no interrupt system, nothing is pushed
        Warn("RST", op);
        pc = static_cast<std::uint16_t>(here + 1);
    }
    return 0;
}

// The address table must hold one entry per address and CurrentLine must lie within the
// program. The assembler and the run commands keep it so; this repairs a state edited by hand
// or left by a failed assembly (the check stays out of the per-instruction path).
inline void EnsureLineMap(MachineState &m) {
    if (m.LineCount < 0) {
        m.LineCount = 0;
        m.AddressLine.clear();
    }
    if (m.AddressLine.size() != 0x10000)
        BuildAddressLines(m);
    if (m.CurrentLine < 0 || m.CurrentLine > m.LineCount)
        m.CurrentLine = 0;
}

// The line of `pc` where ;ORG made several lines assemble there, as a search of the line map
// finds it: `fromLine` itself when `takeFromLine` and it holds `pc` (the line after the one
// just executed), otherwise the nearest such line before `fromLine`, then the first from it on.
inline int SearchSharedAddress(const MachineState &m, int fromLine, int pc, bool takeFromLine) {
    const auto &codes = m.CodeLines;
    const auto from = static_cast<std::size_t>(
        std::lower_bound(codes.begin(), codes.end(), fromLine,
                         [](const CodeLine &code, int line) { return code.Line < line; }) -
        codes.begin());
    if (takeFromLine && from < codes.size() && codes[from].Line == fromLine &&
        codes[from].Address == pc)
        return fromLine;
    for (std::size_t i = from; i-- > 0;)
        if (codes[i].Address == pc)
            return codes[i].Line;
    for (std::size_t i = from; i < codes.size() && codes[i].Line <= m.LineCount; ++i)
        if (codes[i].Address == pc)
            return codes[i].Line;
    return 0;
}

[[gnu::always_inline]] inline void Cpu::TrackLine(bool locateOnly) {
    // A run that has just ended (HLT) only steps the current line on by one; nothing is looked up.
    if (!m.Running) {
        if (!locateOnly && currentLine < lineCount)
            ++currentLine;
        return;
    }
    int found = addressLines[pc];
    // One unsigned test covers no line, several lines, and a line past the program's end.
    if (static_cast<unsigned>(found - 1) >= static_cast<unsigned>(lineCount)) [[unlikely]] {
        // The line after the one just executed, where the search for a shared address starts.
        const int next = !locateOnly && currentLine < lineCount ? currentLine + 1 : currentLine;
        found = found == kSeveralLines
                    ? SearchSharedAddress(m, next, pc, !locateOnly && !m.StepMode)
                    : 0;
        if (found <= 0 || found > lineCount) {
            currentLine = next;
            if (!locateOnly) {
                m.RuntimeErrorText = kMissingHlt;
                m.Running = false;
            }
            return;
        }
    }
    currentLine = found;
    if (locateOnly || m.StepMode) [[unlikely]] {
        if (const CodeLine *code = m.CodeLineAt(found))
            host.SelectEditorRange(code->Start, code->Span() - 1);
    }
}

// clang-format off
#define CORVANE_OP(n) \
    case n: extra = cpu.Execute<n>(); break;
#define CORVANE_OP16(h) \
    CORVANE_OP((h) + 0x0) CORVANE_OP((h) + 0x1) CORVANE_OP((h) + 0x2) CORVANE_OP((h) + 0x3) \
    CORVANE_OP((h) + 0x4) CORVANE_OP((h) + 0x5) CORVANE_OP((h) + 0x6) CORVANE_OP((h) + 0x7) \
    CORVANE_OP((h) + 0x8) CORVANE_OP((h) + 0x9) CORVANE_OP((h) + 0xA) CORVANE_OP((h) + 0xB) \
    CORVANE_OP((h) + 0xC) CORVANE_OP((h) + 0xD) CORVANE_OP((h) + 0xE) CORVANE_OP((h) + 0xF)
// clang-format on

// One instruction of a run: execute, count T-states, monitor, follow the source line. The
// caller stores the Cpu's PC, T-states and line back into the machine state afterwards.
// kMayMonitor false leaves out the register-monitoring test: the run loop uses it for stretches
// of instructions that start with monitoring off, since the flag changes only during a yield.
template <bool kMayMonitor = true>
[[gnu::always_inline]] inline void Step(Cpu &cpu, bool locateOnly) {
    MachineState &m = cpu.m;
    if (!locateOnly) {
        const std::uint8_t op = m.Memory[cpu.pc];
        int extra = 0;
        // clang-format off
        switch (op) {
            CORVANE_OP16(0x00) CORVANE_OP16(0x10) CORVANE_OP16(0x20) CORVANE_OP16(0x30)
            CORVANE_OP16(0x40) CORVANE_OP16(0x50) CORVANE_OP16(0x60) CORVANE_OP16(0x70)
            CORVANE_OP16(0x80) CORVANE_OP16(0x90) CORVANE_OP16(0xA0) CORVANE_OP16(0xB0)
            CORVANE_OP16(0xC0) CORVANE_OP16(0xD0) CORVANE_OP16(0xE0) CORVANE_OP16(0xF0)
        }
        // clang-format on
        cpu.tcount += cpu.tstates[op] + extra;
        if constexpr (kMayMonitor) {
            if (m.MonitorRegisters) {
                cpu.Store();
                cpu.host.ShowRegisters(true);
                cpu.host.Yield();
            }
        }
    }
    cpu.TrackLine(locateOnly);
}

#undef CORVANE_OP16
#undef CORVANE_OP

} // namespace corvane::engine_detail
