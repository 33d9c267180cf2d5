// Fill and copy of memory blocks, and the two printouts, as plain logic.
#include <gtest/gtest.h>

#include <memory>

#include "model/memory_blocks.h"
#include "model/printout.h"

namespace corvane {
namespace {

// The state is held behind a unique_ptr, and m is bound to it only after construction. Members
// initialise in declaration order, so m must stay declared after state, or it would bind through
// an empty pointer.
struct Machine {
    std::unique_ptr<MachineState> state = std::make_unique<MachineState>();
    MachineState& m = *state;
    // Clears NeedsCompile, so each test can see whether the tool under test set it.
    Machine() { m.NeedsCompile = false; }
    // Returns count bytes from from as ints, so whole ranges compare as vectors with readable
    // failure output.
    std::vector<int> Bytes(int from, int count) const {
        std::vector<int> bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back(m.Memory[static_cast<std::size_t>(from + i)]);
        return bytes;
    }
};

struct FillCase {
    const char* name;
    const char* start;
    const char* end;
    const char* data;
    bool accepted;
    // Also the value for 2000h itself. When refused, no byte changes and value is unused.
    int value;    // every byte of 2000h..200Fh when accepted
    int bytesSet; // how many bytes from 2000h got the value
};

// Data is read as hex up to its first non-hex character: "3z" gives 03h, and empty data gives 0.
// Addresses must be exactly four hex digits in either case with start not after end, or the fill
// is refused.
const FillCase kFills[] = {
    {"empty_data_fills_zero", "2000", "200F", "", true, 0x00, 16},
    {"hex_data", "2000", "200F", "3C", true, 0x3C, 16},
    {"leading_digit_only", "2000", "200F", "3z", true, 0x03, 16},
    {"lower_case_address", "2000", "200f", "aa", true, 0xAA, 16},
    {"start_equals_end", "2000", "2000", "11", true, 0x11, 1},
    {"start_after_end", "2010", "200F", "11", false, 0, 0},
    {"three_digit_address", "200", "200F", "11", false, 0, 0},
    {"empty_address", "", "200F", "11", false, 0, 0},
    {"address_with_blank", "20 0", "200F", "11", false, 0, 0},
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, FillsOrRefuses) {
    const FillCase& c = GetParam();
    Machine machine;
    // Filling memory with 77h first makes every untouched byte visible.
    machine.m.Memory.fill(0x77);
    EXPECT_EQ(FillMemoryBlock(machine.m, c.start, c.end, c.data), c.accepted);
    EXPECT_EQ(machine.m.NeedsCompile, c.accepted);
    // Seventeen bytes are checked, 2000h..2010h, so the byte just past a 16-byte fill must keep
    // 77h. 1FFFh below the start is checked as well.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(machine.m.Memory[static_cast<std::size_t>(0x2000 + i)],
                  i < c.bytesSet ? c.value : 0x77)
            << i;
    EXPECT_EQ(machine.m.Memory[0x1FFF], 0x77);
}

INSTANTIATE_TEST_SUITE_P(Cases, FillTest, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyTest, OverlappingCopiesActAsThroughABuffer) {
    Machine down;
    for (int i = 0; i < 4; ++i)
        down.m.Memory[static_cast<std::size_t>(0x1000 + i)] = static_cast<std::uint8_t>(i + 1);
    // Source 1000h..1003h and destination 1002h overlap forward. The result 1,2,1,2,3,4 shows
    // every source byte was read before being overwritten, where a plain forward loop would give
    // 1,2,1,2,1,2.
    ASSERT_TRUE(CopyMemoryBlock(down.m, "1000", "1003", "1002"));
    EXPECT_EQ(down.Bytes(0x1000, 6), (std::vector<int>{1, 2, 1, 2, 3, 4}));

    Machine up;
    for (int i = 0; i < 4; ++i)
        up.m.Memory[static_cast<std::size_t>(0x1000 + i)] = static_cast<std::uint8_t>(i + 1);
    // Copying down to 0FFEh overlaps the other way and gives 1,2,3,4 there. 1002h..1003h keep
    // their old 3 and 4.
    ASSERT_TRUE(CopyMemoryBlock(up.m, "1000", "1003", "0ffe"));
    EXPECT_EQ(up.Bytes(0x0FFE, 6), (std::vector<int>{1, 2, 3, 4, 3, 4}));
    EXPECT_TRUE(up.m.NeedsCompile);
}

TEST(CopyTest, SameDestinationChangesNothingButNeedsAssembly) {
    Machine machine;
    machine.m.Memory[0x1000] = 0x42;
    // A copy onto itself changes no byte but still counts as a change of memory and sets
    // NeedsCompile.
    ASSERT_TRUE(CopyMemoryBlock(machine.m, "1000", "1000", "1000"));
    EXPECT_EQ(machine.m.Memory[0x1000], 0x42);
    EXPECT_TRUE(machine.m.NeedsCompile);
}

TEST(CopyTest, RefusalsChangeNothing) {
    // The last two rows are refused because 4 bytes from FFFDh, or 65536 bytes from 0001h, would
    // go past FFFFh. A fresh machine is used for each row.
    const char* refused[][3] = {
        {"1003", "1000", "2000"}, // start after end
        {"100", "1003", "2000"},  // three digits
        {"1000", "1003", ""},     // empty destination
        {"1000", "1003", "FFFD"}, // would run past FFFFh
        {"0000", "FFFF", "0001"},
    };
    for (const auto& args : refused) {
        Machine machine;
        machine.m.Memory[0x1000] = 0x42;
        EXPECT_FALSE(CopyMemoryBlock(machine.m, args[0], args[1], args[2]))
            << args[0] << args[1] << args[2];
        EXPECT_FALSE(machine.m.NeedsCompile);
        // Memory starts zeroed, so a refused copy must not have written even part of the block at
        // FFFDh.
        EXPECT_EQ(machine.m.Memory[0xFFFD], 0);
    }
    Machine edge;
    edge.m.Memory[0x1003] = 0x99;
    // Four bytes from FFFCh end at exactly FFFFh and are accepted, putting the byte from 1003h at
    // FFFFh.
    EXPECT_TRUE(CopyMemoryBlock(edge.m, "1000", "1003", "FFFC")); // ends exactly at FFFFh
    EXPECT_EQ(edge.m.Memory[0xFFFF], 0x99);
}

std::vector<std::string> Texts(const std::vector<PrintLine>& lines) {
    std::vector<std::string> texts;
    for (const PrintLine& line : lines) texts.push_back(line.text);
    return texts;
}

TEST(PrintoutTest, ProgramListingLineForLine) {
    // An empty file name shows as "<Unnamed Program>". The source is split at CR LF, and the
    // trailing break yields one empty line, which is followed by one more empty line and the
    // closing line.
    const auto lines = ProgramPrintout("", "MVI A,5\r\nHLT\r\n");
    EXPECT_EQ(Texts(lines),
              (std::vector<std::string>{"Source code listing for <Unnamed Program>", "", "MVI A,5",
                                        "HLT", "", "", "--- Corvane by Tolbrin ---"}));
    EXPECT_TRUE(lines[0].heading);
    EXPECT_FALSE(lines[2].heading);
    EXPECT_EQ(ProgramPrintout("/home/t/a.85", "NOP")[0].text,
              "Source code listing for /home/t/a.85");
    // Without a trailing break there is no empty source line: heading, empty line, NOP, empty line
    // and closing line make 5.
    EXPECT_EQ(Texts(ProgramPrintout("x", "NOP")).size(),
              5u); // no trailing break, no extra empty line
}

TEST(PrintoutTest, MachineStateWithDumpNearTheTopOfMemory) {
    Machine machine;
    MachineState& m = machine.m;
    m.ProgramFileName = "prog.85";
    m.Reg[kRegA] = 0x12;
    // 45h is 0100 0101 in binary: bit 7 gives S=0, bit 6 gives Z=1, bit 4 gives AC=0, bit 2 gives
    // P=1 and bit 0 gives CY=1.
    m.Flags = 0x45;
    m.Reg[kRegB] = 0xB0;
    m.Reg[kRegC] = 0x0C;
    m.Reg[kRegL] = 0x1F;
    m.SP = 0xFFF0;
    m.PC = 0x1003;
    m.MemColCount = 2;
    m.MemRowCount = 3;
    // Two columns of three rows each. The column at FFFEh has only FFFEh and FFFFh, so its third
    // row is blank instead of wrapping around to 0000h.
    m.MemColAddress = {0x1000, 0xFFFE};
    m.Memory[0x1001] = 0xAB;
    m.Memory[0xFFFF] = 0xCD;
    const auto lines = MachineStatePrintout(m);
    // Each dump cell is "AAAA:DD " (8 characters). The blank cell is 8 blanks, so every row keeps
    // the same width.
    EXPECT_EQ(Texts(lines),
              (std::vector<std::string>{"Program output for prog.85", "", "Register contents",
                                        " A: 12 45 :Flags (S=0 Z=1 AC=0 P=1 CY=1)", " B: B0 0C :C",
                                        " D: 00 00 :E", " H: 00 1F :L", "SP: FFF0", "PC: 1003", "",
                                        "RAM contents", "1000:00 FFFE:00 ", "1001:AB FFFF:CD ",
                                        "1002:00         ", "", "--- Corvane by Tolbrin ---"}));
    EXPECT_TRUE(lines[2].heading);
    EXPECT_TRUE(lines[10].heading);
    EXPECT_FALSE(lines[3].heading);
}

} // namespace
} // namespace corvane
