// One source line to machine code: label split, mnemonic and operands, operand
// classification and the search of the instruction-set table for the first opcode that fits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/instruction_set.h"

namespace corvane {

// The value of a hexadecimal source number (digits, with a trailing H required when it
// holds the letters A-F), or -1 when the text is not a number. Values too large for any
// operand are kept large (saturated), so that callers reject them as too long.
std::int64_t ParseNumber(std::string_view text);

// Whether a source operand classified as `pattern`, written as `text`, fits the table's operand
// pattern. "8", "16" and "AD" in the table stand for a kind of operand; any other table pattern
// is matched by exactly that text.
bool OperandMatches(std::string_view pattern, std::string_view text, std::string_view tableOperand);
// The same for an operand whose text is its pattern (a register name, or no operand).
bool OperandMatches(std::string_view pattern, std::string_view tableOperand);

struct EncodedLine {
    enum class Kind { Error, LabelOnly, Code };
    Kind kind = Kind::Error;
    // Opcode first, 16-bit values low byte first. The 8085's table gives 1 to 3 bytes; room
    // is left for a table whose patterns ask for more.
    std::array<std::uint8_t, 5> bytes{};
    int length = 0;
    // When not empty, bytes 1 and 2 are placeholders for the address of this label.
    std::string labelReference;
    // The label the line defines, or empty.
    std::string lineLabel;
    // The message when kind is Error.
    std::string errorText;
};

// Bytes of the instruction with opcode `op`, from its operand patterns.
int InstructionLength(const InstructionSet& table, std::uint8_t op);

struct LineParts;

// `line` is trimmed, upper-cased, without its comment, and not empty.
EncodedLine EncodeLine(std::string_view line, const InstructionSet& table);
// The same for a line already split by SplitLine (upper-cased, with code).
EncodedLine EncodeLine(std::string_view line, const LineParts& parts, const InstructionSet& table);

} // namespace corvane
