// The execution engine: flag rules, conditions and T-states, the stack, wrap-around, undefined
// and unsupported opcodes, HLT, line tracking and the memory dump's write rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/execute.h"
#include "model/hex_text.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::HexBytes;
using testing::Machine;
using testing::RealInstructionSet;

// Short names for the flag-bit masks, so that table rows can write combinations such as Z | P and
// S | AC | CY.
constexpr int S = kFlagS, Z = kFlagZ, AC = kFlagAC, P = kFlagP, CY = kFlagCY;

// Names each instantiated case after its name field. gtest accepts only letters, digits and
// underscores in these names and requires them to be unique within a suite, which the tables below
// keep.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };

// Renders a flag byte as two hex digits followed by the names of its set bits, so a failed
// comparison shows which flags differ rather than two bare integers. For example, 0 gives "00 (
// )".
std::string FlagNames(int flags) {
    std::string text = HexPad(static_cast<std::uint64_t>(flags), 2) + " (";
    const std::pair<int, const char*> bits[] = {
        {S, "S"}, {Z, "Z"}, {AC, "AC"}, {P, "P"}, {CY, "CY"}};
    // Masks are tested in the fixed order S Z AC P CY, so equal flag bytes always give equal
    // strings. Bits outside these five masks show only in the hex part.
    for (const auto& [mask, name] : bits)
        if (flags & mask) text += std::string(" ") + name;
    return text + " )";
}

// Runs a program and checks that it ended at its HLT, without a run-time error.
void ExpectRunsToHalt(Machine& machine) {
    // Run with no count goes until the machine stops by itself.
    machine.Run();
    // ASSERT inside a void helper returns only from the helper, so the calling test still goes on
    // to its own checks after a failure here. Running false with empty error text is what
    // separates a HLT from a run-time stop, which also clears Running.
    ASSERT_FALSE(machine.m.Running);
    ASSERT_EQ(machine.m.RuntimeErrorText, "");
}

// One flag rule: a source run to its HLT, and the accumulator and full flag byte expected when it
// stops.
struct FlagCase {
    const char* name;
    const char* source;
    int a;
    int flags;
};

// "LXI B,xxyyH / PUSH B / POP PSW" loads A = xx and Flags = yy before the instruction tested.
const FlagCase kFlagCases[] = {
    {"add_to_zero", "MVI A,3AH\r\nMVI B,0C6H\r\nADD B\r\nHLT", 0x00, Z | AC | P | CY},
    {"add_memory", "LXI H,2000H\r\nMVI M,0C6H\r\nMVI A,3AH\r\nADD M\r\nHLT", 0x00, Z | AC | P | CY},
    {"adi_half_carry", "MVI A,0FH\r\nADI 1\r\nHLT", 0x10, AC},
    {"adi_wraps", "MVI A,0FFH\r\nADI 1\r\nHLT", 0x00, Z | AC | P | CY},
    {"adi_sign", "MVI A,70H\r\nADI 10H\r\nHLT", 0x80, S},
    {"adc_carry_in", "STC\r\nMVI A,0FFH\r\nMVI B,0\r\nADC B\r\nHLT", 0x00, Z | AC | P | CY},
    {"aci_carry_in", "STC\r\nMVI A,1\r\nACI 1\r\nHLT", 0x03, P},
    {"aci_without_carry", "MVI A,1\r\nACI 1\r\nHLT", 0x02, 0},
    {"sub_self", "MVI A,5\r\nSUB A\r\nHLT", 0x00, Z | P},
    {"sub_borrow", "MVI A,0\r\nMVI B,1\r\nSUB B\r\nHLT", 0xFF, S | AC | P | CY},
    {"sui_no_borrow", "MVI A,9\r\nSUI 3\r\nHLT", 0x06, P},
    {"sui_nibble_borrow", "MVI A,10H\r\nSUI 1\r\nHLT", 0x0F, AC | P},
    {"sbb_borrow_in", "STC\r\nMVI A,0\r\nMVI B,0FFH\r\nSBB B\r\nHLT", 0x00, Z | AC | P | CY},
    {"sbi_borrow_in", "STC\r\nMVI A,5\r\nSBI 2\r\nHLT", 0x02, 0},
    {"ana_sets_ac_clears_cy", "STC\r\nMVI A,0FFH\r\nMVI B,81H\r\nANA B\r\nHLT", 0x81, S | AC | P},
    {"ani_zero", "MVI A,0F0H\r\nANI 0FH\r\nHLT", 0x00, Z | AC | P},
    {"xri_clears_ac_cy", "LXI B,0FFD5H\r\nPUSH B\r\nPOP PSW\r\nXRI 0FH\r\nHLT", 0xF0, S | P},
    {"xra_self", "MVI A,5AH\r\nXRA A\r\nHLT", 0x00, Z | P},
    {"ori_clears_ac_cy", "LXI B,00D5H\r\nPUSH B\r\nPOP PSW\r\nORI 0\r\nHLT", 0x00, Z | P},
    {"ora_sign", "MVI A,80H\r\nMVI C,1\r\nORA C\r\nHLT", 0x81, S | P},
    {"cpi_less", "MVI A,5\r\nCPI 0AH\r\nHLT", 0x05, S | AC | CY},
    {"cmp_equal", "MVI A,42H\r\nMVI B,42H\r\nCMP B\r\nHLT", 0x42, Z | P},
    {"cpi_greater", "MVI A,0AH\r\nCPI 5\r\nHLT", 0x0A, P},
    {"cpi_rewrites_all_flags", "LXI B,20D5H\r\nPUSH B\r\nPOP PSW\r\nCPI 1\r\nHLT", 0x20, AC},
    {"cmp_memory", "LXI H,2000H\r\nMVI M,0AH\r\nMVI A,5\r\nCMP M\r\nHLT", 0x05, S | AC | CY},
    {"inr_wraps_keeps_cy", "STC\r\nMVI A,0FFH\r\nINR A\r\nHLT", 0x00, Z | AC | P | CY},
    {"inr_to_0f", "MVI A,0EH\r\nINR A\r\nHLT", 0x0F, P},
    {"inr_to_10", "MVI A,0FH\r\nINR A\r\nHLT", 0x10, AC},
    {"dcr_wraps_keeps_cy", "STC\r\nMVI A,0\r\nDCR A\r\nHLT", 0xFF, S | AC | P | CY},
    {"dcr_nibble_borrow", "MVI A,10H\r\nDCR A\r\nHLT", 0x0F, AC | P},
    {"dcr_no_borrow", "MVI A,5\r\nDCR A\r\nHLT", 0x04, 0},
    {"dcr_b_to_zero", "MVI B,1\r\nDCR B\r\nMOV A,B\r\nHLT", 0x00, Z | P},
    {"dad_sets_only_carry",
     "LXI B,0040H\r\nPUSH B\r\nPOP PSW\r\nLXI H,8000H\r\nDAD H\r\nMOV A,H\r\nHLT", 0x00, Z | CY},
    {"dad_clears_carry", "STC\r\nLXI H,1234H\r\nLXI D,1111H\r\nDAD D\r\nMOV A,L\r\nHLT", 0x45, 0},
    {"dad_sp", "LXI SP,0F000H\r\nLXI H,2000H\r\nDAD SP\r\nMOV A,H\r\nHLT", 0x10, CY},
    {"rlc", "MVI A,81H\r\nRLC\r\nHLT", 0x03, CY},
    {"rlc_keeps_other_flags", "LXI B,80D4H\r\nPUSH B\r\nPOP PSW\r\nRLC\r\nHLT", 0x01,
     S | Z | AC | P | CY},
    {"rrc", "MVI A,1\r\nRRC\r\nHLT", 0x80, CY},
    {"ral_shifts_out", "MVI A,80H\r\nRAL\r\nHLT", 0x00, CY},
    {"ral_shifts_carry_in", "STC\r\nMVI A,1\r\nRAL\r\nHLT", 0x03, 0},
    {"rar_shifts_carry_in", "STC\r\nMVI A,0\r\nRAR\r\nHLT", 0x80, 0},
    {"rar_shifts_out", "MVI A,1\r\nRAR\r\nHLT", 0x00, CY},
    {"cma_keeps_flags", "LXI B,0FD5H\r\nPUSH B\r\nPOP PSW\r\nCMA\r\nHLT", 0xF0,
     S | Z | AC | P | CY},
    {"stc", "STC\r\nHLT", 0x00, CY},
    {"cmc", "CMC\r\nHLT", 0x00, CY},
    {"stc_then_cmc", "STC\r\nCMC\r\nHLT", 0x00, 0},
    {"daa_9a", "MVI A,9AH\r\nDAA\r\nHLT", 0x00, Z | AC | P | CY},
    {"daa_after_99_plus_99", "MVI A,99H\r\nADI 99H\r\nDAA\r\nHLT", 0x98, S | CY},
    {"daa_nothing_to_adjust", "MVI A,15H\r\nDAA\r\nHLT", 0x15, 0},
    {"daa_low_digit", "MVI A,38H\r\nADI 45H\r\nDAA\r\nHLT", 0x83, S | AC},
    {"daa_never_clears_carry", "STC\r\nMVI A,12H\r\nDAA\r\nHLT", 0x72, P | CY},
    {"pop_psw_loads_all_bits", "LXI B,12FFH\r\nPUSH B\r\nPOP PSW\r\nHLT", 0x12, 0xFF},
};

class FlagRuleTest : public ::testing::TestWithParam<FlagCase> {};

// Each case goes through the whole path, source text to halt, so assembler, engine and flag logic
// are all exercised together.
TEST_P(FlagRuleTest, GivesAccumulatorAndFlags) {
    Machine machine(GetParam().source);
    ExpectRunsToHalt(machine);
    // Both sides go through HexPad so that a failure prints the accumulator in hex.
    EXPECT_EQ(HexPad(machine.m.A(), 2), HexPad(static_cast<std::uint64_t>(GetParam().a), 2));
    EXPECT_EQ(FlagNames(machine.m.Flags), FlagNames(GetParam().flags));
}

// CaseName gives each row its own test name, such as
// Rules/FlagRuleTest.GivesAccumulatorAndFlags/adi_sign.
INSTANTIATE_TEST_SUITE_P(Rules, FlagRuleTest, ::testing::ValuesIn(kFlagCases), CaseName);

// INR M on FFh at 2000h wraps it to 00. L is then set to 1, so DCR M acts on 2001h, which the test
// expects to start at 00 and turn into FFh. DCR on 00 sets S and P (FFh has eight one bits), sets
// AC as in dcr_wraps_keeps_cy, and clears Z.
TEST(Engine, IncrementAndDecrementOfMemoryGoThroughTheByteAtHl) {
    Machine machine("LXI H,2000H\r\nMVI M,0FFH\r\nINR M\r\nMVI L,1\r\nDCR M\r\nHLT\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(HexBytes(machine.m, 0x2000, 2), "00 FF");
    EXPECT_EQ(FlagNames(machine.m.Flags), FlagNames(S | AC | P)); // from the byte DCR M left
    // A monitored run short of a yield tells the dump of its stores once, when it ends.
    EXPECT_EQ(machine.host.written, (std::vector<std::pair<int, int>>{{0x2000, 0x2001}}));
}

// One conditional jump, the flag byte it meets and whether it should branch.
struct ConditionCase {
    const char* name;
    const char* jump;
    int flags;
    bool taken;
};

// Rows come in pairs per condition: one sets only the flag the condition reads, the other sets
// every other flag of the five, so the outcome can depend only on that one bit.
const ConditionCase kConditionCases[] = {
    {"jnz_z_clear", "JNZ", S | AC | P | CY, true},
    {"jnz_z_set", "JNZ", Z, false},
    {"jz_z_set", "JZ", Z, true},
    {"jz_z_clear", "JZ", S | AC | P | CY, false},
    {"jnc_cy_clear", "JNC", S | Z | AC | P, true},
    {"jnc_cy_set", "JNC", CY, false},
    {"jc_cy_set", "JC", CY, true},
    {"jc_cy_clear", "JC", S | Z | AC | P, false},
    {"jpo_p_clear", "JPO", S | Z | AC | CY, true},
    {"jpo_p_set", "JPO", P, false},
    {"jpe_p_set", "JPE", P, true},
    {"jpe_p_clear", "JPE", S | Z | AC | CY, false},
    {"jp_s_clear", "JP", Z | AC | P | CY, true},
    {"jp_s_set", "JP", S, false},
    {"jm_s_set", "JM", S, true},
    {"jm_s_clear", "JM", Z | AC | P | CY, false},
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, DecidesTheJumpAndItsTStates) {
    const ConditionCase& c = GetParam();
    // The flag byte is padded to four hex digits and loaded into BC, so B is 00 and C holds the
    // flags. PUSH B then POP PSW moves them into A and Flags before the jump. Because the flags
    // fit in a byte, the literal always starts with 00.
    Machine machine("LXI B," + HexPad(static_cast<std::uint64_t>(c.flags), 4) +
                    "H\r\nPUSH B\r\nPOP PSW\r\n" + c.jump +
                    " TAKEN\r\nMVI A,1\r\nHLT\r\nTAKEN: MVI A,2\r\nHLT\r\n");
    ExpectRunsToHalt(machine);
    // A ends as 2 only when the jump reached TAKEN. A fall-through runs MVI A,1 and halts before
    // TAKEN.
    EXPECT_EQ(machine.m.A(), c.taken ? 2 : 1);
    // LXI 10, PUSH 12, POP 10, the jump 10 or 7, MVI 7, HLT 5.
    EXPECT_EQ(machine.m.TStates, 10 + 12 + 10 + (c.taken ? 10 : 7) + 7 + 5);
}

INSTANTIATE_TEST_SUITE_P(Jumps, ConditionTest, ::testing::ValuesIn(kConditionCases), CaseName);

struct TimingCase {
    const char* name;
    const char* source;
    int a;
    int tstates;
};

// T-state sums follow the 8085 costs used throughout: a taken CALL-type branch 18 and an untaken
// one 9, RET 10, a taken conditional return 12 and an untaken one 6, JMP and taken jumps 10, an
// untaken jump 7. In loop, B counts 3, 2, 1, 0: three DCR at 4, two taken JNZ at 10 and one
// untaken at 7, plus MVI 7 and HLT 5.
const TimingCase kTimingCases[] = {
    {"ccc_taken", "XRA A\r\nCZ SUB1\r\nHLT\r\nSUB1: MVI A,1\r\nRET\r\n", 1, 4 + 18 + 7 + 10 + 5},
    {"ccc_not_taken", "XRA A\r\nCNZ SUB1\r\nHLT\r\nSUB1: MVI A,1\r\nRET\r\n", 0, 4 + 9 + 5},
    {"rcc_taken", "CALL SUB1\r\nHLT\r\nSUB1: XRA A\r\nRZ\r\nMVI A,1\r\nRET\r\n", 0,
     18 + 4 + 12 + 5},
    {"rcc_not_taken", "CALL SUB1\r\nHLT\r\nSUB1: XRA A\r\nRNZ\r\nMVI A,1\r\nRET\r\n", 1,
     18 + 4 + 6 + 7 + 10 + 5},
    {"jpo_after_odd_result", "MVI A,1\r\nORA A\r\nJPO ODD\r\nHLT\r\nODD: MVI A,2\r\nHLT\r\n", 2,
     7 + 4 + 10 + 7 + 5},
    {"jmp", "JMP OVER\r\nHLT\r\nOVER: HLT\r\n", 0, 10 + 5},
    {"loop", "MVI B,3\r\nLOOP: DCR B\r\nJNZ LOOP\r\nHLT\r\n", 0, 7 + 3 * 4 + 2 * 10 + 7 + 5},
    {"pchl", "LXI H,1005H\r\nPCHL\r\nHLT\r\nMVI A,7\r\nHLT\r\n", 7, 10 + 6 + 7 + 5},
};

class TimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingTest, CountsTStates) {
    Machine machine(GetParam().source);
    ExpectRunsToHalt(machine);
    // A records which path ran: in ccc_not_taken it stays 0 from XRA A, and in rcc_taken RZ
    // returns before MVI A,1.
    EXPECT_EQ(machine.m.A(), GetParam().a);
    EXPECT_EQ(machine.m.TStates, GetParam().tstates);
}

INSTANTIATE_TEST_SUITE_P(Branches, TimingTest, ::testing::ValuesIn(kTimingCases), CaseName);

TEST(Engine, MviThenHltStepByStep) {
    Machine machine("MVI A,05H\r\nHLT\r\n");
    // Start prepares the machine without running anything, so each Execute that follows runs
    // exactly one instruction.
    machine.Start();
    machine.Execute();
    EXPECT_EQ(machine.m.A(), 5);
    // Programs load at 1000h by default, so the two-byte MVI leaves PC at 1002h.
    EXPECT_EQ(machine.m.PC, 0x1002);
    // The count comes from the instruction table's own entry for MVI A, so this checks that the
    // engine charges what the table says.
    EXPECT_EQ(machine.m.TStates, RealInstructionSet().TStatesOf[0x3E]);
    EXPECT_TRUE(machine.m.Running);
    machine.Execute();
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.RuntimeErrorText, "");
    EXPECT_EQ(machine.m.PC, 0x1003); // one past the HLT
    EXPECT_EQ(machine.m.TStates, 7 + 5);
}

TEST(Engine, CallPushesReturnAddressAndRetPopsIt) {
    // The ;ORG lines place the CALL at 2000h and SUB1 at 2100h, well apart.
    Machine machine(";ORG 2000\r\nCALL SUB1\r\nHLT\r\n;ORG 2100\r\nSUB1: RET\r\n");
    machine.Start();
    machine.Execute();
    // The stack pointer starts at FFF0h. CALL pushes the return address 2003h, the byte after the
    // three-byte CALL, with its low byte at the lower address: FFEEh holds 03 and FFEFh holds 20.
    EXPECT_EQ(HexBytes(machine.m, 0xFFEE, 2), "03 20");
    EXPECT_EQ(machine.m.SP, 0xFFEE);
    EXPECT_EQ(machine.m.PC, 0x2100);
    machine.Execute();
    EXPECT_EQ(machine.m.PC, 0x2003);
    EXPECT_EQ(machine.m.SP, 0xFFF0);
    // Running stays true because the HLT at 2003h has not yet run.
    EXPECT_TRUE(machine.m.Running);
}

// The return address 9003h has its top bit set. RET must bring it back whole for MVI A,1 and the
// HLT at 9005h to run, leaving PC at 9006h.
TEST(Engine, ReturnsToAnAddressAbove8000) {
    Machine machine(";ORG 9000\r\nCALL SUB1\r\nMVI A,1\r\nHLT\r\nSUB1: RET\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.A(), 1);
    EXPECT_EQ(machine.m.PC, 0x9006);
}

// POP PSW from DE makes A 12h and Flags D5h. PUSH PSW then stores Flags at the lower address and A
// above it, so POP B gives C = D5h and B = 12h.
TEST(Engine, PushPswThenPopB) {
    Machine machine("LXI D,12D5H\r\nPUSH D\r\nPOP PSW\r\nPUSH PSW\r\nPOP B\r\nHLT\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.Reg[kRegB], 0x12);
    EXPECT_EQ(machine.m.Reg[kRegC], 0xD5);
    EXPECT_EQ(HexBytes(machine.m, 0xFFEE, 2), "D5 12");
    EXPECT_EQ(machine.m.SP, 0xFFF0);
}

// With SP at 1, PUSH stores the high byte at 0000h, then wraps to FFFFh for the low byte. SP is
// left at FFFFh instead of a negative value.
TEST(Engine, PushBelowZeroWrapsToFfff) {
    Machine machine("LXI SP,1\r\nLXI B,1234H\r\nPUSH B\r\nHLT\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.Memory[0x0000], 0x12);
    EXPECT_EQ(machine.m.Memory[0xFFFF], 0x34);
    EXPECT_EQ(machine.m.SP, 0xFFFF);
}

// The two bytes are poked after construction at addresses the program does not touch. POP reads
// the low byte at FFFFh, wraps to 0000h for the high byte and leaves SP at 0001h.
TEST(Engine, PopAtFfffTakesTheHighByteFromZero) {
    Machine machine("LXI SP,0FFFFH\r\nPOP B\r\nHLT\r\n");
    machine.m.Memory[0xFFFF] = 0x34;
    machine.m.Memory[0x0000] = 0x12;
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.bc(), 0x1234);
    EXPECT_EQ(machine.m.SP, 0x0001);
}

// The CALL sits at 1003h, after the three-byte LXI, so it pushes 1006h: high byte 10h at 0000h and
// low byte 06h at FFFFh. RET pops it back across the same wrap, restoring SP to 1, and the HLT at
// 1006h leaves PC at 1007h.
TEST(Engine, CallWithStackAtOneWrapsTheReturnAddress) {
    Machine machine("LXI SP,1\r\nCALL SUB1\r\nHLT\r\nSUB1: RET\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.Memory[0x0000], 0x10);
    EXPECT_EQ(machine.m.Memory[0xFFFF], 0x06);
    EXPECT_EQ(machine.m.SP, 0x0001);
    EXPECT_EQ(machine.m.PC, 0x1007);
}

TEST(Engine, XthlSwapsHlWithTheTopOfTheStack) {
    // SHLD puts 5678h at 3000h as 78 56 and SP is pointed there. XTHL then trades that word with
    // HL = 1234h. The T-states are LXI 10, SHLD 16, two LXI at 10, XTHL 16 and HLT 5.
    Machine machine("LXI H,5678H\r\nSHLD 3000H\r\nLXI SP,3000H\r\nLXI H,1234H\r\nXTHL\r\nHLT\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.hl(), 0x5678);
    EXPECT_EQ(HexBytes(machine.m, 0x3000, 2), "34 12");
    EXPECT_EQ(machine.m.SP, 0x3000);
    EXPECT_EQ(machine.m.TStates, 10 + 16 + 10 + 10 + 16 + 5);
}

TEST(Engine, SphlAndXchg) {
    // SPHL copies HL into SP, and XCHG then swaps DE and HL, so the old HL value ends in DE.
    Machine machine("LXI H,4000H\r\nSPHL\r\nLXI D,0ABCDH\r\nXCHG\r\nHLT\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.SP, 0x4000);
    EXPECT_EQ(machine.m.hl(), 0xABCD);
    EXPECT_EQ(machine.m.de(), 0x4000);
}

TEST(Engine, InxAndDcxWrapWithoutTouchingFlags) {
    // POP PSW sets Flags to C5h first. INX of FFFFh and DCX of 0000 wrap through 16 bits, and
    // Flags must still read C5h at the end.
    Machine machine(
        "LXI B,00C5H\r\nPUSH B\r\nPOP PSW\r\nLXI H,0FFFFH\r\nINX H\r\nLXI D,0\r\nDCX D\r\n"
        "LXI SP,0FFFFH\r\nINX SP\r\nHLT\r\n");
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.hl(), 0x0000);
    EXPECT_EQ(machine.m.de(), 0xFFFF);
    EXPECT_EQ(machine.m.SP, 0x0000);
    EXPECT_EQ(machine.m.Flags, 0xC5);
}

TEST(Engine, DirectLoadsAndStoresWrapAtFfff) {
    // LHLD at FFFFh reads L there and H from 0000h, giving 2211h, copied to BC. SHLD to FFFFh then
    // writes CDh at FFFFh and ABh at 0000h over those same cells. STA and LDAX finish with a round
    // trip of 77h through 2000h into E.
    Machine machine(
        "LHLD 0FFFFH\r\nMOV B,H\r\nMOV C,L\r\nLXI H,0ABCDH\r\nSHLD 0FFFFH\r\n"
        "MVI A,77H\r\nSTA 2000H\r\nLXI D,2000H\r\nMVI A,0\r\nLDAX D\r\nMOV E,A\r\nHLT\r\n");
    machine.m.Memory[0xFFFF] = 0x11;
    machine.m.Memory[0x0000] = 0x22;
    ExpectRunsToHalt(machine);
    EXPECT_EQ(machine.m.bc(), 0x2211);
    EXPECT_EQ(machine.m.Memory[0xFFFF], 0xCD);
    EXPECT_EQ(machine.m.Memory[0x0000], 0xAB);
    EXPECT_EQ(machine.m.Reg[kRegE], 0x77);
}

class UndefinedOpcodeTest : public ::testing::TestWithParam<int> {};

TEST_P(UndefinedOpcodeTest, IsAOneByteNoOpWithoutTStates) {
    // Six setup instructions give every register pair, SP, A and carry a distinctive value. Any
    // change an undefined opcode made to them would then show.
    Machine machine("LXI B,1234H\r\nLXI D,5678H\r\nLXI H,9ABCH\r\nLXI SP,0DEF0H\r\nMVI "
                    "A,0A5H\r\nSTC\r\nNOP\r\nHLT\r\n");
    machine.Start();
    for (int i = 0; i < 6; ++i) machine.Execute();
    const int at = machine.m.LineAddress(7);
    ASSERT_EQ(machine.m.PC, at);
    // The undefined opcode is written over the NOP's byte, so the line map still counts this
    // address as an instruction start.
    machine.m.Memory[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(GetParam());
    // A full copy of the machine state to compare against after the step.
    const MachineState before = machine.m;
    machine.Execute();
    EXPECT_EQ(machine.m.PC, at + 1);
    EXPECT_EQ(machine.m.TStates, before.TStates);
    EXPECT_EQ(machine.m.Reg, before.Reg);
    EXPECT_EQ(machine.m.Flags, before.Flags);
    EXPECT_EQ(machine.m.SP, before.SP);
    EXPECT_TRUE(machine.m.Memory == before.Memory);
    EXPECT_TRUE(machine.m.Running);
    // An empty progress log means undefined opcodes give no warning, unlike the unsupported ones
    // below.
    EXPECT_TRUE(machine.host.progress.empty());
}

// 20h and 30h are not listed here: they are RIM and SIM, which the unsupported table covers.
INSTANTIATE_TEST_SUITE_P(Opcodes, UndefinedOpcodeTest,
                         ::testing::Values(0x08, 0x10, 0x18, 0x28, 0x38, 0xCB, 0xD9, 0xDD, 0xED,
                                           0xFD),
                         [](const auto& info) {
                             // Names the cases op_08 through op_FD from two-digit hex.
                             return "op_" + HexPad(static_cast<std::uint64_t>(info.param), 2);
                         });

// One unsupported instruction: its source, an optional opcode poke, the exact warning expected and
// the bytes it spans.
struct UnsupportedCase {
    const char* name;
    const char* source;
    int poke; // opcode written over the first byte, or -1
    const char* warning;
    int length;
};

// Some RST rows poke the opcode over a NOP, as a program that writes its own code would.
const UnsupportedCase kUnsupportedCases[] = {
    {"out", "OUT 01H\r\nHLT\r\n", -1, "Warning : Instruction OUT (D3H) not supported.", 2},
    {"in", "IN 10H\r\nHLT\r\n", -1, "Warning : Instruction IN (DBH) not supported.", 2},
    {"rim", "RIM\r\nHLT\r\n", -1, "Warning : Instruction RIM (20H) not supported.", 1},
    {"sim", "SIM\r\nHLT\r\n", -1, "Warning : Instruction SIM (30H) not supported.", 1},
    {"di", "DI\r\nHLT\r\n", -1, "Warning : Instruction DI (F3H) not supported.", 1},
    {"ei", "EI\r\nHLT\r\n", -1, "Warning : Instruction EI (FBH) not supported.", 1},
    {"rst_0", "NOP\r\nHLT\r\n", 0xC7, "Warning : Instruction RST (C7H) not supported.", 1},
    {"rst_1", "NOP\r\nHLT\r\n", 0xCF, "Warning : Instruction RST (CFH) not supported.", 1},
    {"rst_7", "NOP\r\nHLT\r\n", 0xFF, "Warning : Instruction RST (FFH) not supported.", 1},
    {"rst_5_written", "RST 5\r\nHLT\r\n", -1, "Warning : Instruction RST (EFH) not supported.", 1},
};

class UnsupportedTest : public ::testing::TestWithParam<UnsupportedCase> {};

TEST_P(UnsupportedTest, WarnsAndSkipsItsBytes) {
    const UnsupportedCase& c = GetParam();
    // All rows put their instruction at 1000h, where PC starts, so one Execute runs it.
    Machine machine(c.source);
    machine.Start();
    // The poke comes after Start, so it replaces the NOP's byte while the line map still marks
    // 1000h as a line start.
    if (c.poke >= 0) machine.m.Memory[0x1000] = static_cast<std::uint8_t>(c.poke);
    // A and Flags are set to non-zero values so that any change to them would show.
    machine.m.A() = 0x55;
    machine.m.Flags = 0xD5;
    const MachineState before = machine.m;
    machine.Execute();
    EXPECT_EQ(machine.host.progress, std::vector<std::string>{c.warning});
    // PC moves past the instruction's operands: OUT 01H and IN 10H skip two bytes, and the rest
    // one.
    EXPECT_EQ(machine.m.PC, 0x1000 + c.length);
    // The opcode is read back from memory after the step. Memory is expected unchanged, so this is
    // the opcode under test and it is charged its table T-states.
    EXPECT_EQ(machine.m.TStates, RealInstructionSet().TStatesOf[machine.m.Memory[0x1000]]);
    EXPECT_EQ(machine.m.Reg, before.Reg);
    EXPECT_EQ(machine.m.Flags, before.Flags);
    EXPECT_EQ(machine.m.SP, before.SP);
    EXPECT_TRUE(machine.m.Memory == before.Memory);
    EXPECT_TRUE(machine.m.Running);
    EXPECT_EQ(machine.m.RuntimeErrorText, "");
}

INSTANTIATE_TEST_SUITE_P(Instructions, UnsupportedTest, ::testing::ValuesIn(kUnsupportedCases),
                         CaseName);

TEST(Engine, UnsupportedInstructionsWarnOncePerOpcodePerSimulation) {
    // B starts at 0 and DCR makes it FFh, so the loop runs OUT 256 times. EI runs twice.
    Machine machine("MVI B,0\r\nLOOP: OUT 01H\r\nDCR B\r\nJNZ LOOP\r\nEI\r\nDI\r\nEI\r\nHLT\r\n");
    machine.Simulate(SimulationMode::CompileAndRun);
    // One warning per opcode, in order of first execution: OUT, then EI, then DI. Repeats add
    // nothing.
    const std::vector<std::string> warnings{"Warning : Instruction OUT (D3H) not supported.",
                                            "Warning : Instruction EI (FBH) not supported.",
                                            "Warning : Instruction DI (F3H) not supported."};
    std::vector<std::string> expected{"Compiling code ...", "Compiled successfully",
                                      "Running program from address 1000 ..."};
    expected.insert(expected.end(), warnings.begin(), warnings.end());
    expected.push_back("Execution finished");
    EXPECT_EQ(machine.host.progress, expected);

    machine.Simulate(SimulationMode::CompileAndRun); // a new simulation warns again
    // This expectation replaces the first one wholesale: the recorded progress holds only this
    // simulation's lines, and no compile messages appear.
    expected = {"Running program from address 1000 ..."};
    expected.insert(expected.end(), warnings.begin(), warnings.end());
    expected.push_back("Execution finished");
    EXPECT_EQ(machine.host.progress, expected);
}

TEST(Engine, LineTrackingInStepModeFollowsBackwardAndForwardJumps) {
    // Line starts: 0, 9, 22, 32; each line's text with its CR LF is 9, 13, 10 and 5 characters.
    Machine machine("MVI B,2\r\nLOOP: DCR B\r\nJNZ LOOP\r\nHLT\r\n");
    machine.Start();
    machine.m.StepMode = true;
    const std::vector<int> lines{2, 3, 2, 3, 4};
    for (int line : lines) {
        machine.Execute();
        EXPECT_EQ(machine.m.CurrentLine, line);
    }
    // Each selection pairs a line's start with its length in characters, matching the counts in
    // the comment above.
    const std::vector<std::pair<int, int>> selections{
        {9, 13}, {22, 10}, {9, 13}, {22, 10}, {32, 5}};
    EXPECT_EQ(machine.host.selections, selections);
    machine.Execute(); // the HLT: no line to select after it
    EXPECT_FALSE(machine.m.Running);
    // The count is unchanged, so the HLT step added no selection.
    EXPECT_EQ(machine.host.selections.size(), selections.size());
}

// A loop at 1000h calling routines at 2000h and 8000h: addresses whose low bits are equal, with
// their lines far apart in the map. Every step must still land on the line of PC.
const char* const kFarCalls = ";ORG 0FFEH\r\nMVI B,2\r\nLOOP: CALL 8000H\r\nCALL 2000H\r\nDCR B\r\n"
                              "JNZ LOOP\r\nHLT\r\n;ORG 2000H\r\nINR C\r\nRET\r\n;ORG 8000H\r\n"
                              "INR D\r\nRET\r\n";

TEST(Engine, StepModeSelectsTheLinesOfFarCallsAndReturns) {
    Machine machine(kFarCalls);
    machine.Start();
    machine.m.StepMode = true;
    const std::vector<int> lines{3, 12, 13, 4, 9, 10, 5, 6, 3, 12, 13, 4, 9, 10, 5, 6, 7};
    std::vector<std::pair<int, int>> expected;
    for (int line : lines) {
        machine.Execute();
        ASSERT_TRUE(machine.m.Running) << machine.m.RuntimeErrorText;
        EXPECT_EQ(machine.m.CurrentLine, line);
        ASSERT_NE(machine.m.CodeLineAt(line), nullptr) << line;
        // Each expected selection is built from the line's own record: its start and its span less
        // one.
        expected.emplace_back(machine.m.CodeLineAt(line)->Start,
                              machine.m.CodeLineAt(line)->Span() - 1);
    }
    EXPECT_EQ(machine.host.selections, expected);
    EXPECT_EQ(machine.host.selections[1], (std::pair<int, int>{109, 7})); // INR D at 8000h
    machine.Execute();
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.RuntimeErrorText, "");
    // Two passes call each routine twice, so C and D each reach 2.
    EXPECT_EQ(machine.m.Reg[kRegC], 2);
    EXPECT_EQ(machine.m.Reg[kRegD], 2);
}

TEST(Engine, ContinuousRunStopsOnTheLineOfFarCalls) {
    // Stopped after each count of instructions, the current line is the line of PC.
    const std::pair<std::uint64_t, int> stops[] = {{1, 3}, {2, 12}, {3, 13}, {4, 4},
                                                   {5, 9}, {6, 10}, {9, 3},  {17, 7}};
    for (const auto& [count, line] : stops) {
        // A fresh machine per stop count, so each Run(count) starts from the program's beginning.
        Machine machine(kFarCalls);
        machine.Run(count);
        EXPECT_TRUE(machine.m.Running) << count;
        EXPECT_EQ(machine.m.CurrentLine, line) << count;
        // The line chosen must be the one assembled at PC, not just some line with the right
        // number.
        EXPECT_EQ(machine.m.LineAddress(line), machine.m.PC) << count;
    }
    Machine machine(kFarCalls);
    ExpectRunsToHalt(machine);
    // The HLT is at 100Ah, so PC ends one past it.
    EXPECT_EQ(machine.m.PC, 0x100B); // past the HLT
}

TEST(Engine, AssemblyBuildsTheAddressToLineTable) {
    Machine machine(kFarCalls);
    ASSERT_TRUE(machine.Assemble());
    // The table has one entry per address in the 64K space.
    ASSERT_EQ(machine.m.AddressLine.size(), 0x10000u);
    // Instruction starts map to their line. The MVI's operand byte at 0FFFh, the byte past the
    // last RET at 8002h, and 0000h, where nothing was assembled, hold kNoLine.
    const std::pair<int, int> entries[] = {
        {0x0FFE, 2},  {0x0FFF, kNoLine}, {0x1000, 3},  {0x100A, 7},       {0x2000, 9},
        {0x2001, 10}, {0x8000, 12},      {0x8001, 13}, {0x8002, kNoLine}, {0x0000, kNoLine}};
    for (const auto& [address, line] : entries)
        EXPECT_EQ(machine.m.AddressLine[static_cast<std::size_t>(address)], line)
            << HexPad(address, 4);
}

TEST(Engine, LinesSharingAnAddressResolveAsTheSearchDid) {
    // ;ORG back over the HLT: lines 2 and 4 both assembled 1003h (the NOP's byte is in memory).
    Machine machine("JMP 1003H\r\nHLT\r\n;ORG 1003H\r\nNOP\r\nHLT\r\n");
    machine.Start();
    EXPECT_EQ(machine.m.AddressLine[0x1003], kSeveralLines);
    machine.m.StepMode = true;
    machine.Execute();
    EXPECT_EQ(machine.m.CurrentLine, 2); // the nearer line, after the jump's own
    // Memory at 1003h holds the NOP, written later, so this step moves PC to 1004h, the final HLT.
    machine.Execute();
    EXPECT_EQ(machine.m.CurrentLine, 5);
    EXPECT_EQ(machine.host.selections, (std::vector<std::pair<int, int>>{{11, 5}, {33, 5}}));
}

TEST(Engine, SharedAddressAfterTheLineJustRunIsThatLineOnlyInAContinuousRun) {
    // Lines 3 and 6 both assembled 2001h. Falling through from line 5, a continuous run takes
    // the next line; a step searches backwards first and finds line 3.
    const char* source = "JMP 2000H\r\n;ORG 2001H\r\nHLT\r\n;ORG 2000H\r\nNOP\r\nHLT\r\n";
    // The same two steps are checked once as a continuous run and once stepping. Only the line
    // chosen at 2001h is expected to differ.
    for (const bool step : {false, true}) {
        Machine machine(source);
        machine.Start();
        machine.m.StepMode = step;
        machine.Execute();
        EXPECT_EQ(machine.m.CurrentLine, 5) << step;
        machine.Execute();
        // NOP at 2000h moves PC to 2001h. That is the HLT's address, so Running must still be
        // true.
        EXPECT_EQ(machine.m.PC, 0x2001);
        EXPECT_EQ(machine.m.CurrentLine, step ? 3 : 6) << step;
        EXPECT_TRUE(machine.m.Running);
    }
}

TEST(Engine, ContinuousRunTracksLinesWithoutTouchingTheEditor) {
    // The lines jump forward over a NOP and a comment-only line, then forward again to BACK.
    Machine machine("JMP SKIP\r\nNOP\r\n; gap\r\nSKIP: MVI A,1\r\nJMP BACK\r\nBACK: HLT\r\n");
    machine.Start();
    machine.Execute();
    EXPECT_EQ(machine.m.CurrentLine, 4);
    machine.Execute();
    EXPECT_EQ(machine.m.CurrentLine, 5);
    machine.Execute();
    EXPECT_EQ(machine.m.CurrentLine, 6);
    EXPECT_TRUE(machine.m.Running);
    // Without StepMode, CurrentLine moves with PC but the editor receives no selections.
    EXPECT_TRUE(machine.host.selections.empty());
}

TEST(Engine, FallingOffTheProgramIsARuntimeError) {
    // MVI and NOP fill 1000h–1002h. Nothing was assembled at 1003h, so running off the end is
    // caught there.
    Machine machine("MVI A,1\r\nNOP\r\n");
    machine.Run();
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.RuntimeErrorText, "Missing HLT. Uncompiled address reached");
    EXPECT_EQ(machine.m.PC, 0x1003);
    EXPECT_EQ(machine.m.TStates, 7 + 4); // the last instruction was executed and counted
}

TEST(Engine, JumpIntoTheMiddleOfAnInstructionIsARuntimeError) {
    // LXI H,0 spans 1000h–1002h, so the jump to 1001h lands on its operand byte, which has no
    // line.
    Machine machine("LXI H,0\r\nJMP 1001H\r\nHLT\r\n");
    machine.Start();
    machine.m.StepMode = true;
    machine.Execute();
    machine.Execute();
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(machine.m.RuntimeErrorText, "Missing HLT. Uncompiled address reached");
    // PC is left at the bad target, not rolled back.
    EXPECT_EQ(machine.m.PC, 0x1001);
    // Only the line after the LXI was selected; the failed search leaves the selection alone.
    EXPECT_EQ(machine.host.selections, (std::vector<std::pair<int, int>>{{9, 11}}));
}

TEST(Engine, LocateOnlySelectsTheLineOfPcAndExecutesNothing) {
    Machine machine("MVI A,1\r\nMVI B,2\r\nHLT\r\n");
    machine.Start();
    machine.m.PC = 0x1004; // the HLT on line 3
    // The final true argument asks only for locating: the line of PC is selected and nothing is
    // executed. The MVIs take 1000h–1003h, so 1004h is the HLT, which starts at character 18 and
    // is 5 long.
    ExecuteInstruction(machine.m, RealInstructionSet(), machine.host, true);
    EXPECT_EQ(machine.m.CurrentLine, 3);
    EXPECT_EQ(machine.host.selections, (std::vector<std::pair<int, int>>{{18, 5}}));
    EXPECT_EQ(machine.m.PC, 0x1004);
    // Zero T-states and A still 0 show that neither the HLT nor the earlier MVIs ran.
    EXPECT_EQ(machine.m.TStates, 0);
    EXPECT_EQ(machine.m.A(), 0);

    // 1001h is the MVI's operand byte. Locating there finds no line and changes nothing: no error,
    // CurrentLine still 3, no new selection.
    machine.m.PC = 0x1001; // inside the first instruction: no line, and no error either
    ExecuteInstruction(machine.m, RealInstructionSet(), machine.host, true);
    EXPECT_TRUE(machine.m.Running);
    EXPECT_EQ(machine.m.RuntimeErrorText, "");
    EXPECT_EQ(machine.m.CurrentLine, 3);
    EXPECT_EQ(machine.host.selections.size(), 1u);
}

TEST(Engine, MonitorRegistersRedrawsAtDisplayPaceWithTheRegistersOfThatMoment) {
    // 100 x 256 passes of a three-instruction loop: 2 + 25,600 x 3 + 100 x 2 + 1 = 77,003
    // instructions. Each clock reading is 5 ms after the last.
    const char* source = "LXI B,0\r\nLXI D,6400H\r\nLOOP: INX B\r\nDCR E\r\nJNZ LOOP\r\n"
                         "DCR D\r\nJNZ LOOP\r\nHLT\r\n";
    Machine machine(source);
    machine.m.MonitorRegisters = true;
    machine.host.clockStep = 0.005;
    std::vector<std::uint16_t> shown; // BC as the panel found it at each redraw
    // Records BC at each redraw, to check the panel saw the registers of that moment.
    machine.host.onRunRedraw = [&] { shown.push_back(machine.m.bc()); };
    ExpectRunsToHalt(machine);
    // The clock is read after every full stretch of instructions, 5 ms later each time: every
    // reading yields, every fourth (20 ms) redraws, and the end redraws once more.
    const std::size_t clockChecks = 77003 / kInstructionsPerClockCheck;
    EXPECT_EQ(machine.host.yields, static_cast<int>(clockChecks));
    EXPECT_EQ(machine.host.runRegisterRedraws, static_cast<int>(clockChecks / 4 + 1));
    ASSERT_GE(shown.size(), 2u);
    // BC only grows, from 0 to 25,600 and without wrapping, so redraws in time order must show
    // non-decreasing values.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LT(shown.front(), shown.back());
    EXPECT_EQ(shown.back(), 25600); // the final state, exactly

    // The same program without MonitorRegisters: yields are unchanged, but no register redraws
    // happen.
    Machine quiet(source);
    quiet.host.clockStep = 0.005;
    ExpectRunsToHalt(quiet);
    EXPECT_EQ(quiet.host.runRegisterRedraws, 0);
    EXPECT_EQ(quiet.host.yields, static_cast<int>(clockChecks));
}

TEST(WriteMemory, ReportsEachStoredAddressWhateverTheDumpShows) {
    // Which cells show an address is the dump's business (see the memory grid's tests).
    Machine machine;
    machine.m.MemColAddress = {0x1000, 0x1010, 0x3000};
    WriteMemory(machine.m, machine.host, 0x1012, 0xAB);
    WriteMemory(machine.m, machine.host, 0x104F, 0x01);
    WriteMemory(machine.m, machine.host, 0x1050, 0x02);
    WriteMemory(machine.m, machine.host, 0x0FFF, 0x03);
    // Each store is reported as a one-address range, whether or not MemColAddress puts that
    // address in a visible column.
    const std::vector<std::pair<int, int>> written{
        {0x1012, 0x1012}, {0x104F, 0x104F}, {0x1050, 0x1050}, {0x0FFF, 0x0FFF}};
    EXPECT_EQ(machine.host.written, written);
    EXPECT_EQ(HexBytes(machine.m, 0x1012, 1), "AB");
    EXPECT_EQ(HexBytes(machine.m, 0x1050, 1), "02");
    EXPECT_EQ(HexBytes(machine.m, 0x0FFF, 1), "03");
}

// One machine state, given by three switches, and whether a single store should be reported to the
// dump.
struct MonitorCase {
    const char* name;
    bool running;
    bool stepMode;
    bool monitorMemory;
    bool updatesDump;
};

// Of these four states, only a continuous run with memory monitoring off is expected to leave the
// dump untold.
const MonitorCase kMonitorCases[] = {
    {"idle_unmonitored", false, false, false, true},
    {"running_monitored", true, false, true, true},
    {"running_unmonitored", true, false, false, false},
    {"stepping_unmonitored", true, true, false, true},
};

class WriteMemoryMonitorTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(WriteMemoryMonitorTest, FollowsTheMonitoringRule) {
    Machine machine;
    machine.m.Running = GetParam().running;
    machine.m.StepMode = GetParam().stepMode;
    machine.m.MonitorMemory = GetParam().monitorMemory;
    WriteMemory(machine.m, machine.host, 0x2005, 0x5A);
    // In every row the byte is stored; only the report to the dump varies.
    EXPECT_EQ(machine.m.Memory[0x2005], 0x5A);
    EXPECT_EQ(machine.host.written.size(), GetParam().updatesDump ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, WriteMemoryMonitorTest, ::testing::ValuesIn(kMonitorCases),
                         CaseName);

TEST(Engine, StoresDuringAnUnmonitoredRunLeaveTheDumpAlone) {
    // MVI M, INR M, SHLD and PUSH each store by a different path. None of them may report to the
    // dump when monitoring is off.
    Machine machine("LXI H,2000H\r\nMVI M,5\r\nINR M\r\nSHLD 3000H\r\nPUSH H\r\nHLT\r\n");
    machine.m.MonitorMemory = false;
    ExpectRunsToHalt(machine);
    EXPECT_EQ(HexBytes(machine.m, 0x2000, 1), "06");
    // SHLD stored HL = 2000h as 00 20.
    EXPECT_EQ(HexBytes(machine.m, 0x3000, 2), "00 20");
    EXPECT_TRUE(machine.host.written.empty());
}

// --- The engine through its own interface, on bytes poked into memory ----------------------

// A machine whose every address counts as assembled code (line 1), so that the engine runs
// poked bytes without the assembler: an assembler fault cannot mask an engine fault here.
struct PokedMachine {
    // The state lives on the heap and m refers to it. state is declared before m, so it exists
    // when m is bound; swapping their order would bind m to an empty pointer.
    std::unique_ptr<MachineState> state = std::make_unique<MachineState>();
    testing::RecordingHost host;
    MachineState& m = *state;

    // Bytes are written from at, wrapping past FFFFh through the & 0xFFFF mask. PC is left at the
    // first byte.
    explicit PokedMachine(std::initializer_list<int> bytes, int at = 0x1000) {
        InitMachineState(m);
        ResetCPU(m, host, false);
        // A fresh host drops anything ResetCPU reported, so the test sees only what its own run
        // records.
        host = testing::RecordingHost{};
        m.LineCount = 1;
        m.AddressLine.assign(0x10000, 1);
        m.PC = static_cast<std::uint16_t>(at);
        m.TStates = 0;
        m.Running = true;
        for (int byte : bytes)
            m.Memory[static_cast<std::size_t>(at++ & 0xFFFF)] = static_cast<std::uint8_t>(byte);
    }
    // A new Cpu over the same state, the real instruction table and this host on each call.
    Cpu cpu() { return Cpu(m, RealInstructionSet(), host); }
};

// Bytes an instruction takes, from the instruction table: the opcode and its operand bytes.
int LengthOf(int op) {
    // Operand patterns "8" add one byte, and "16" or "AD" add two. Any other pattern adds nothing,
    // so an opcode with one "16" operand gets 3.
    int length = 1;
    for (const std::string& pattern : RealInstructionSet().OperandOf[static_cast<std::size_t>(op)])
        length += pattern == "8" ? 1 : (pattern == "16" || pattern == "AD") ? 2 : 0;
    return length;
}

class OpcodeLengthTest : public ::testing::TestWithParam<int> {};

// Every opcode from 1000h, its operand bytes 34h 12h, HL = 9ABCh, a return address 5678h on
// the stack. A conditional branch meets flags that fail its condition and so falls through.
TEST_P(OpcodeLengthTest, AdvancesPcByItsLengthOrBranchesWhereItSays) {
    const int op = GetParam();
    const std::string mnemonic = RealInstructionSet().MnemonicOf[static_cast<std::size_t>(op)];
    // The operand bytes 34h 12h read little-endian as 1234h, the target for JMP and CALL.
    PokedMachine machine({op, 0x34, 0x12});
    machine.m.Reg[kRegH] = 0x9A;
    machine.m.Reg[kRegL] = 0xBC;
    machine.m.SP = 0x3000;
    machine.m.Memory[0x3000] = 0x78;
    machine.m.Memory[0x3001] = 0x56;
    // These three masks pick out the conditional return, jump and call groups.
    const bool conditional = (op & 0xC7) == 0xC0 || (op & 0xC7) == 0xC2 || (op & 0xC7) == 0xC4;
    // Bit 3 of the condition field is set for the conditions that need a flag set (Z, C, PE, M),
    // so zero flags fail them; the others fail with all flags set. JZ is CAh: bit 3 is set, Flags
    // become 00, the jump falls through and PC is 1003h.
    if (conditional) machine.m.Flags = ((op >> 3) & 1) ? 0x00 : 0xFF;
    // Receives the store range a step reports. This test does not inspect it.
    DirtyRange written;
    machine.cpu().Step(written);
    int expected = 0x1000 + LengthOf(op);
    // Only the unconditional forms are redirected, by exact mnemonic. The conditional ones keep
    // the fall-through length set above.
    if (mnemonic == "JMP" || mnemonic == "CALL") expected = 0x1234;
    if (mnemonic == "RET") expected = 0x5678;
    if (mnemonic == "PCHL") expected = 0x9ABC;
    EXPECT_EQ(HexPad(machine.m.PC, 4), HexPad(static_cast<std::uint64_t>(expected), 4)) << mnemonic;
}

// All 256 opcodes, undefined and unsupported ones included, with their length taken from the
// table.
INSTANTIATE_TEST_SUITE_P(AllOpcodes, OpcodeLengthTest, ::testing::Range(0, 256),
                         [](const auto& info) {
                             return "op_" + HexPad(static_cast<std::uint64_t>(info.param), 2);
                         });

// A byte program poked at 1000h and the registers, flags, PC and T-states expected once it halts.
struct PokedCase {
    const char* name;
    std::initializer_list<int> bytes; // from 1000h, commented with their mnemonics
    int a;
    int flags;
    int hl;
    int sp;
    int pc;
    std::int64_t tstates;
};

// Each row is run with no assembler involved, so the expectations check the engine alone. T-states
// follow the per-instruction sums shown.
const PokedCase kPokedCases[] = {
    // MVI A,42h; HLT
    {"mvi_hlt", {0x3E, 0x42, 0x76}, 0x42, 0, 0, 0xFFF0, 0x1003, 7 + 5},
    // MVI A,F0h; ADI 20h; HLT
    {"adi_carry_out", {0x3E, 0xF0, 0xC6, 0x20, 0x76}, 0x10, CY, 0, 0xFFF0, 0x1005, 7 + 7 + 5},
    // LXI H,8000h; DAD H; HLT
    {"dad_carry_out", {0x21, 0x00, 0x80, 0x29, 0x76}, 0, CY, 0, 0xFFF0, 0x1005, 10 + 10 + 5},
    // LXI H,2000h; MVI M,99h; MOV A,M; INR M; HLT
    {"memory_through_hl",
     {0x21, 0x00, 0x20, 0x36, 0x99, 0x7E, 0x34, 0x76},
     0x99,
     S | P,
     0x2000,
     0xFFF0,
     0x1008,
     10 + 10 + 7 + 10 + 5},
    // CALL 1006h; HLT; NOP; NOP; RET
    {"call_ret", {0xCD, 0x06, 0x10, 0x76, 0x00, 0x00, 0xC9}, 0, 0, 0, 0xFFF0, 0x1004, 18 + 10 + 5},
    // LXI B,12FFh; PUSH B; POP PSW; HLT: all eight flag bits as stored
    {"pop_psw",
     {0x01, 0xFF, 0x12, 0xC5, 0xF1, 0x76},
     0x12,
     0xFF,
     0,
     0xFFF0,
     0x1006,
     10 + 12 + 10 + 5},
    // XRA A; JZ 1007h; HLT; HLT: a taken jump costs 10
    {"jz_taken",
     {0xAF, 0xCA, 0x06, 0x10, 0x76, 0x00, 0x76},
     0,
     Z | P,
     0,
     0xFFF0,
     0x1007,
     4 + 10 + 5},
    // STC; MVI A,FFh; ANI 81h; HLT: ANA sets AC and clears CY
    {"ani_sets_ac",
     {0x37, 0x3E, 0xFF, 0xE6, 0x81, 0x76},
     0x81,
     S | AC | P,
     0,
     0xFFF0,
     0x1006,
     4 + 7 + 7 + 5},
};

class PokedBytesTest : public ::testing::TestWithParam<PokedCase> {};

TEST_P(PokedBytesTest, RunToHltGivesRegistersFlagsAndTStates) {
    const PokedCase& c = GetParam();
    PokedMachine machine(c.bytes);
    // Default limits: no budget, no breakpoints. Every row ends at a HLT.
    const RunResult result = machine.cpu().Run({});
    EXPECT_EQ(result.Reason, StopReason::Halted);
    EXPECT_FALSE(machine.m.Running);
    EXPECT_EQ(HexPad(machine.m.A(), 2), HexPad(static_cast<std::uint64_t>(c.a), 2));
    EXPECT_EQ(FlagNames(machine.m.Flags), FlagNames(c.flags));
    EXPECT_EQ(machine.m.hl(), c.hl);
    EXPECT_EQ(machine.m.SP, c.sp);
    EXPECT_EQ(HexPad(machine.m.PC, 4), HexPad(static_cast<std::uint64_t>(c.pc), 4));
    EXPECT_EQ(machine.m.TStates, c.tstates);
}

INSTANTIATE_TEST_SUITE_P(Programs, PokedBytesTest, ::testing::ValuesIn(kPokedCases), CaseName);

// One way a run can end: the program and limits to set up, and the reason, count, PC and Running
// state expected.
struct StopCase {
    const char* name;
    std::initializer_list<int> bytes;
    int lastCompiled; // addresses past this one assembled nothing (-1: all did)
    int breakpoint;   // -1: none
    std::uint64_t budget;
    int stopAtYield;   // the host asks for a stop during this yield (0: never)
    bool clearRunning; // ... by clearing Running (a Halt) instead of StopRequested
    StopReason reason;
    std::uint64_t executed;
    int pc;
    bool running;
};

// All bits set, the largest count, so these rows never reach a budget.
constexpr std::uint64_t kNoBudget = ~std::uint64_t{0};
constexpr std::uint64_t kStretch = kInstructionsPerClockCheck;

// In budget_zero nothing runs. In breakpoint_at_start, the JMP back to 1000h runs once before the
// breakpoint stops it. The two yield rows stop at the end of the stretch during whose yield the
// request came.
const StopCase kStopCases[] = {
    // NOP; NOP; HLT
    {"hlt", {0x00, 0x00, 0x76}, -1, -1, kNoBudget, 0, false, StopReason::Halted, 3, 0x1003, false},
    // NOP; NOP; then nothing assembled at 1002h
    {"runtime_error",
     {0x00, 0x00},
     0x1001,
     -1,
     kNoBudget,
     0,
     false,
     StopReason::RuntimeError,
     2,
     0x1002,
     false},
    // JMP 1000h for ever
    {"budget", {0xC3, 0x00, 0x10}, -1, -1, 1000, 0, false, StopReason::Budget, 1000, 0x1000, true},
    {"budget_zero", {0xC3, 0x00, 0x10}, -1, -1, 0, 0, false, StopReason::Budget, 0, 0x1000, true},
    // NOP x3; HLT with a breakpoint on the HLT: it is not executed
    {"breakpoint",
     {0x00, 0x00, 0x00, 0x76},
     -1,
     0x1003,
     kNoBudget,
     0,
     false,
     StopReason::Breakpoint,
     3,
     0x1003,
     true},
    // A breakpoint where the run starts stops it only when PC comes back there
    {"breakpoint_at_start",
     {0xC3, 0x00, 0x10},
     -1,
     0x1000,
     kNoBudget,
     0,
     false,
     StopReason::Breakpoint,
     1,
     0x1000,
     true},
    {"stop_request",
     {0xC3, 0x00, 0x10},
     -1,
     -1,
     kNoBudget,
     2,
     false,
     StopReason::StopRequested,
     2 * kStretch,
     0x1000,
     true},
    {"halt_during_yield",
     {0xC3, 0x00, 0x10},
     -1,
     -1,
     kNoBudget,
     1,
     true,
     StopReason::StopRequested,
     kStretch,
     0x1000,
     false},
};

class RunStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(RunStopTest, EndsOnItsStopCondition) {
    const StopCase& c = GetParam();
    PokedMachine machine(c.bytes);
    if (c.lastCompiled >= 0)
        std::fill(machine.m.AddressLine.begin() + c.lastCompiled + 1, machine.m.AddressLine.end(),
                  kNoLine);
    BreakpointSet breakpoints;
    if (c.breakpoint >= 0) breakpoints.Add(static_cast<std::uint16_t>(c.breakpoint));
    // Each clock reading is a full second after the last, so every stretch ends in a yield.
    machine.host.clockStep = 1.0; // every stretch yields
    // n counts yields from 1, so a stopAtYield of 0 never matches.
    machine.host.onYield = [&](int n) {
        if (n != c.stopAtYield) return;
        if (c.clearRunning)
            machine.m.Running = false;
        else
            machine.m.StopRequested = true;
    };
    RunLimits limits;
    limits.MaxInstructions = c.budget;
    limits.Breakpoints = &breakpoints;
    const RunResult result = machine.cpu().Run(limits);
    // The enum is compared as int so that a failure prints the numbers.
    EXPECT_EQ(static_cast<int>(result.Reason), static_cast<int>(c.reason));
    EXPECT_EQ(result.Executed, c.executed);
    EXPECT_EQ(HexPad(machine.m.PC, 4), HexPad(static_cast<std::uint64_t>(c.pc), 4));
    EXPECT_EQ(machine.m.Running, c.running);
    EXPECT_EQ(machine.m.RuntimeErrorText, c.reason == StopReason::RuntimeError ? kMissingHlt : "");
    // JMP costs 10, NOP 4, HLT 5: the count matches what ran.
    const bool jumps = *c.bytes.begin() == 0xC3;
    // JMP rows cost 10 per instruction. NOP rows cost 4 for each of at most three NOPs, plus 1
    // when the HLT ran, since HLT costs 5. For hlt that is 4*3 + 1 = 13; runtime_error gives 4*2 =
    // 8.
    const std::int64_t tstates =
        jumps ? 10 * static_cast<std::int64_t>(c.executed)
              : 4 * static_cast<std::int64_t>(std::min<std::uint64_t>(c.executed, 3)) +
                    (c.reason == StopReason::Halted ? 5 - 4 : 0);
    EXPECT_EQ(machine.m.TStates, tstates);
}

INSTANTIATE_TEST_SUITE_P(Conditions, RunStopTest, ::testing::ValuesIn(kStopCases), CaseName);

TEST(RunSession, MonitoredMemoryHearsOfTheStoresAtDisplayPaceAndAtTheEnd) {
    // LXI H,2000h; loop: MOV M,L; INX H; MOV A,H; CPI 30h; JNZ loop; HLT
    PokedMachine machine({0x21, 0x00, 0x20, 0x75, 0x23, 0x7C, 0xFE, 0x30, 0xC2, 0x03, 0x10, 0x76});
    machine.m.MonitorMemory = true;
    // Each yield counts as a display frame, so ranges are reported during the run as well as at
    // its end.
    machine.host.clockStep = 0.02; // every yield is a display frame
    const RunResult result = machine.cpu().Run({});
    ASSERT_EQ(result.Reason, StopReason::Halted);
    ASSERT_GE(machine.host.written.size(), 2u);
    // The ranges are written bytes only, in order, together all of 2000h..2FFFh.
    int next = 0x2000;
    for (const auto& [first, last] : machine.host.written) {
        EXPECT_LE(first, next);
        EXPECT_GE(last, first);
        next = last + 1;
    }
    EXPECT_EQ(machine.host.written.front().first, 0x2000);
    EXPECT_EQ(next, 0x3000);
    // L was FFh when H:L was 2FFFh, so the last cell holds FFh.
    EXPECT_EQ(machine.m.Memory[0x2FFF], 0xFF);
}

} // namespace
} // namespace corvane
