// The editor margin's address and T-state columns, computed from the program just loaded.
#include <gtest/gtest.h>

#include <string>

#include "engine/flags.h"
#include "model/code_margin.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::Machine;
using testing::RealInstructionSet;

auto CaseName = [](const auto& info) { return std::string(info.param.name); };

// The margin of every code line as "LINE:ADDRESS TSTATES", joined by " | ".
std::string DescribeMargin(const std::vector<MarginLine>& lines) {
    std::string text;
    for (const MarginLine& line : lines)
        text += (text.empty() ? "" : " | ") + std::to_string(line.Line) + ":" + line.AddressText() +
                " " + line.TStatesText();
    return text;
}

struct MarginCase {
    const char* name;
    const char* source;
    const char* margin;
};

const MarginCase kMarginCases[] = {
    {"plain", "MVI A,5\r\nADD B\r\nHLT\r\n", "1:1000 7 | 2:1002 4 | 3:1003 5"},
    {"conditional_jump", "LOOP: DCR B\r\nJNZ LOOP\r\nJMP LOOP\r\n",
     "1:1000 4 | 2:1001 7/10 | 3:1004 10"},
    {"conditional_call_and_return", "CZ SUB\r\nHLT\r\nSUB: RNC\r\nRET\r\n",
     "1:1000 9/18 | 2:1003 5 | 3:1004 6/12 | 4:1005 10"},
    {"org_gaps", "NOP\r\n;ORG 2000\r\nLXI H,0\r\n\r\n;ORG 3000\r\nCALL 2000H\r\n",
     "1:1000 4 | 3:2000 10 | 6:3000 18"},
    {"lines_without_code", "; comment\r\n\r\nSTART:\r\n;BREAK\r\n  MOV A,B ; copy\r\n", "5:1000 4"},
    {"no_code", "; nothing\r\n", ""},
};

class MarginLinesTest : public ::testing::TestWithParam<MarginCase> {};

TEST_P(MarginLinesTest, ShowEachCodeLinesAddressAndTStates) {
    Machine machine(GetParam().source);
    ASSERT_TRUE(machine.Assemble()) << machine.m.CompileErrorText;
    const std::vector<MarginLine> lines = ComputeMarginLines(machine.m, RealInstructionSet());
    EXPECT_EQ(DescribeMargin(lines), GetParam().margin);
    // Every line without code finds nothing.
    for (int line = 1; line <= machine.m.LineCount; ++line)
        EXPECT_EQ(FindMarginLine(lines, line) != nullptr, machine.m.CodeLineAt(line) != nullptr)
            << "line " << line;
}

INSTANTIATE_TEST_SUITE_P(Programs, MarginLinesTest, ::testing::ValuesIn(kMarginCases), CaseName);

// The two figures of every conditional jump, call and return are what the engine counts when
// the condition fails and when it holds.
TEST(MarginLines, ConditionalFiguresAreTheEnginesCounts) {
    const InstructionSet& table = RealInstructionSet();
    constexpr std::uint8_t kConditionFlag[4] = {kFlagZ, kFlagCY, kFlagP, kFlagS};
    int conditionals = 0;
    for (int op = 0; op < 256; ++op) {
        const auto opcode = static_cast<std::uint8_t>(op);
        if (TakenExtraTStates(opcode) == 0) continue;
        ++conditionals;
        const bool hasAddress = (op & 7) != 0;
        const std::string source =
            table.MnemonicOf[opcode] + (hasAddress ? " 2000H" : "") + "\r\nHLT\r\n";
        for (const bool taken : {false, true}) {
            Machine machine(source);
            machine.Start();
            const std::vector<MarginLine> lines = ComputeMarginLines(machine.m, table);
            ASSERT_FALSE(lines.empty()) << source;
            // Odd condition codes hold when their flag is set, even ones when it is clear.
            const int condition = (op >> 3) & 7;
            const bool flagSet = taken == (condition % 2 == 1);
            machine.m.Flags = flagSet ? kConditionFlag[condition / 2] : 0;
            machine.Execute();
            EXPECT_EQ(machine.m.TStates, taken ? lines[0].TakenTStates : lines[0].TStates)
                << source << (taken ? " taken" : " not taken");
        }
    }
    EXPECT_EQ(conditionals, 24);
}

} // namespace
} // namespace corvane
