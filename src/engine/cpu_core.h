// The body of the engine, private to src/engine. A Core holds the working registers as plain
// values; living as a local of the run function, with every member inlined, its fields become
// machine registers, and the byte stores into memory (through a bare pointer) cannot alias
// them. Decoding follows the octal fields of the opcode (ddd = bits 5-3, sss = bits 2-0, the
// register pair bits 5-4), as the 8085's own encoding does; `Execute<op>` resolves the fields
// at compile time and the dispatch is one switch over all 256 opcodes.
#pragma once

#include <cstdint>

#include "engine/flags.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"

namespace corvane::engine_detail {

// The one-time warning for an instruction the simulator only skips (no interrupts, no ports).
[[gnu::noinline, gnu::cold]] void WarnUnsupported(MachineState& m, MachineHost& host,
                                                  const char* mnemonic, int op);

// kTrackWrites: record the range of stored addresses, for the memory monitor.
// kRecord: write an undo record per instruction (BeginRecord) with the bytes it overwrites.
template <bool kTrackWrites, bool kRecord = false> struct Core {
    Core(MachineState& machine, MachineHost& h, const std::uint16_t* tstateTable)
        : m(machine), host(h), mem(machine.Memory.data()), ts(tstateTable), bc(machine.bc()),
          de(machine.de()), hl(machine.hl()), sp(machine.SP), pc(machine.PC), a(machine.Reg[kRegA]),
          f(machine.Flags), t(machine.TStates) {}

    // Puts the working registers back into the machine state.
    void Save() const {
        m.Reg[kRegB] = static_cast<std::uint8_t>(bc >> 8);
        m.Reg[kRegC] = static_cast<std::uint8_t>(bc);
        m.Reg[kRegD] = static_cast<std::uint8_t>(de >> 8);
        m.Reg[kRegE] = static_cast<std::uint8_t>(de);
        m.Reg[kRegH] = static_cast<std::uint8_t>(hl >> 8);
        m.Reg[kRegL] = static_cast<std::uint8_t>(hl);
        m.Reg[kRegA] = a;
        m.Flags = f;
        m.SP = sp;
        m.PC = pc;
        m.TStates = t;
    }

    MachineState& m;
    MachineHost& host;
    std::uint8_t* const mem;
    const std::uint16_t* const ts;
    std::uint16_t bc, de, hl, sp, pc;
    std::uint8_t a, f;
    std::int64_t t;
    std::int32_t firstWritten = 0x10000, lastWritten = -1;
    // The undo log (kRecord only): its rings and the counts of instructions and old bytes.
    StepCheckpoint* checkpoints = nullptr;
    std::uint32_t* oldBytes = nullptr;
    std::uint64_t recorded = 0;
    std::uint64_t bytes = 0;

    // Before each instruction: every 64th leaves a checkpoint of the registers.
    [[gnu::always_inline]] void BeginRecord() {
        if ((recorded & StepHistory::kCheckpointMask) == 0) [[unlikely]] {
            checkpoints[(recorded >> StepHistory::kCheckpointShift) &
                        (StepHistory::kCheckpoints - 1)] = {pc, sp, bc, de, hl, a, f, t, bytes};
        }
        ++recorded;
    }

    [[gnu::always_inline]] std::uint8_t Read(unsigned address) const {
        return mem[static_cast<std::uint16_t>(address)];
    }
    [[gnu::always_inline]] std::uint16_t Read16(unsigned address) const {
        return static_cast<std::uint16_t>(Read(address) | Read(address + 1) << 8);
    }
    [[gnu::always_inline]] void Write(unsigned address, std::uint8_t value) {
        const auto at = static_cast<std::uint16_t>(address);
        if constexpr (kRecord) {
            oldBytes[static_cast<std::size_t>(bytes) & StepHistory::kByteMask] =
                at | std::uint32_t{mem[at]} << 16;
            ++bytes;
        }
        mem[at] = value;
        if constexpr (kTrackWrites) {
            firstWritten = at < firstWritten ? at : firstWritten;
            lastWritten = at > lastWritten ? at : lastWritten;
        }
    }

    // Registers by code; 6 is the byte at HL.
    template <int code> [[gnu::always_inline]] std::uint8_t Get() const {
        if constexpr (code == 0)
            return static_cast<std::uint8_t>(bc >> 8);
        else if constexpr (code == 1)
            return static_cast<std::uint8_t>(bc);
        else if constexpr (code == 2)
            return static_cast<std::uint8_t>(de >> 8);
        else if constexpr (code == 3)
            return static_cast<std::uint8_t>(de);
        else if constexpr (code == 4)
            return static_cast<std::uint8_t>(hl >> 8);
        else if constexpr (code == 5)
            return static_cast<std::uint8_t>(hl);
        else if constexpr (code == 6)
            return mem[hl];
        else
            return a;
    }
    template <int code> [[gnu::always_inline]] void Set(std::uint8_t v) {
        if constexpr (code == 0)
            bc = static_cast<std::uint16_t>((bc & 0x00FF) | v << 8);
        else if constexpr (code == 1)
            bc = static_cast<std::uint16_t>((bc & 0xFF00) | v);
        else if constexpr (code == 2)
            de = static_cast<std::uint16_t>((de & 0x00FF) | v << 8);
        else if constexpr (code == 3)
            de = static_cast<std::uint16_t>((de & 0xFF00) | v);
        else if constexpr (code == 4)
            hl = static_cast<std::uint16_t>((hl & 0x00FF) | v << 8);
        else if constexpr (code == 5)
            hl = static_cast<std::uint16_t>((hl & 0xFF00) | v);
        else if constexpr (code == 6)
            Write(hl, v);
        else
            a = v;
    }
    // Register pairs by code: 0 BC, 1 DE, 2 HL, 3 SP.
    template <int rp> [[gnu::always_inline]] std::uint16_t& Pair() {
        if constexpr (rp == 0)
            return bc;
        else if constexpr (rp == 1)
            return de;
        else if constexpr (rp == 2)
            return hl;
        else
            return sp;
    }

    [[gnu::always_inline]] void Push(std::uint16_t value) {
        Write(sp - 1u, static_cast<std::uint8_t>(value >> 8));
        Write(sp - 2u, static_cast<std::uint8_t>(value));
        sp = static_cast<std::uint16_t>(sp - 2);
    }
    [[gnu::always_inline]] std::uint16_t Pop() {
        const std::uint16_t value = Read16(sp);
        sp = static_cast<std::uint16_t>(sp + 2);
        return value;
    }

    // Bits 5, 3 and 1 carry no flag; whatever POP PSW put there stays.
    static constexpr std::uint8_t kAllFlags = kFlagS | kFlagZ | kFlagAC | kFlagP | kFlagCY;
    [[gnu::always_inline]] void SetFlags(std::uint8_t mask, unsigned values) {
        f = static_cast<std::uint8_t>((f & ~mask) | (values & mask));
    }
    [[gnu::always_inline]] int Carry() const { return f & kFlagCY; }

    // The eight register and immediate arithmetic/logic operations, by the ddd field.
    template <int operation> [[gnu::always_inline]] void Alu(std::uint8_t x) {
        const int acc = a;
        if constexpr (operation == 0)
            Add(acc, x, 0); // ADD, ADI
        else if constexpr (operation == 1)
            Add(acc, x, Carry()); // ADC, ACI
        else if constexpr (operation == 2)
            Subtract(acc, x, 0, true); // SUB, SUI
        else if constexpr (operation == 3)
            Subtract(acc, x, Carry(), true); // SBB, SBI
        else if constexpr (operation == 4)
            Logic(static_cast<std::uint8_t>(acc & x), kFlagAC); // ANA: AC set
        else if constexpr (operation == 5)
            Logic(static_cast<std::uint8_t>(acc ^ x), 0); // XRA, XRI
        else if constexpr (operation == 6)
            Logic(static_cast<std::uint8_t>(acc | x), 0); // ORA, ORI
        else
            Subtract(acc, x, 0, false); // CMP, CPI: flags as SUB, A unchanged
    }
    [[gnu::always_inline]] void Add(int x, int y, int k) {
        const int r = x + y + k;
        const bool ac = (x & 0xF) + (y & 0xF) + k > 0xF;
        a = static_cast<std::uint8_t>(r);
        SetFlags(kAllFlags, kSZP[r & 0xFF] | (ac ? kFlagAC : 0) | (r > 0xFF ? kFlagCY : 0));
    }
    // AC here means a borrow out of the low nibble.
    [[gnu::always_inline]] void Subtract(int x, int y, int k, bool store) {
        const int r = x - y - k;
        const bool ac = (x & 0xF) - (y & 0xF) - k < 0;
        if (store) a = static_cast<std::uint8_t>(r);
        SetFlags(kAllFlags, kSZP[r & 0xFF] | (ac ? kFlagAC : 0) | (r < 0 ? kFlagCY : 0));
    }
    [[gnu::always_inline]] void Logic(std::uint8_t result, std::uint8_t ac) {
        a = result;
        SetFlags(kAllFlags, kSZP[result] | ac);
    }

    [[gnu::always_inline]] void Warn(const char* mnemonic, int op) {
        if (!m.WarnedOpcodes[static_cast<std::size_t>(op)]) [[unlikely]]
            WarnUnsupported(m, host, mnemonic, op);
    }

    [[gnu::always_inline]] void Next(int length) { pc = static_cast<std::uint16_t>(pc + length); }

    // Executes opcode `op` and counts its T-states; false only for HLT.
    template <int op> [[gnu::always_inline]] bool Execute();
};

template <bool kTrackWrites, bool kRecord>
template <int op>
[[gnu::always_inline]] inline bool Core<kTrackWrites, kRecord>::Execute() {
    constexpr int sss = op & 7;
    constexpr int ddd = (op >> 3) & 7;
    constexpr int rp = (op >> 4) & 3;
    constexpr int low = op & 0xF;
    t += ts[op];

    if constexpr (op == 0x76) { // HLT
        Next(1);
        return false;
    } else if constexpr (op <= 0x3F) {
        if constexpr (sss == 1 && low == 1) { // LXI rp
            Pair<rp>() = Read16(pc + 1u);
            Next(3);
        } else if constexpr (sss == 1) { // DAD rp: only CY changes
            const unsigned sum = unsigned{Pair<rp>()} + hl;
            f = static_cast<std::uint8_t>((f & ~kFlagCY) | (sum >> 16));
            hl = static_cast<std::uint16_t>(sum);
            Next(1);
        } else if constexpr (sss == 2 && rp <= 1) { // STAX / LDAX B, D
            if constexpr (low == 2)
                Write(Pair<rp>(), a);
            else
                a = Read(Pair<rp>());
            Next(1);
        } else if constexpr (sss == 2) { // SHLD, STA, LHLD, LDA
            const std::uint16_t address = Read16(pc + 1u);
            if constexpr (op == 0x22) {
                Write(address, static_cast<std::uint8_t>(hl));
                Write(address + 1u, static_cast<std::uint8_t>(hl >> 8));
            } else if constexpr (op == 0x32) {
                Write(address, a);
            } else if constexpr (op == 0x2A) {
                hl = Read16(address);
            } else {
                a = Read(address);
            }
            Next(3);
        } else if constexpr (sss == 3) { // INX, DCX: no flags
            Pair<rp>() = static_cast<std::uint16_t>(low == 3 ? Pair<rp>() + 1 : Pair<rp>() - 1);
            Next(1);
        } else if constexpr (sss == 4 || sss == 5) { // INR, DCR: CY untouched
            const int v = Get<ddd>() + (sss == 4 ? 1 : -1);
            const bool ac = sss == 4 ? (v & 0xF) == 0 : (v & 0xF) == 0xF;
            Set<ddd>(static_cast<std::uint8_t>(v));
            SetFlags(kFlagS | kFlagZ | kFlagAC | kFlagP, kSZP[v & 0xFF] | (ac ? kFlagAC : 0));
            Next(1);
        } else if constexpr (sss == 6) { // MVI
            Set<ddd>(Read(pc + 1u));
            Next(2);
        } else {
            const int acc = a;
            if constexpr (op == 0x07) { // RLC
                a = static_cast<std::uint8_t>(acc << 1 | acc >> 7);
                SetFlags(kFlagCY, static_cast<unsigned>(acc >> 7));
            } else if constexpr (op == 0x0F) { // RRC
                a = static_cast<std::uint8_t>((acc & 1) << 7 | acc >> 1);
                SetFlags(kFlagCY, static_cast<unsigned>(acc & 1));
            } else if constexpr (op == 0x17) { // RAL
                a = static_cast<std::uint8_t>(acc << 1 | Carry());
                SetFlags(kFlagCY, static_cast<unsigned>(acc >> 7));
            } else if constexpr (op == 0x1F) { // RAR
                a = static_cast<std::uint8_t>(Carry() << 7 | acc >> 1);
                SetFlags(kFlagCY, static_cast<unsigned>(acc & 1));
            } else if constexpr (op == 0x27) { // DAA; it never clears CY
                int v = acc;
                if ((acc & 0xF) > 9 || (f & kFlagAC)) {
                    v += 6;
                    SetFlags(kFlagAC, (acc & 0xF) + 6 > 0xF ? kFlagAC : 0);
                }
                if (v / 16 > 9 || Carry()) {
                    v += 0x60;
                    if (v > 0xFF) f |= kFlagCY;
                }
                a = static_cast<std::uint8_t>(v);
                SetFlags(kFlagS | kFlagZ | kFlagP, kSZP[v & 0xFF]);
            } else if constexpr (op == 0x2F) { // CMA
                a = static_cast<std::uint8_t>(~acc);
            } else if constexpr (op == 0x37) { // STC
                f |= kFlagCY;
            } else if constexpr (op == 0x3F) { // CMC
                f ^= kFlagCY;
            } else if constexpr (op == 0x20) { // RIM: no interrupt system, A unchanged
                Warn("RIM", op);
            } else if constexpr (op == 0x30) { // SIM
                Warn("SIM", op);
            } // NOP and the undefined 08h, 10h, 18h, 28h, 38h do nothing
            Next(1);
        }
    } else if constexpr (op <= 0x7F) { // MOV ddd, sss
        Set<ddd>(Get<sss>());
        Next(1);
    } else if constexpr (op <= 0xBF) { // ADD ... CMP with a register
        Alu<ddd>(Get<sss>());
        Next(1);
    } else if constexpr (sss == 0) { // Rcc
        if (ConditionMet(f, ddd)) {
            pc = Pop();
            t += kTakenReturnExtraTStates;
        } else {
            Next(1);
        }
    } else if constexpr (sss == 1 && low == 1) { // POP
        const std::uint16_t value = Pop();
        if constexpr (rp == 3) {
            f = static_cast<std::uint8_t>(value); // all eight bits as stored
            a = static_cast<std::uint8_t>(value >> 8);
        } else {
            Pair<rp>() = value;
        }
        Next(1);
    } else if constexpr (sss == 1) {
        if constexpr (op == 0xC9) { // RET
            pc = Pop();
        } else if constexpr (op == 0xE9) { // PCHL
            pc = hl;
        } else if constexpr (op == 0xF9) { // SPHL
            sp = hl;
            Next(1);
        } else { // D9h: undefined
            Next(1);
        }
    } else if constexpr (sss == 2) { // Jcc
        if (ConditionMet(f, ddd)) {
            pc = Read16(pc + 1u);
            t += kTakenJumpExtraTStates;
        } else {
            Next(3);
        }
    } else if constexpr (sss == 3) {
        if constexpr (op == 0xC3) { // JMP
            pc = Read16(pc + 1u);
        } else if constexpr (op == 0xD3 || op == 0xDB) { // OUT, IN: the port byte is skipped
            Warn(op == 0xD3 ? "OUT" : "IN", op);
            Next(2);
        } else if constexpr (op == 0xE3) { // XTHL
            const std::uint16_t top = Read16(sp);
            Write(sp, static_cast<std::uint8_t>(hl));
            Write(sp + 1u, static_cast<std::uint8_t>(hl >> 8));
            hl = top;
            Next(1);
        } else if constexpr (op == 0xEB) { // XCHG
            const std::uint16_t swap = de;
            de = hl;
            hl = swap;
            Next(1);
        } else if constexpr (op == 0xF3 || op == 0xFB) { // DI, EI
            Warn(op == 0xF3 ? "DI" : "EI", op);
            Next(1);
        } else { // CBh: undefined
            Next(1);
        }
    } else if constexpr (sss == 4) { // Ccc
        if (ConditionMet(f, ddd)) {
            const std::uint16_t target = Read16(pc + 1u);
            Push(static_cast<std::uint16_t>(pc + 3));
            pc = target;
            t += kTakenCallExtraTStates;
        } else {
            Next(3);
        }
    } else if constexpr (sss == 5 && low == 5) { // PUSH
        if constexpr (rp == 3)
            Push(static_cast<std::uint16_t>(a << 8 | f));
        else
            Push(Pair<rp>());
        Next(1);
    } else if constexpr (sss == 5) {
        if constexpr (op == 0xCD) { // CALL
            const std::uint16_t target = Read16(pc + 1u);
            Push(static_cast<std::uint16_t>(pc + 3));
            pc = target;
        } else { // DDh, EDh, FDh: undefined
            Next(1);
        }
    } else if constexpr (sss == 6) { // ADI ... CPI
        Alu<ddd>(Read(pc + 1u));
        Next(2);
    } else { // RST: no interrupt system, nothing is pushed
        Warn("RST", op);
        Next(1);
    }
    return true;
}

} // namespace corvane::engine_detail
