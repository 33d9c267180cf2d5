// The instruction-set table: the project's own InstSet.Dat and the file parser's rules.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "model/instruction_set.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::RealInstructionSet;
using testing::RealInstructionSetText;
using testing::RecordingHost;

// Start of the status text produced when the defined opcodes differ from the expected set. The
// tests append the listed opcodes and the closing ")" to it, so all three mismatch checks must
// agree on this exact wording, including the blank after the parenthesis.
constexpr const char* kMismatch = "Error in instruction set : Missing or extra instructions ! ( ";

// Lower-cases byte by byte so a complaint word can be found whatever case the message uses. Each
// char is cast to unsigned char first, because passing a negative char to std::tolower is
// undefined.
std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The real file's text without the line that defines `opcode` (two hex digits).
std::string WithoutOpcode(const std::string& opcode) {
    // The search pattern is a line break, the opcode and a comma, so it matches only at a line
    // start and never inside an operand or a T-state field. It cannot find the file's first line,
    // which has no break before it. A missing line throws rather than returning the text
    // unchanged, which would make the mismatch tests pass for the wrong reason.
    std::string text = RealInstructionSetText();
    const std::size_t at = text.find("\n" + opcode + ",");
    if (at == std::string::npos) throw std::runtime_error("no line for " + opcode);
    const std::size_t end = text.find('\n', at + 1);
    // Erasing from after the found break through the line's own '\n' removes the whole line with
    // its CR LF. For example, "...\r\n3E,MVI A 8,7\r\n06,..." becomes "...\r\n06,...". If no later
    // break exists, end is npos and erase clamps to the end of the string.
    text.erase(at + 1, end - at);
    return text;
}

// Goes through the file-reading entry point rather than the text parser. The recording host keeps
// every status message in order, so the comparison also checks that there are exactly three
// messages.
TEST(RealInstructionSet, LoadsWithTheFinishedMessage) {
    InstructionSet table;
    RecordingHost host;
    const auto result = LoadInstructionSet(CORVANE_DATA_DIR "/InstSet.Dat", table, host);
    ASSERT_TRUE(result.ok) << result.fatalMessage;
    EXPECT_EQ(host.status, (std::vector<std::string>{"Loading instruction set ...",
                                                     "Checking instruction set ...",
                                                     "Finished loading instruction set"}));
}

// Walks all 256 table slots and collects the ones whose mnemonic is empty. The expected list is in
// ascending order because the loop visits opcodes in order, and every undefined slot must also
// keep a T-state count of zero.
TEST(RealInstructionSet, LeavesExactlyTheTenUndefinedOpcodesEmpty) {
    std::vector<int> undefined;
    for (int op = 0; op < 256; ++op)
        if (RealInstructionSet().MnemonicOf[static_cast<std::size_t>(op)].empty())
            undefined.push_back(op);
    EXPECT_EQ(undefined,
              (std::vector<int>{0x08, 0x10, 0x18, 0x28, 0x38, 0xCB, 0xD9, 0xDD, 0xED, 0xFD}));
    for (int op : undefined)
        EXPECT_EQ(RealInstructionSet().TStatesOf[static_cast<std::size_t>(op)], 0) << op;
}

// Opcode families by their encoding, each with the 8085's T-state count.
std::vector<int> Family(int first, int step, int count) {
    // Arithmetic sequence of count opcodes. For example, Family(0xC2, 8, 8) gives C2, CA, D2, DA,
    // E2, EA, F2, FA.
    std::vector<int> ops;
    for (int i = 0; i < count; ++i) ops.push_back(first + i * step);
    return ops;
}
// Opcodes 40h..7Fh are the register-to-register moves. Bits 0-2 hold the source and bits 3-5 the
// destination, and the value 6 in either field selects M.
std::vector<int> MovFamily(bool withMemory) {
    std::vector<int> ops;
    for (int op = 0x40; op <= 0x7F; ++op) {
        // For example, 46h has source 6 and 77h has destination 6, so both count as memory moves,
        // while 41h has neither.
        const bool memory = (op & 7) == 6 || ((op >> 3) & 7) == 6;
        // 76h would be "M to M" by this encoding, but it is HLT, which has its own case with 5
        // T-states, so it is left out of both move families.
        if (op != 0x76 && memory == withMemory) ops.push_back(op);
    }
    return ops;
}

struct TStateCase {
    const char* name;
    std::vector<int> opcodes;
    int tstates;
};

// One row per family with the count each member must have. The conditional jumps, calls and
// returns are checked at their not-taken counts, the only figure a static table can hold for them.
const TStateCase kTStateCases[] = {
    {"mov_r_r", MovFamily(false), 4},
    {"mov_with_m", MovFamily(true), 7},
    {"mvi_m", {0x36}, 10},
    {"lxi", Family(0x01, 0x10, 4), 10},
    {"lhld_shld", {0x2A, 0x22}, 16},
    {"lda_sta", {0x3A, 0x32}, 13},
    {"inx_dcx", {0x03, 0x13, 0x23, 0x33, 0x0B, 0x1B, 0x2B, 0x3B}, 6},
    {"inr_dcr_m", {0x34, 0x35}, 10},
    {"dad", Family(0x09, 0x10, 4), 10},
    {"push", Family(0xC5, 0x10, 4), 12},
    {"pop", Family(0xC1, 0x10, 4), 10},
    {"xthl", {0xE3}, 16},
    {"sphl", {0xF9}, 6},
    {"jmp", {0xC3}, 10},
    {"jcc_not_taken", Family(0xC2, 8, 8), 7},
    {"call", {0xCD}, 18},
    {"ccc_not_taken", Family(0xC4, 8, 8), 9},
    {"ret", {0xC9}, 10},
    {"rcc_not_taken", Family(0xC0, 8, 8), 6},
    {"rst", Family(0xC7, 8, 8), 12},
    {"in_out", {0xDB, 0xD3}, 10},
    {"hlt", {0x76}, 5},
};

class RealTStatesTest : public ::testing::TestWithParam<TStateCase> {};

// Each case checks every opcode of its family, and a failure names the opcode in hex so the wrong
// row can be found in InstSet.Dat.
TEST_P(RealTStatesTest, MatchThe8085) {
    for (int op : GetParam().opcodes)
        EXPECT_EQ(RealInstructionSet().TStatesOf[static_cast<std::size_t>(op)], GetParam().tstates)
            << "opcode " << std::hex << op;
}

// The name generator turns each case's name into the test's name, so names must stay valid
// identifiers: letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Families, RealTStatesTest, ::testing::ValuesIn(kTStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One opcode's expected mnemonic and its two operand patterns exactly as the table stores them. An
// empty string means the instruction has no pattern in that position.
struct PatternCase {
    const char* name;
    int opcode;
    const char* mnemonic;
    const char* first;
    const char* second;
};

// Samples cover no operands (NOP), one pattern (JMP, OUT, ANI), a register with a pattern (MVI,
// LXI) and two registers (MOV M,A).
const PatternCase kPatternCases[] = {
    {"mvi_a", 0x3E, "MVI", "A", "8"},   {"lxi_sp", 0x31, "LXI", "SP", "16"},
    {"jmp", 0xC3, "JMP", "AD", ""},     {"call", 0xCD, "CALL", "AD", ""},
    {"lda", 0x3A, "LDA", "AD", ""},     {"push_psw", 0xF5, "PUSH", "PSW", ""},
    {"mov_m_a", 0x77, "MOV", "M", "A"}, {"out", 0xD3, "OUT", "8", ""},
    {"nop", 0x00, "NOP", "", ""},       {"ani", 0xE6, "ANI", "8", ""},
};

class RealPatternsTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(RealPatternsTest, NameMnemonicAndOperands) {
    const auto op = static_cast<std::size_t>(GetParam().opcode);
    EXPECT_EQ(RealInstructionSet().MnemonicOf[op], GetParam().mnemonic);
    EXPECT_EQ(RealInstructionSet().OperandOf[op][0], GetParam().first);
    EXPECT_EQ(RealInstructionSet().OperandOf[op][1], GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Samples, RealPatternsTest, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `text`, another spelling of the real InstSet.Dat, loads into exactly the real table.
void ExpectTheRealTable(const std::string& text, const std::string& fileName) {
    // Parses text directly, with no file involved. fileName is passed only for use in messages.
    InstructionSet table;
    const auto result = ParseInstructionSet(text, fileName, table);
    ASSERT_TRUE(result.ok) << result.fatalMessage;
    EXPECT_EQ(result.statusText, "Finished loading instruction set");
    // Comparing the three whole arrays checks all 256 slots at once: mnemonics, both operand
    // patterns and T-states.
    EXPECT_EQ(table.MnemonicOf, RealInstructionSet().MnemonicOf);
    EXPECT_EQ(table.OperandOf, RealInstructionSet().OperandOf);
    EXPECT_EQ(table.TStatesOf, RealInstructionSet().TStatesOf);
}

TEST(ParseInstructionSet, SkipsCommentsAndBlankLines) {
    // Starts with a blank line, a whitespace-only line and two comments, one indented, before any
    // real line.
    std::string noisy = "\r\n   \r\n; heading\r\n   ; indented comment\r\n";
    const std::string real = RealInstructionSetText();
    for (std::size_t pos = 0; pos < real.size();) {
        // Copies each real line with its '\n' and follows it with a whitespace-only line, an empty
        // line and a comment. The comment's commas check that comments are recognised before a
        // line is split at commas.
        const std::size_t end = real.find('\n', pos);
        noisy += real.substr(pos, end - pos + 1);
        noisy += "  \r\n\r\n  ;x,y,z\r\n";
        pos = end + 1;
    }
    ExpectTheRealTable(noisy, "noisy.dat");
}

// Defines the ten missing opcodes with dummy lines, so the table is complete. The mismatch message
// then lists nothing, and the result is still ok: the check reports in the status text and never
// fails the load.
TEST(ParseInstructionSet, AllOpcodesDefinedGivesEmptyList) {
    const std::string text = RealInstructionSetText() +
                             "08,X,1\r\n10,X,1\r\n18,X,1\r\n28,X,1\r\n38,X,1\r\n"
                             "CB,X,1\r\nD9,X,1\r\nDD,X,1\r\nED,X,1\r\nFD,X,1\r\n";
    InstructionSet table;
    const auto result = ParseInstructionSet(text, "full.dat", table);
    ASSERT_TRUE(result.ok) << result.fatalMessage;
    EXPECT_EQ(result.statusText, std::string(kMismatch) + ")");
}

TEST(ParseInstructionSet, MissingOpcodeIsListedInOrder) {
    InstructionSet table;
    const auto result = ParseInstructionSet(WithoutOpcode("3E"), "no3e.dat", table);
    ASSERT_TRUE(result.ok) << result.fatalMessage;
    // Missing opcodes are listed in ascending order, in upper-case hex without leading zeros (08h
    // appears as "8"), each followed by a blank. Here 3E falls between 38 and CB.
    EXPECT_EQ(result.statusText, std::string(kMismatch) + "8 10 18 28 38 3E CB D9 DD ED FD )");
    // The removed line leaves its slot empty even though every other line loaded.
    EXPECT_TRUE(table.MnemonicOf[0x3E].empty());
}

TEST(ParseInstructionSet, MismatchIsReportedThroughTheLoader) {
    // Same mismatch, but read from a file. It is written in binary mode so the CR LF line ends
    // reach the loader unchanged.
    const auto path = std::filesystem::temp_directory_path() / "corvane_no3e_InstSet.Dat";
    std::ofstream(path, std::ios::binary) << WithoutOpcode("3E");
    InstructionSet table;
    RecordingHost host;
    const auto result = LoadInstructionSet(path.string(), table, host);
    // The file is removed before the assertions, so a failing ASSERT cannot leave it behind in the
    // temporary directory.
    std::filesystem::remove(path);
    ASSERT_TRUE(result.ok) << result.fatalMessage;
    EXPECT_EQ(host.LastStatus(), std::string(kMismatch) + "8 10 18 28 38 3E CB D9 DD ED FD )");
}

TEST(ParseInstructionSet, LowerCaseIsUpperCased) {
    InstructionSet table;
    // Lower-case hex in the opcode and a lower-case mnemonic and operands are all accepted and
    // stored in upper case.
    ASSERT_TRUE(ParseInstructionSet("3e,mvi a 8,7\r\n", "f", table).ok);
    EXPECT_EQ(table.MnemonicOf[0x3E], "MVI");
    EXPECT_EQ(table.OperandOf[0x3E][0], "A");
    EXPECT_EQ(table.OperandOf[0x3E][1], "8");
    EXPECT_EQ(table.TStatesOf[0x3E], 7);
}

TEST(ParseInstructionSet, TwoBlanksAfterMnemonicLeaveFirstPatternEmpty) {
    InstructionSet table;
    // The mnemonic ends at the first blank, and the first pattern is whatever lies before the next
    // blank. With two blanks the first pattern is empty, and the rest, "A 8", becomes the second
    // pattern with its inner blank kept.
    ASSERT_TRUE(ParseInstructionSet("3E,MVI  A 8,7\r\n", "f", table).ok);
    EXPECT_EQ(table.MnemonicOf[0x3E], "MVI");
    EXPECT_EQ(table.OperandOf[0x3E][0], "");
    EXPECT_EQ(table.OperandOf[0x3E][1], "A 8");
}

TEST(ParseInstructionSet, FieldsAreTrimmedAndTStatesReadUpToTheFirstNonDigit) {
    InstructionSet table;
    ASSERT_TRUE(
        ParseInstructionSet("  C3 , JMP AD ,  10 cycles, more\r\n3E,MVI A   8,7x\n", "f", table)
            .ok);
    EXPECT_EQ(table.MnemonicOf[0xC3], "JMP");
    EXPECT_EQ(table.OperandOf[0xC3][0], "AD");
    EXPECT_EQ(table.TStatesOf[0xC3], 10);
    EXPECT_EQ(table.OperandOf[0x3E][1], "8"); // blanks before the second pattern are dropped
    EXPECT_EQ(table.TStatesOf[0x3E], 7);
}

TEST(ParseInstructionSet, LaterLineOverwritesButKeepsOperandsWhenItHasNone) {
    InstructionSet table;
    // A later line for the same opcode replaces the mnemonic and the T-states. For 3E the second
    // line has no operands, so the earlier "A" and "8" stay. For 06 it has one, so the first
    // pattern becomes "C" and the second is cleared.
    ASSERT_TRUE(ParseInstructionSet("3E,MVI A 8,7\r\n3E,FOO,9\r\n06,MVI B 8,7\r\n06,BAR C,3\r\n",
                                    "f", table)
                    .ok);
    EXPECT_EQ(table.MnemonicOf[0x3E], "FOO");
    EXPECT_EQ(table.OperandOf[0x3E][0], "A");
    EXPECT_EQ(table.OperandOf[0x3E][1], "8");
    EXPECT_EQ(table.TStatesOf[0x3E], 9);
    EXPECT_EQ(table.MnemonicOf[0x06], "BAR");
    EXPECT_EQ(table.OperandOf[0x06][0], "C");
    EXPECT_EQ(table.OperandOf[0x06][1], "");
    EXPECT_EQ(table.TStatesOf[0x06], 3);
}

// The real file written other ways: each must give the same table.
struct SpellingCase {
    const char* name;
    // A plain function pointer is enough because each rewrite below is a captureless lambda, which
    // converts to one.
    std::string (*rewrite)(std::string text);
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text. Otherwise a replacement that contains from, such
    // as "," becoming "\t,\t", would find its own comma again and never end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each rewrite changes only the byte form of the file: a UTF-8 byte order mark, CR-only or LF-only
// line ends, a mix of line ends, or tabs in place of blanks.
const SpellingCase kSpellingCases[] = {
    {"utf8_byte_order_mark", [](std::string text) { return "\xEF\xBB\xBF" + text; }},
    {"cr_only_line_ends", [](std::string text) { return ReplaceAll(text, "\r\n", "\r"); }},
    {"lf_only_line_ends", [](std::string text) { return ReplaceAll(text, "\r\n", "\n"); }},
    {"mixed_line_ends",
     [](std::string text) { return ReplaceAll(ReplaceAll(text, "4\r\n", "4\r"), "7\r\n", "7\n"); }},
    {"tabs_around_fields", [](std::string text) { return ReplaceAll(text, ",", "\t,\t"); }},
    {"tabs_between_operands", [](std::string text) { return ReplaceAll(text, " ", "\t"); }},
    {"mark_and_cr_and_tabs",
     [](std::string text) {
         // The byte order mark is added after the other rewrites, so no replacement can touch it
         // and it stays at the very start.
         return "\xEF\xBB\xBF" + ReplaceAll(ReplaceAll(text, "\r\n", "\r"), " ", "\t");
     }},
};

class SpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(SpellingTest, GivesTheSameTable) {
    const std::string text = GetParam().rewrite(RealInstructionSetText());
    // Guards against a rewrite that finds nothing to change. Such a case would just repeat the
    // plain file and prove nothing.
    ASSERT_NE(text, RealInstructionSetText());
    ExpectTheRealTable(text, "spelled.dat");
}

INSTANTIATE_TEST_SUITE_P(Files, SpellingTest, ::testing::ValuesIn(kSpellingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseInstructionSet, CrOnlyLinesAreCountedInMessages) {
    InstructionSet table;
    const auto result = ParseInstructionSet("00,NOP,4\r\r; c\r3E MVI A 8 7\r", "cr.dat", table);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.fatalMessage.find("line 4 "), std::string::npos) << result.fatalMessage;
}

// Padded with comment lines to `size` bytes in all.
std::string PaddedTo(std::size_t size) {
    std::string text = RealInstructionSetText();
    // Each filler comment line is 64 bytes: "; ", 60 dashes and CR LF.
    const std::string filler = "; " + std::string(60, '-') + "\r\n";
    while (text.size() + filler.size() <= size) text += filler;
    // A last comment with no line end makes up the remaining bytes, so the text is exactly size
    // bytes long.
    text += ";" + std::string(size - text.size() - 1, '-');
    return text;
}

TEST(LoadInstructionSet, FileOverOneMegabyteIsRefused) {
    const auto path = std::filesystem::temp_directory_path() / "corvane_huge_InstSet.Dat";
    // A file of exactly the limit must load, while one byte more and eight times the limit must
    // both be refused before parsing.
    for (const std::size_t size :
         {kMaxInstructionSetBytes, kMaxInstructionSetBytes + 1, 8 * kMaxInstructionSetBytes}) {
        std::ofstream(path, std::ios::binary) << PaddedTo(size);
        InstructionSet table;
        RecordingHost host;
        const auto result = LoadInstructionSet(path.string(), table, host);
        if (size == kMaxInstructionSetBytes) {
            EXPECT_TRUE(result.ok) << result.fatalMessage;
            EXPECT_EQ(host.LastStatus(), "Finished loading instruction set");
        } else {
            EXPECT_FALSE(result.ok) << size;
            // The refusal is fatal, and its message names the full path and gives the limit as 1
            // MB.
            EXPECT_EQ(result.fatalMessage, "Error in instruction set file " + path.string() +
                                               " : the file is larger than 1 MB");
        }
    }
    std::filesystem::remove(path);
}

struct MalformedCase {
    const char* name;
    const char* text;
    int line;
    // line is the 1-based line the message must name, counted over every line, including comments
    // and blank lines.
    const char* complaint; // a word the message uses to say what is wrong
};

const MalformedCase kMalformedCases[] = {
    {"no_comma", "00,NOP,4\r\n3E MVI A 8 7\r\n", 2, "comma"},
    {"one_comma", "; c\r\n\r\n00,NOP,4\r\n3E,MVI A 8\r\n", 4, "comma"},
    {"opcode_too_big", "100,NOP,4\r\n", 1, "opcode"},
    {"opcode_not_hex", "00,NOP,4\r\n00,NOP,4\r\nG0,NOP,4\r\n", 3, "opcode"},
    {"opcode_empty", ",NOP,4\r\n", 1, "opcode"},
};

class MalformedInstructionSetTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInstructionSetTest, FailsNamingFileLineAndFault) {
    InstructionSet table;
    const auto result = ParseInstructionSet(GetParam().text, "bad.dat", table);
    EXPECT_FALSE(result.ok);
    // The message must hold the file name, "line N" and the complaint word. The word is compared
    // against the lower-cased message, so its capitalisation does not matter.
    EXPECT_NE(result.fatalMessage.find("bad.dat"), std::string::npos) << result.fatalMessage;
    EXPECT_NE(result.fatalMessage.find("line " + std::to_string(GetParam().line)),
              std::string::npos)
        << result.fatalMessage;
    EXPECT_NE(Lower(result.fatalMessage).find(GetParam().complaint), std::string::npos)
        << result.fatalMessage;
}

INSTANTIATE_TEST_SUITE_P(Lines, MalformedInstructionSetTest, ::testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadInstructionSet, MalformedFileNamesItsPath) {
    const auto path = std::filesystem::temp_directory_path() / "corvane_bad_InstSet.Dat";
    // The second line uses semicolons instead of commas, so it has no field separators.
    std::ofstream(path, std::ios::binary) << "00,NOP,4\r\n01;LXI B 16;10\r\n";
    InstructionSet table;
    RecordingHost host;
    const auto result = LoadInstructionSet(path.string(), table, host);
    std::filesystem::remove(path);
    EXPECT_FALSE(result.ok);
    // Through the loader, the message names the full path that was opened, not just a file name.
    EXPECT_NE(result.fatalMessage.find(path.string()), std::string::npos) << result.fatalMessage;
    EXPECT_NE(result.fatalMessage.find("line 2"), std::string::npos) << result.fatalMessage;
}

TEST(LoadInstructionSet, MissingFileGivesNotFoundWithThePath) {
    // The path is inside a directory that does not exist, so the file cannot be there. The whole
    // message is compared, path included.
    const std::string path =
        (std::filesystem::temp_directory_path() / "corvane_absent" / "InstSet.Dat").string();
    InstructionSet table;
    RecordingHost host;
    const auto result = LoadInstructionSet(path, table, host);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.fatalMessage, "Instruction set not found - " + path);
}

} // namespace
} // namespace corvane
