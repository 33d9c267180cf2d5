// The assembler: number syntax, operand matching, line encoding and the assembly pass with its
// line map, labels, directives and errors.
#include <gtest/gtest.h>

#include "assembler/assemble_program.h"
#include "assembler/encode_line.h"
#include "model/hex_text.h"
#include "run/assemble_editor_text.h"
#include "test_support.h"

namespace corvane {
namespace {

using testing::HexBytes;
using testing::Lines;
using testing::Machine;
using testing::RealInstructionSet;

// Names each instantiated case by its param's name field, so the names in every table below must
// be unique and made only of letters, digits and underscores.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };

// One ParseNumber input and its expected result. A value of -1 marks text that ParseNumber
// rejects.
struct NumberCase {
    const char* name;
    const char* text;
    std::int64_t value;
};

// Plain digits read as hexadecimal, so "10" is 16. Letters are accepted only with a trailing
// upper-case H: "ABCH" passes, while "FF" and "0ffh" fail. There is no sign and no blank inside a
// number. ParseNumber does not cap the result at 16 bits ("10000" gives 0x10000), so range checks
// are left to its callers.
const NumberCase kNumberCases[] = {
    {"digits_are_hex", "10", 0x10},
    {"suffix_h", "10H", 0x10},
    {"letters_with_h", "0FFH", 0xFF},
    {"letters_need_h", "FF", -1},
    {"leading_letter_with_h", "ABCH", 0xABC},
    {"h_alone", "H", -1},
    {"empty", "", -1},
    {"zero", "0", 0},
    {"largest_address", "0FFFFH", 0xFFFF},
    {"past_16_bits", "10000", 0x10000},
    {"many_digits_exact", "12345678H", 0x12345678},
    {"not_a_digit", "1G", -1},
    {"lower_case_rejected", "0ffh", -1},
    {"sign_rejected", "-1", -1},
    {"register_name", "A", -1},
    {"blank_inside", "1 0", -1},
};

class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, ReadsHexadecimal) {
    EXPECT_EQ(ParseNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ParseNumberTest, ::testing::ValuesIn(kNumberCases), CaseName);

// pattern is the operand class of the line being encoded: 8 for a byte number, 16 for a word, AD
// for a label, or a register name. tableOperand is the operand slot of an instruction-set entry.
struct MatchCase {
    const char* name;
    const char* pattern;
    const char* tableOperand;
    bool matches;
};

// A narrower number fits a wider slot (8 in 16 or AD, 16 in AD), but never the reverse. A label
// fits only AD, and a register fits only the same register. An empty pattern matches only an empty
// slot.
const MatchCase kMatchCases[] = {
    {"byte_in_byte", "8", "8", true},
    {"byte_in_word", "8", "16", true},
    {"byte_in_address", "8", "AD", true},
    {"word_in_address", "16", "AD", true},
    {"word_in_word", "16", "16", true},
    {"word_not_in_byte", "16", "8", false},
    {"label_in_address", "AD", "AD", true},
    {"label_not_in_word", "AD", "16", false},
    {"label_not_in_byte", "AD", "8", false},
    {"number_not_in_register", "8", "A", false},
    {"same_register", "A", "A", true},
    {"other_register", "B", "A", false},
    {"psw", "PSW", "PSW", true},
    {"none_in_none", "", "", true},
    {"number_not_in_none", "8", "", false},
    {"none_not_in_register", "", "A", false},
    {"register_not_in_address", "B", "AD", false},
};

class OperandMatchesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(OperandMatchesTest, Decides) {
    EXPECT_EQ(OperandMatches(GetParam().pattern, GetParam().tableOperand), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Patterns, OperandMatchesTest, ::testing::ValuesIn(kMatchCases), CaseName);

// The encoder's result as one line of text: the bytes in hex, "-> NAME" for a label reference
// (bytes 1 and 2 are then placeholders), "LABEL" for a label alone, or the error text.
std::string Describe(const EncodedLine& code) {
    // Error and LabelOnly return at once. Only Code falls through to print its bytes.
    switch (code.kind) {
    case EncodedLine::Kind::Error: return "error: " + code.errorText;
    case EncodedLine::Kind::LabelOnly: return "LABEL";
    case EncodedLine::Kind::Code: break;
    }
    std::string text;
    for (int i = 0; i < code.length; ++i)
        text += (i ? " " : "") + HexPad(code.bytes[static_cast<std::size_t>(i)], 2);
    // The label reference follows the bytes. The bytes printed before it are the encoder's
    // unpatched values, and the assembly pass fills them in later.
    if (!code.labelReference.empty()) text += " -> " + code.labelReference;
    return text;
}

// lineLabel is the label the line defines, or empty when it defines none. It is checked apart from
// Describe, which does not show it.
struct EncodeCase {
    const char* name;
    const char* line;
    const char* expected;
    const char* lineLabel;
};

// Word operands are stored low byte first: LXI H,2000 gives 21 00 20. MVI A,100 fails as a
// mnemonic because 100 is a word that does not fit the byte slot, while 10000 overflows 16 bits
// and gets its own error. Labels of two letters, or with a blank, are rejected. RST takes a single
// digit 0 to 7, giving C7 plus 8 times the digit (1 gives CF, 7 gives FF). Only blanks separate
// the mnemonic from its operands.
const EncodeCase kEncodeCases[] = {
    {"mov_a_b", "MOV A,B", "78", ""},
    {"blanks_around_comma", "MOV A , B", "78", ""},
    {"trailing_blank", "MOV A,B ", "78", ""},
    {"mov_m_a", "MOV M,A", "77", ""},
    {"mvi_byte", "MVI A,5", "3E 05", ""},
    {"mvi_largest_byte", "MVI A,0FFH", "3E FF", ""},
    {"mvi_word_does_not_fit", "MVI A,100", "error: Invalid Mnemonic", ""},
    {"mvi_too_long", "MVI A,10000", "error: Hexadecimal expression too long", ""},
    {"lxi_small_number", "LXI H,20", "21 20 00", ""},
    {"lxi_word", "LXI H,2000", "21 00 20", ""},
    {"lxi_sp_largest", "LXI SP,0FFFFH", "31 FF FF", ""},
    {"lxi_label_second_operand", "LXI H,LOOP", "error: Invalid Mnemonic", ""},
    {"jmp_number", "JMP 2000", "C3 00 20", ""},
    {"jmp_label", "JMP LOOP", "C3 38 38 -> LOOP", ""},
    {"jmp_ff_is_register_name", "JMP FF", "error: Invalid Mnemonic", ""},
    {"jmp_0ffh", "JMP 0FFH", "C3 FF 00", ""},
    {"jmp_abc_is_label", "JMP ABC", "C3 38 38 -> ABC", ""},
    {"jmp_abch_is_number", "JMP ABCH", "C3 BC 0A", ""},
    {"jmp_too_long", "JMP 10000", "error: Hexadecimal expression too long", ""},
    {"sta_address", "STA 2000H", "32 00 20", ""},
    {"out_port", "OUT 01H", "D3 01", ""},
    {"two_letter_label", "AB: NOP", "error: Invalid label name", ""},
    {"label_with_blank", "MY LOOP: NOP", "error: Invalid label name", ""},
    {"blank_before_colon", "LOOP : NOP", "error: Invalid label name", ""},
    {"label_alone", "LOOP:", "LABEL", "LOOP"},
    {"label_and_blanks", "LOOP:   ", "LABEL", "LOOP"},
    {"label_and_instruction", "LOOP: NOP", "00", "LOOP"},
    {"label_without_blank", "LOOP:MOV A,B", "78", "LOOP"},
    {"three_letter_label", "ABC: JMP ABC", "C3 38 38 -> ABC", "ABC"},
    {"tab_after_mnemonic", "MOV\tA,B", "error: Invalid Mnemonic", ""},
    {"push_psw", "PUSH PSW", "F5", ""},
    {"push_ps", "PUSH PS", "error: Invalid Mnemonic", ""},
    {"nop", "NOP", "00", ""},
    {"hlt", "HLT", "76", ""},
    {"nop_with_operand", "NOP A", "error: Invalid Mnemonic", ""},
    {"missing_operand", "MOV A", "error: Invalid Mnemonic", ""},
    {"unknown_mnemonic", "FOO", "error: Invalid Mnemonic", ""},
    {"rst_0", "RST 0", "C7", ""},
    {"rst_1", "RST 1", "CF", ""},
    {"rst_2", "RST 2", "D7", ""},
    {"rst_3", "RST 3", "DF", ""},
    {"rst_4", "RST 4", "E7", ""},
    {"rst_5", "RST 5", "EF", ""},
    {"rst_6", "RST 6", "F7", ""},
    {"rst_7", "RST 7", "FF", ""},
    {"rst_with_label", "TRAP: RST 7", "FF", "TRAP"},
    {"rst_8", "RST 8", "error: Invalid Mnemonic", ""},
    {"rst_leading_zero", "RST 07", "error: Invalid Mnemonic", ""},
    {"rst_hex_suffix", "RST 7H", "error: Invalid Mnemonic", ""},
    {"rst_register", "RST A", "error: Invalid Mnemonic", ""},
    {"rst_without_operand", "RST", "error: Invalid Mnemonic", ""},
    {"rst_two_operands", "RST 7,7", "error: Invalid Mnemonic", ""},
};

class EncodeLineTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeLineTest, Encodes) {
    // Encodes one line on its own against the instruction set read from the real data file, with
    // no labels known yet.
    const EncodedLine code = EncodeLine(GetParam().line, RealInstructionSet());
    EXPECT_EQ(Describe(code), GetParam().expected);
    EXPECT_EQ(code.lineLabel, GetParam().lineLabel);
}

INSTANTIATE_TEST_SUITE_P(Lines, EncodeLineTest, ::testing::ValuesIn(kEncodeCases), CaseName);

// MVI takes 2 bytes from 2000, DCR 1 byte at 2002, JNZ 3 bytes at 2003 and HLT sits at 2006. JNZ
// LOOP therefore reads C2 02 20, with 2002 stored low byte first.
TEST(AssembleProgram, WorkedExampleByteForByte) {
    Machine machine(
        Lines({";ORG 2000", "START: MVI A,5", "LOOP: DCR A", "JNZ LOOP", ";BREAK", "HLT"}));
    ASSERT_TRUE(machine.Assemble()) << machine.m.CompileErrorText;
    const MachineState& m = machine.m;

    EXPECT_EQ(HexBytes(m, 0x2000, 7), "3E 05 3D C2 02 20 76");
    EXPECT_EQ(m.LineCount, 6);
    const int starts[] = {0, 11, 27, 40, 50, 58};
    const int spans[] = {12, 17, 14, 11, 9, 6};
    const int addresses[] = {-1, 0x2000, 0x2002, 0x2003, -1, 0x2006};
    for (int line = 1; line <= 6; ++line) {
        const auto i = static_cast<std::size_t>(line);
        EXPECT_EQ(m.LineAddress(line), addresses[i - 1]) << "line " << line;
        // Only lines with code keep their place in the text: the editor selects no other line.
        const CodeLine* code = m.CodeLineAt(line);
        // A code record must exist exactly when the line has an address.
        ASSERT_EQ(code != nullptr, addresses[i - 1] >= 0) << "line " << line;
        if (code) {
            EXPECT_EQ(code->Start, starts[i - 1]) << "line " << line;
            EXPECT_EQ(code->Span(), spans[i - 1]) << "line " << line;
        }
    }
    // The entry address is the first code address. The ;BREAK before HLT records HLT's address,
    // 2006.
    EXPECT_EQ(m.EntryAddress, 0x2000);
    EXPECT_EQ(m.Breakpoints, std::vector<int>{0x2006});
    EXPECT_FALSE(m.NeedsCompile);
    EXPECT_EQ(m.Memory[0x1FFF], 0); // nothing outside the code
    EXPECT_EQ(m.Memory[0x2007], 0);
}

// lineStart and lineEnd are the character range of the line that failed, with CR LF counted in the
// offsets.
struct ErrorCase {
    const char* name;
    const char* source;
    const char* error;
    int lineStart;
    int lineEnd;
};

const ErrorCase kErrorCases[] = {
    {"invalid_label", "NOP\r\nAB: NOP\r\nHLT\r\n", "Invalid label name", 5, 14},
    {"too_long", "NOP\r\nMVI A,10000\r\nHLT\r\n", "Hexadecimal expression too long", 5, 18},
    {"invalid_mnemonic_first_line", "FOO\r\nHLT\r\n", "Invalid Mnemonic", 0, 5},
    {"invalid_mnemonic_last_line", "NOP\r\n  mov a,q  ; x\r\n", "Invalid Mnemonic", 5, 21},
    {"duplicate_label_any_case", "LOOP: NOP\r\nloop: HLT\r\n", "Duplicate label", 11, 22},
    {"duplicate_label_alone", "LOOP:\r\nNOP\r\nLOOP:\r\n", "Duplicate label", 12, 19},
    {"org_not_a_number", "NOP\r\n;ORG XYZ\r\nHLT\r\n", "Invalid instruction address", 5, 15},
    {"org_without_number", ";ORG\r\nHLT\r\n", "Invalid instruction address", 0, 6},
    {"org_with_comment", ";ORG 2000 ; start\r\nHLT\r\n", "Invalid instruction address", 0, 19},
    {"org_past_ffff", ";ORG 10000\r\nHLT\r\n", "Invalid instruction address", 0, 12},
    {"code_past_ffff", ";ORG 0FFFEH\r\nLXI H,0\r\n", "Compiled code exceeds available RAM", 13, 22},
    {"unknown_label_ends_at_cr", "NOP\r\nJMP NOWHERE ; far\r\nHLT\r\n", "Unknown label", 5, 22},
    {"first_unknown_reported", "JMP LATER\r\nJMP GONE\r\nLATER: JMP AWAY\r\n", "Unknown label", 11,
     19},
};

class AssembleErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AssembleErrorTest, ReportsTextAndLineRange) {
    Machine machine(GetParam().source);
    EXPECT_FALSE(machine.Assemble());
    EXPECT_EQ(machine.m.CompileErrorText, GetParam().error);
    EXPECT_EQ(machine.m.ErrorLineStart, GetParam().lineStart);
    EXPECT_EQ(machine.m.ErrorLineEnd, GetParam().lineEnd);
    // A failed assembly leaves NeedsCompile set, so the next run assembles again.
    EXPECT_TRUE(machine.m.NeedsCompile);
}

INSTANTIATE_TEST_SUITE_P(Errors, AssembleErrorTest, ::testing::ValuesIn(kErrorCases), CaseName);

// The compile step of a simulation: the status texts it leaves. Only a line that does not encode
// says "Compile error"; the simulation then shows the message itself.
struct EditorStatusCase {
    const char* name;
    const char* source;
    bool stop; // Stop pressed at the first yield
    bool assembles;
    // Every status text the host was given, in order.
    std::vector<std::string> status;
};

// Declared here because the status table's test uses it, and it is defined further down beside the
// tests on yielding.
std::string NopLines(int count);

// Only an encoder error adds "Compile error". Label errors and a stop leave just "Compiling ...",
// and a clean assembly clears the status with an empty text.
const EditorStatusCase kEditorStatusCases[] = {
    {"assembled_clears_the_status", "NOP\r\n", false, true, {"Compiling ...", ""}},
    {"encoder_error", "FOO\r\n", false, false, {"Compiling ...", "Compile error"}},
    {"duplicate_label_says_nothing_more",
     "ABC: NOP\r\nABC: NOP\r\n",
     false,
     false,
     {"Compiling ..."}},
    {"unknown_label_says_nothing_more", "JMP GONE\r\n", false, false, {"Compiling ..."}},
    {"stopped_says_nothing_more", nullptr, true, false, {"Compiling ..."}},
};

class EditorStatusTest : public ::testing::TestWithParam<EditorStatusCase> {};

TEST_P(EditorStatusTest, LeavesTheStatusText) {
    Machine machine(GetParam().source ? GetParam().source : NopLines(150));
    // The host's yield callback sets StopRequested, which the assembler reads after the yield
    // returns.
    if (GetParam().stop) machine.host.onYield = [&](int) { machine.m.StopRequested = true; };
    EXPECT_EQ(AssembleEditorText(machine.m, RealInstructionSet(), machine.host),
              GetParam().assembles);
    EXPECT_EQ(machine.host.status, GetParam().status);
    EXPECT_EQ(machine.m.NeedsCompile, !GetParam().assembles);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EditorStatusTest, ::testing::ValuesIn(kEditorStatusCases),
                         CaseName);

// LXI H,0ABCDH at FFFE puts 21 at FFFE and CD, the low byte, at FFFF. The high byte AB would land
// at 0000, which stays zero.
TEST(AssembleProgram, CodePastFfffKeepsTheBytesUpToFfff) {
    Machine machine(Lines({";ORG 0FFFEH", "LXI H,0ABCDH"}));
    ASSERT_FALSE(machine.Assemble());
    EXPECT_EQ(machine.m.CompileErrorText, "Compiled code exceeds available RAM");
    EXPECT_EQ(machine.m.Memory[0xFFFE], 0x21);
    EXPECT_EQ(machine.m.Memory[0xFFFF], 0xCD);
    EXPECT_EQ(machine.m.Memory[0x0000], 0x00); // nothing wraps round
}

// Code starts at 1000 when there is no ;ORG. An unknown label leaves every reference unpatched,
// even JMP HERE, whose target is known.
TEST(AssembleProgram, UnknownLabelLeavesUnpatchedPlaceholders) {
    Machine machine(Lines({"JMP GONE", "JMP HERE", "HERE: HLT"}));
    ASSERT_FALSE(machine.Assemble());
    EXPECT_EQ(HexBytes(machine.m, 0x1000, 7), "C3 38 38 C3 38 38 76");
}

// An empty editor gets one CR LF added, counts as one line with no address, and leaves the entry
// address at -1 because there is no code.
TEST(AssembleProgram, EmptyEditorAssemblesToNothing) {
    Machine machine("");
    ASSERT_TRUE(AssembleEditorText(machine.m, RealInstructionSet(), machine.host));
    EXPECT_EQ(machine.m.EntryAddress, -1);
    EXPECT_EQ(machine.host.text, "\r\n");
    EXPECT_EQ(machine.host.editorLineBreaks, 1);
    EXPECT_EQ(machine.m.LineCount, 1);
    EXPECT_EQ(machine.m.LineAddress(1), -1);
    EXPECT_FALSE(machine.m.NeedsCompile);
}

// The missing final CR LF is added to the editor text itself, and editorLineBreaks counts the one
// break that was added. HLT follows the 1-byte NOP at 1001.
TEST(AssembleProgram, MissingFinalLineBreakIsAppended) {
    Machine machine("NOP\r\nHLT");
    ASSERT_TRUE(AssembleEditorText(machine.m, RealInstructionSet(), machine.host));
    EXPECT_EQ(machine.host.text, "NOP\r\nHLT\r\n");
    EXPECT_EQ(machine.host.editorLineBreaks, 1);
    EXPECT_EQ(machine.m.LineCount, 2);
    EXPECT_EQ(machine.m.LineAddress(2), 0x1001);
    ASSERT_NE(machine.m.CodeLineAt(2), nullptr);
    EXPECT_EQ(machine.m.CodeLineAt(2)->Span(), 6);
}

// 1000 empty lines of 2 characters each put the NOP at offset 2000. The comment line and the lone
// label get no record, so CodeLines holds just two entries.
TEST(AssembleProgram, LinesWithoutCodeTakeNoRecord) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "\r\n";
    Machine machine(text + "NOP\r\n; comment\r\nLABEL:\r\nHLT\r\n");
    ASSERT_TRUE(machine.Assemble());
    EXPECT_EQ(machine.m.LineCount, 1004);
    ASSERT_EQ(machine.m.CodeLines.size(), 2u);
    EXPECT_EQ(machine.m.CodeLines[0].Line, 1001);
    EXPECT_EQ(machine.m.CodeLines[0].Start, 2000);
    EXPECT_EQ(machine.m.CodeLines[1].Line, 1004);
    EXPECT_EQ(machine.m.CodeLines[1].Address, 0x1001);
    EXPECT_EQ(machine.m.LineAddress(1002), -1);
}

// Text that already ends in CR LF is left as it is, and no break is counted.
TEST(AssembleProgram, TextEndingInLineBreakGetsNoOtherBreak) {
    Machine machine("NOP\r\n");
    ASSERT_TRUE(AssembleEditorText(machine.m, RealInstructionSet(), machine.host));
    EXPECT_EQ(machine.host.text, "NOP\r\n");
    EXPECT_EQ(machine.host.editorLineBreaks, 0);
    EXPECT_EQ(machine.m.LineCount, 1);
}

// START JMP FWD takes 1000 to 1002, BACK HLT is at 1003, FWD JMP BACK is at 1004 and gives C3 03
// 10, and CALL START is at 1007 and gives CD 00 10.
TEST(AssembleProgram, ForwardAndBackwardReferencesArePatched) {
    Machine machine(Lines({"START: JMP FWD", "BACK: HLT", "FWD: JMP BACK", "CALL START"}));
    ASSERT_TRUE(machine.Assemble());
    EXPECT_EQ(HexBytes(machine.m, 0x1000, 10), "C3 04 10 76 C3 03 10 CD 00 10");
}

// ALONE takes the address of the next code line, the NOP at 1001. INLINE is on the NOP at 1002.
// The two jumps start at 1003.
TEST(AssembleProgram, LabelAloneAndLabelOnInstructionLineGiveTheNextCodeAddress) {
    Machine machine(
        Lines({"NOP", "ALONE:", "; comment", "NOP", "INLINE: NOP", "JMP ALONE", "JMP INLINE"}));
    ASSERT_TRUE(machine.Assemble());
    EXPECT_EQ(HexBytes(machine.m, 0x1003, 6), "C3 01 10 C3 02 10");
}

TEST(AssembleProgram, LinesWithoutCodeHaveNoAddress) {
    Machine machine(Lines({"  ", "; note", "LBL:", "MVI A,1 ; set", "", ";BREAK", "HLT"}));
    ASSERT_TRUE(machine.Assemble());
    const std::vector<int> expected{-1, -1, -1, -1, 0x1000, -1, -1, 0x1002};
    for (std::size_t i = 1; i < expected.size(); ++i)
        EXPECT_EQ(machine.m.LineAddress(static_cast<int>(i)), expected[i]) << i;
    EXPECT_EQ(machine.m.EntryAddress, 0x1000);
}

// entry is the expected EntryAddress, or -1 when no code was placed.
struct OrgCase {
    const char* name;
    const char* source;
    const char* error; // empty: assembles
    int entry;
};

// ;ORG is read case-blind and may be surrounded by blanks. "FFFFH" passes but "FFFF" fails, as in
// ParseNumber. Code may end exactly at FFFF, but one byte more is an error, and the entry address
// is still set in that case. A second ;ORG moves the code on without changing the entry address.
const OrgCase kOrgCases[] = {
    {"plain", ";ORG 2000\r\nNOP\r\n", "", 0x2000},
    {"with_h", ";ORG 2000H\r\nNOP\r\n", "", 0x2000},
    {"lower_case", ";org 2000h\r\nNOP\r\n", "", 0x2000},
    {"indented_blanks", "   ;ORG   3000  \r\nNOP\r\n", "", 0x3000},
    {"zero", ";ORG 0\r\nNOP\r\n", "", 0x0000},
    {"last_byte_at_fffe", ";ORG 0FFFEH\r\nNOP\r\n", "", 0xFFFE},
    {"last_byte_at_ffff", ";ORG FFFFH\r\nNOP\r\n", "", 0xFFFF},
    {"three_bytes_ending_at_ffff", ";ORG 0FFFDH\r\nJMP 0FFFDH\r\n", "", 0xFFFD},
    {"second_org_moves_on", ";ORG 2000\r\nNOP\r\n;ORG 0\r\nNOP\r\n", "", 0x2000},
    {"two_bytes_from_ffff", ";ORG 0FFFFH\r\nMVI A,1\r\n", "Compiled code exceeds available RAM",
     0xFFFF},
    {"after_ffff", ";ORG 0FFFFH\r\nNOP\r\nNOP\r\n", "Compiled code exceeds available RAM", 0xFFFF},
    {"not_a_number", ";ORG XYZ\r\nNOP\r\n", "Invalid instruction address", -1},
    {"letters_without_h", ";ORG FFFF\r\nNOP\r\n", "Invalid instruction address", -1},
};

class OrgTest : public ::testing::TestWithParam<OrgCase> {};

TEST_P(OrgTest, PlacesCode) {
    Machine machine(GetParam().source);
    const bool ok = machine.Assemble();
    // The assembly must succeed exactly when the case expects no error text.
    EXPECT_EQ(ok, std::string(GetParam().error).empty()) << machine.m.CompileErrorText;
    EXPECT_EQ(machine.m.CompileErrorText, GetParam().error);
    EXPECT_EQ(machine.m.EntryAddress, GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Origins, OrgTest, ::testing::ValuesIn(kOrgCases), CaseName);

// FFFD to FFFF hold 21 CD AB, and nothing wraps round to address 0.
TEST(AssembleProgram, LastByteAtFfffIsWritten) {
    Machine machine(Lines({";ORG 0FFFDH", "LXI H,0ABCDH"}));
    ASSERT_TRUE(machine.Assemble()) << machine.m.CompileErrorText;
    EXPECT_EQ(HexBytes(machine.m, 0xFFFD, 3), "21 CD AB");
    EXPECT_EQ(machine.m.Memory[0], 0);
}

// ;BREAK and ;break here both record the next code address: 1000, then 1001 for MVI. Of the three
// marks before HLT, only one yields 1003. The final ;BREAK after HLT still records 1004, although
// no code is there.
TEST(AssembleProgram, BreakpointMarksRecordTheNextCodeAddress) {
    Machine machine(Lines({";BREAK", "NOP", ";#", ";break here", "MVI A,1", "  ;#  ", "; #", ";#x",
                           "HLT", ";BREAK"}));
    ASSERT_TRUE(machine.Assemble());
    // The list keeps duplicates (1001 twice), and BreakpointCount counts them too.
    EXPECT_EQ(machine.m.Breakpoints, (std::vector<int>{0x1000, 0x1001, 0x1001, 0x1003, 0x1004}));
    EXPECT_EQ(machine.m.BreakpointCount(), 5);
}

// Assembling again clears the old breakpoints and labels, so LOOP is not a duplicate the second
// time.
TEST(AssembleProgram, NewAssemblyForgetsOldBreakpointsAndLabels) {
    Machine machine(Lines({";BREAK", "LOOP: JMP LOOP"}));
    ASSERT_TRUE(machine.Assemble());
    machine.host.text = Lines({"LOOP: HLT"});
    ASSERT_TRUE(machine.Assemble()) << machine.m.CompileErrorText;
    EXPECT_TRUE(machine.m.Breakpoints.empty());
    EXPECT_EQ(machine.m.LineCount, 1);
}

// Each NOP is one byte, so line n lands at 0x1000 + n - 1.
std::string NopLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "NOP\r\n";
    return text;
}

TEST(AssembleProgram, StopRequestedAtTheHundredLineYieldStops) {
    Machine machine(NopLines(250) + "HLT\r\n");
    machine.host.onYield = [&](int) { machine.m.StopRequested = true; };
    EXPECT_FALSE(machine.Assemble());
    EXPECT_EQ(machine.host.yields, 1);
    EXPECT_EQ(machine.m.CompileErrorText, "");
    EXPECT_EQ(machine.m.LineAddress(100), 0x1000 + 99);
    EXPECT_EQ(machine.m.LineAddress(101), -1); // line 101 was never reached
    EXPECT_TRUE(machine.m.NeedsCompile);
}

// 99 lines never reach a yield, so the stop request set beforehand is never read and the assembly
// succeeds.
TEST(AssembleProgram, StopRequestIsOnlyReadAfterAYield) {
    Machine machine(NopLines(99));
    machine.m.StopRequested = true;
    EXPECT_TRUE(machine.Assemble());
    EXPECT_EQ(machine.host.yields, 0);
}

TEST(AssembleProgram, SixtyThousandLinesAssemble) {
    std::string text;
    for (int i = 1; i <= 60000; ++i) {
        if (i % 1000 == 1) text += "LBL" + std::to_string(i) + ": ";
        text += i == 60000 ? "JMP LBL59001\r\n" : "NOP\r\n";
    }
    Machine machine(text);
    ASSERT_TRUE(machine.Assemble()) << machine.m.CompileErrorText;
    EXPECT_EQ(machine.m.LineCount, 60000);
    EXPECT_EQ(machine.host.yields, 600);
    EXPECT_EQ(machine.m.LineAddress(60000), 0x1000 + 59999);
    const int target = 0x1000 + 59000;
    EXPECT_EQ(HexBytes(machine.m, 0x1000 + 59999, 3),
              "C3 " + HexPad(target & 0xFF, 2) + " " + HexPad(target >> 8, 2));
}

TEST(LineNumberAt, CountsLineBreaksBeforeThePosition) {
    const std::string text = "NOP\r\nHLT\r\n";
    EXPECT_EQ(LineNumberAt(text, 0), 1);
    EXPECT_EQ(LineNumberAt(text, 4), 1); // the LF still belongs to line 1
    EXPECT_EQ(LineNumberAt(text, 5), 2);
    EXPECT_EQ(LineNumberAt(text, 10), 3);
}

} // namespace
} // namespace corvane
