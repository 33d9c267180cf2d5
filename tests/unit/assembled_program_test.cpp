// The assembler as a function (text in, AssembledProgram out, no machine), LoadProgram putting
// that value into the machine, and the line tokenizer the assembler reads lines with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/assemble_program.h"
#include "assembler/tokenize_line.h"
#include "model/assembled_program.h"
#include "model/hex_text.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::HexBytes;
using testing::Lines;
using testing::RealInstructionSet;

// Names each instantiated case after its `name` field; gtest accepts only letters, digits and
// underscores there, and names must differ within a suite.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };

// Passes no keep-going callback and starts at kStartAddress unless told otherwise; the
// failed-program test below finds its bytes at 1000h from this default.
AssembledProgram Assemble(const std::string& text, std::uint16_t origin = kStartAddress) {
    return AssembleProgram(text, RealInstructionSet(), origin);
}

// Segments as "ADDR: BB BB | ADDR: BB".
std::string DescribeSegments(const std::vector<CodeSegment>& segments) {
    // Example: segments {2000h, {00}} and {3000h, {76}} give "2000: 00 | 3000: 76"; an empty list
    // gives an empty string, which the no-code case expects.
    std::string text;
    for (const CodeSegment& segment : segments) {
        text += (text.empty() ? "" : " | ") + HexPad(segment.address, 4) + ":";
        for (std::uint8_t byte : segment.bytes) text += " " + HexPad(byte, 2);
    }
    return text;
}

struct SegmentCase {
    const char* name;
    std::string source;
    std::uint16_t origin;
    AssemblyStatus status;
    const char* segments;
    // The expected entry address, -1 when no segment is produced.
    int entry;
};

// Segments hold the final bytes, not the order of writing. With origin 1000h, NOP then ;ORG 1001
// continues the same run, giving one segment; MVI A,5 writes two bytes at 1000h, and a later ;ORG
// 1000 NOP overwrites only the first, leaving 00 05. The entry is where the first code went, not
// the origin (2000h in the second case). An error keeps the bytes made before it, and at FFFEh a
// three-byte instruction keeps only two.
const SegmentCase kSegmentCases[] = {
    {"from_the_origin", Lines({"MVI A,5", "HLT"}), 0x4000, AssemblyStatus::Assembled,
     "4000: 3E 05 76", 0x4000},
    {"org_starts_a_new_segment", Lines({";ORG 2000", "NOP", ";ORG 3000", "HLT"}), 0x1000,
     AssemblyStatus::Assembled, "2000: 00 | 3000: 76", 0x2000},
    {"org_to_the_next_address_joins", Lines({"NOP", ";ORG 1001", "HLT"}), 0x1000,
     AssemblyStatus::Assembled, "1000: 00 76", 0x1000},
    {"later_org_writes_over_earlier_code", Lines({"MVI A,5", ";ORG 1000", "NOP"}), 0x1000,
     AssemblyStatus::Assembled, "1000: 00 05", 0x1000},
    // The fix-up pass comes after every line, so the patched address wins over the HLT that
    // a ;ORG put on its high byte.
    {"fixup_wins_over_later_code", Lines({"JMP TARGET", ";ORG 1001", "NOP", "TARGET: HLT"}), 0x1000,
     AssemblyStatus::Assembled, "1000: C3 02 10", 0x1000},
    {"no_code_no_segment", Lines({"; nothing", "LABEL:"}), 0x1000, AssemblyStatus::Assembled, "",
     -1},
    {"line_error_keeps_what_came_before", Lines({"NOP", "FOO", "HLT"}), 0x1000,
     AssemblyStatus::LineError, "1000: 00", 0x1000},
    {"unknown_label_keeps_placeholders_and_earlier_fixups",
     Lines({"HERE: JMP HERE", "JMP GONE", "JMP HERE"}), 0x1000, AssemblyStatus::ProgramError,
     "1000: C3 00 10 C3 38 38 C3 38 38", 0x1000},
    {"code_past_ffff_keeps_up_to_ffff", Lines({";ORG 0FFFEH", "LXI H,0ABCDH"}), 0x1000,
     AssemblyStatus::ProgramError, "FFFE: 21 CD", 0xFFFE},
    {"duplicate_label", Lines({"ABC: NOP", "ABC: HLT"}), 0x1000, AssemblyStatus::ProgramError,
     "1000: 00", 0x1000},
    {"bad_origin", Lines({"NOP", ";ORG 10000", "HLT"}), 0x1000, AssemblyStatus::ProgramError,
     "1000: 00", 0x1000},
};

class AssembledSegmentsTest : public ::testing::TestWithParam<SegmentCase> {};

// In the unknown-label case the first JMP HERE is patched to 00 10, while JMP GONE and the JMP
// HERE after it both keep their placeholder bytes.
TEST_P(AssembledSegmentsTest, HoldTheFinalBytes) {
    const AssembledProgram program = Assemble(GetParam().source, GetParam().origin);
    EXPECT_EQ(program.status, GetParam().status) << program.errorText;
    EXPECT_EQ(DescribeSegments(program.segments), GetParam().segments);
    EXPECT_EQ(program.entryAddress, GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Programs, AssembledSegmentsTest, ::testing::ValuesIn(kSegmentCases),
                         CaseName);

TEST(AssembleProgramValue, LineMapBreakpointsAndCount) {
    const AssembledProgram program =
        Assemble(Lines({";ORG 2000", "START: MVI A,5", "; note", ";BREAK", "LOOP: DCR A",
                        "JNZ LOOP", ";#", "HLT"}));
    ASSERT_TRUE(program.ok()) << program.errorText;
    const std::vector<CodeLine> expected{
        {2, 0x2000, 11, 27}, {5, 0x2002, 43, 56}, {6, 0x2003, 56, 66}, {8, 0x2006, 70, 75}};
    ASSERT_EQ(program.codeLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(program.codeLines[i].Line, expected[i].Line) << i;
        EXPECT_EQ(program.codeLines[i].Address, expected[i].Address) << i;
        EXPECT_EQ(program.codeLines[i].Start, expected[i].Start) << i;
        EXPECT_EQ(program.codeLines[i].End, expected[i].End) << i;
    }
    EXPECT_EQ(program.breakpoints, (std::vector<int>{0x2002, 0x2006}));
    EXPECT_EQ(program.lineCount, 8);
    EXPECT_EQ(program.errorText, "");
}

// Without a final line break the last code line ends at the end of the text: HLT starts at 5 and
// ends at 8.
TEST(AssembleProgramValue, LastLineWithoutLineBreakEndsAtTheText) {
    const AssembledProgram program = Assemble("NOP\r\nHLT");
    ASSERT_TRUE(program.ok());
    EXPECT_EQ(program.lineCount, 2);
    ASSERT_EQ(program.codeLines.size(), 2u);
    EXPECT_EQ(program.codeLines[1].Start, 5);
    EXPECT_EQ(program.codeLines[1].End, 8);
}

struct ErrorRangeCase {
    const char* name;
    const char* source;
    AssemblyStatus status;
    const char* error;
    int start;
    int end;
};

// Ranges are character offsets. Most take the line break along, as with FOO: 5 + 3 + 2 = 10, but
// the unknown-label range stops at the CR: JMP GONE ; x is 12 characters, 5 + 12 = 17. On success
// both ends sit at the text's length.
const ErrorRangeCase kErrorRangeCases[] = {
    {"line_error", "NOP\r\nFOO\r\nHLT\r\n", AssemblyStatus::LineError, "Invalid Mnemonic", 5, 10},
    {"label_name", "AB: NOP\r\n", AssemblyStatus::LineError, "Invalid label name", 0, 9},
    {"unknown_label_to_the_cr", "NOP\r\nJMP GONE ; x\r\n", AssemblyStatus::ProgramError,
     "Unknown label", 5, 17},
    {"origin", "NOP\r\n;ORG XYZ\r\n", AssemblyStatus::ProgramError, "Invalid instruction address",
     5, 15},
    {"success_ends_at_the_text", "NOP\r\nHLT\r\n", AssemblyStatus::Assembled, "", 10, 10},
};

class AssembledErrorTest : public ::testing::TestWithParam<ErrorRangeCase> {};

TEST_P(AssembledErrorTest, CarriesTextAndRange) {
    const AssembledProgram program = Assemble(GetParam().source);
    EXPECT_EQ(program.status, GetParam().status);
    EXPECT_EQ(program.errorText, GetParam().error);
    EXPECT_EQ(program.errorLineStart, GetParam().start);
    EXPECT_EQ(program.errorLineEnd, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Errors, AssembledErrorTest, ::testing::ValuesIn(kErrorRangeCases),
                         CaseName);

// Each NOP line is one byte of code and five characters of text.
std::string NopLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "NOP\r\n";
    return text;
}

TEST(AssembleProgramValue, KeepGoingIsAskedEveryHundredLinesAndCanCancel) {
    int calls = 0;
    const AssembledProgram program =
        AssembleProgram(NopLines(450), RealInstructionSet(), kStartAddress, [&] {
            ++calls;
            return calls < 2;
        });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(program.status, AssemblyStatus::Cancelled);
    EXPECT_EQ(program.errorText, "");
    ASSERT_EQ(program.codeLines.size(), 200u);
    EXPECT_EQ(program.codeLines.back().Line, 200);
    ASSERT_EQ(program.segments.size(), 1u);
    EXPECT_EQ(program.segments[0].bytes.size(), 200u);
    EXPECT_EQ(program.errorLineStart, 1000);
    EXPECT_EQ(program.errorLineEnd, 1000);
}

TEST(AssembleProgramValue, KeepGoingThatAgreesChangesNothing) {
    int calls = 0;
    const AssembledProgram asked =
        AssembleProgram(NopLines(450), RealInstructionSet(), kStartAddress, [&] {
            ++calls;
            return true;
        });
    const AssembledProgram unasked = Assemble(NopLines(450));
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(asked.ok());
    EXPECT_EQ(asked.segments, unasked.segments);
    EXPECT_EQ(asked.codeLines.size(), 450u);
}

// A machine whose memory is all AAh and whose program map holds a previous, failed assembly.
std::unique_ptr<MachineState> UsedMachine() {
    auto m = std::make_unique<MachineState>();
    m->Memory.fill(0xAA);
    m->CompileErrorText = "Unknown label";
    m->ErrorLineStart = 7;
    m->ErrorLineEnd = 9;
    m->Breakpoints = {0x1234};
    m->CodeLines = {{1, 0x1234, 0, 5}};
    m->LineCount = 40;
    m->EntryAddress = 0x1234;
    m->NeedsCompile = true;
    return m;
}

TEST(LoadProgram, WritesTheSegmentsAndFillsTheMap) {
    AssembledProgram program;
    program.segments = {{0x0000, {0x76}}, {0xFFFE, {0x3E, 0x07}}};
    program.entryAddress = 0xFFFE;
    program.lineCount = 3;
    program.codeLines = {{1, 0xFFFE, 0, 9}, {3, 0x0000, 13, 18}};
    program.breakpoints = {0x0000};
    program.errorLineStart = program.errorLineEnd = 18;
    const auto machine = UsedMachine();
    MachineState& m = *machine;

    LoadProgram(m, program);

    // Reading four bytes from FFFDh gives the untouched AA, the two bytes at FFFEh, then wraps
    // round to the byte at 0000h.
    EXPECT_EQ(HexBytes(m, 0xFFFD, 4), "AA 3E 07 76");
    EXPECT_EQ(m.Memory[0x0001], 0xAA); // nothing else in memory changes
    EXPECT_EQ(m.EntryAddress, 0xFFFE);
    EXPECT_EQ(m.LineCount, 3);
    EXPECT_EQ(m.LineAddress(1), 0xFFFE);
    EXPECT_EQ(m.LineAddress(2), -1);
    EXPECT_EQ(m.LineAddress(3), 0x0000);
    // On success the address-to-line table covers all 65536 addresses, and the old entry at 1234h
    // is gone.
    ASSERT_EQ(m.AddressLine.size(), 0x10000u);
    EXPECT_EQ(m.AddressLine[0xFFFE], 1);
    EXPECT_EQ(m.AddressLine[0x0000], 3);
    EXPECT_EQ(m.AddressLine[0x1234], kNoLine);
    EXPECT_EQ(m.Breakpoints, std::vector<int>{0x0000});
    EXPECT_EQ(m.CompileErrorText, "");
    EXPECT_EQ(m.ErrorLineStart, 18);
    EXPECT_EQ(m.ErrorLineEnd, 18);
    // The hand-built program carries no error, so the old error text is cleared and the machine
    // counts as compiled.
    EXPECT_FALSE(m.NeedsCompile);
}

TEST(LoadProgram, FailedProgramWritesWhatItHasAndStaysToBeCompiled) {
    const AssembledProgram program = Assemble(Lines({"MVI A,1", "JMP GONE"}));
    ASSERT_EQ(program.status, AssemblyStatus::ProgramError);
    const auto machine = UsedMachine();
    MachineState& m = *machine;
    // AddressLine is filled first, so the later empty check shows LoadProgram cleared it.
    m.AddressLine.assign(0x10000, kNoLine);

    LoadProgram(m, program);

    // The failed jump's placeholder bytes are written too; the byte after them keeps AAh.
    EXPECT_EQ(HexBytes(m, 0x1000, 6), "3E 01 C3 38 38 AA");
    EXPECT_EQ(m.CompileErrorText, "Unknown label");
    // The error range is the JMP GONE line, 9 to 17, stopping before its CR.
    EXPECT_EQ(m.ErrorLineStart, 9);
    EXPECT_EQ(m.ErrorLineEnd, 17);
    EXPECT_EQ(m.LineCount, 2);
    EXPECT_EQ(m.LineAddress(2), 0x1002);
    EXPECT_TRUE(m.Breakpoints.empty());
    EXPECT_TRUE(m.AddressLine.empty()); // rebuilt on demand
    EXPECT_TRUE(m.NeedsCompile);
}

TEST(LoadProgram, MatchesTheMachineAssembly) {
    // The test machine's Assemble() is AssembleProgram then LoadProgram; a run through it
    // sees the same memory as the segments.
    testing::Machine machine(Lines({";ORG 3000", "LXI H,3100H", "MVI M,42H", "HLT"}));
    ASSERT_TRUE(machine.Assemble());
    machine.Run();
    EXPECT_EQ(machine.m.Memory[0x3100], 0x42);
    EXPECT_EQ(HexBytes(machine.m, 0x3000, 6), "21 00 31 36 42 76");
}

// Tokens as "Kind start+length" separated by blanks.
std::string DescribeTokens(const std::vector<Token>& tokens) {
    static const char* const kNames[] = {"Label",  "Mnemonic",  "Operand",
                                         "Number", "Directive", "Comment"};
    std::string text;
    for (const Token& token : tokens)
        text += (text.empty() ? "" : " ") + std::string(kNames[static_cast<int>(token.kind)]) +
                " " + std::to_string(token.start) + "+" + std::to_string(token.length);
    return text;
}

struct TokenCase {
    const char* name;
    const char* line;
    const char* tokens;
};

// Spans are start+length. A label excludes its colon but keeps a blank before it ("LOOP :" is
// 0+5); a tab does not split the mnemonic; the second operand is the rest of the line; letters
// alone, like FF, need an h to be a number; a number too big for 16 bits is still a Number. A
// directive must open the line after blanks and excludes trailing blanks ("  ;org 2000h  " is
// 2+10); after code it is a comment.
const TokenCase kTokenCases[] = {
    {"full_line", "LOOP: MVI A,5 ; count",
     "Label 0+4 Mnemonic 6+3 Operand 10+1 Number 12+1 "
     "Comment 14+7"},
    {"lower_case_and_indent", "  loop: jmp loop", "Label 2+4 Mnemonic 8+3 Operand 12+4"},
    {"lower_case_number", "mvi a,0ffh", "Mnemonic 0+3 Operand 4+1 Number 6+4"},
    {"letters_need_h", "JMP FF", "Mnemonic 0+3 Operand 4+2"},
    {"number_too_long_is_still_a_number", "JMP 10000", "Mnemonic 0+3 Number 4+5"},
    {"blanks_around_comma", "MOV A , B", "Mnemonic 0+3 Operand 4+1 Operand 8+1"},
    {"second_operand_is_the_rest", "RST 7,7,7", "Mnemonic 0+3 Number 4+1 Operand 6+3"},
    {"tab_does_not_end_the_mnemonic", "MOV\tA,B", "Mnemonic 0+7"},
    {"label_keeps_its_blank", "LOOP :", "Label 0+5"},
    {"label_alone", "DONE:   ; end", "Label 0+4 Comment 8+5"},
    {"empty_label", ":NOP", "Mnemonic 1+3"},
    {"org", ";ORG 2000", "Directive 0+9"},
    {"org_lower_case_indented", "  ;org 2000h  ", "Directive 2+10"},
    {"break_with_words", ";BREAK here", "Directive 0+11"},
    {"break_mark", "\t;#", "Directive 1+2"},
    {"mark_with_more_is_a_comment", ";#x", "Comment 0+3"},
    {"spaced_mark_is_a_comment", "; #", "Comment 0+3"},
    {"directive_after_code_is_a_comment", "NOP ;BREAK", "Mnemonic 0+3 Comment 4+6"},
    {"blank_line", " \t ", ""},
    {"empty_line", "", ""},
};

class TokenizeLineTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeLineTest, GivesSpans) {
    EXPECT_EQ(DescribeTokens(TokenizeLine(GetParam().line)), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(Lines, TokenizeLineTest, ::testing::ValuesIn(kTokenCases), CaseName);

TEST(SplitLine, GivesTheOriginOfAnOrgDirective) {
    const std::string line = " ;Org   0FFH ";
    // origin is a span into line, read back with in(); it holds 0FFH without the blanks around it,
    // and a line with only a directive has no code.
    const LineParts parts = SplitLine(line);
    EXPECT_EQ(parts.directive, Directive::Org);
    EXPECT_EQ(parts.origin.in(line), "0FFH");
    EXPECT_FALSE(parts.hasCode());
}

} // namespace
} // namespace corvane
