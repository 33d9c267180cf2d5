/*
 * Turns one upper-cased source line into an EncodedLine. The label is checked first; then each
 * operand is classified as a byte number ("8"), a word number ("16"), a label reference ("AD") or
 * its own text. The mnemonic's candidate opcodes in the InstructionSet are tried in table order
 * until both operand patterns fit. The chosen opcode is written first, then the operand bytes the
 * table's patterns ask for. A label reference leaves placeholder bytes and its name in
 * labelReference.
 */
#include "assembler/encode_line.h"

#include "assembler/tokenize_line.h"
#include "model/hex_text.h"

namespace corvane {

namespace {

// ParseNumber stops a value from growing past 2^40, far above FFFFh, so a long digit string cannot
// overflow and still classifies as too long.
constexpr std::int64_t kSaturated = std::int64_t{1} << 40;

// A number of either size fits a table's "16" or "AD", so a small value such as 12H may stand
// where a word is expected.
bool IsLabelPatternOrNumber(std::string_view pattern) { return pattern == "8" || pattern == "16"; }

struct Operand {
    // -1 means not a number. An operand left default-constructed has an empty pattern and text,
    // which matches only an empty table pattern.
    std::int64_t value = -1;
    std::string pattern;
    std::string_view text; // as written, for the table's literal patterns
    bool tooLong = false;
};

// Classifies one operand. Only the first operand can be a label reference ("AD"); a longer
// name in the second place stays itself and so never matches.
Operand ClassifyOperand(std::string_view text, bool first) {
    Operand operand;
    operand.text = text;
    operand.value = ParseNumber(text);
    // Classified by magnitude: 10000H is too long, 1234H is "16", 0FH is "8". Register letters
    // such as A or B are not numbers without the H suffix, so they fall through to the later
    // cases.
    if (operand.value >= 0x10000) {
        operand.tooLong = true;
    } else if (operand.value >= 0x100) {
        operand.pattern = "16";
    } else if (operand.value >= 0) {
        operand.pattern = "8";
    } else if (first && text != "PSW" && text.size() >= 3) {
        operand.pattern = "AD";
    } else {
        operand.pattern = std::string(text);
    }
    return operand;
}

// The value 1234h is stored as 34 then 12. The caller must leave two free bytes in the array.
void Append16(EncodedLine& encoded, std::int64_t value) {
    encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
        static_cast<std::uint8_t>(value & 0xFF);
    encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
        static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

// Digits are read in base 16 with or without the suffix, so "10" is 16. "0AH" is 10 and "A" is not
// a number. A lone "H" leaves nothing and gives -1.
std::int64_t ParseNumber(std::string_view text) {
    const bool suffixed = !text.empty() && text.back() == 'H';
    if (suffixed) text.remove_suffix(1);
    if (text.empty()) return -1;
    std::int64_t value = 0;
    for (char ch : text) {
        // Letters count only with the H suffix, and only in upper case: the assembler
        // upper-cases each line first, so lower case here means a caller's mistake.
        const int digit = HexDigitValue(ch);
        if (digit < 0 || (digit > 9 && (!suffixed || ch > 'F'))) return -1;
        // Once the value reaches the cap it stays there for every further digit.
        value = value >= kSaturated ? kSaturated : value * 16 + digit;
    }
    return value;
}

bool OperandMatches(std::string_view pattern, std::string_view text,
                    std::string_view tableOperand) {
    // Equal patterns cover registers, a label against "AD", a byte against "8" and an absent
    // operand against an empty pattern. A word never fits "8".
    if (pattern == tableOperand) return true;
    if (tableOperand == "AD" || tableOperand == "16") return IsLabelPatternOrNumber(pattern);
    // Every other pattern but "8" is literal text: a register name, or RST's vector number,
    // which classifies as a byte and so must be compared as written ("7", not "07" or "7H").
    return tableOperand != "8" && text == tableOperand;
}

bool OperandMatches(std::string_view pattern, std::string_view tableOperand) {
    return OperandMatches(pattern, pattern, tableOperand);
}

// Register patterns add nothing, so an entry with patterns "H" and "16" comes to 3.
int InstructionLength(const InstructionSet& table, std::uint8_t op) {
    int length = 1;
    for (const std::string& pattern : table.OperandOf[op])
        length += pattern == "8" ? 1 : (pattern == "16" || pattern == "AD") ? 2 : 0;
    return length;
}

EncodedLine EncodeLine(std::string_view line, const InstructionSet& table) {
    return EncodeLine(line, SplitLine(line), table);
}

EncodedLine EncodeLine(std::string_view line, const LineParts& parts, const InstructionSet& table) {
    EncodedLine encoded;

    // The label must be at least three characters and contain no blank. A bare ":" or "LOOP :" is
    // rejected.
    if (parts.label.present()) {
        const std::string_view label = parts.label.in(line);
        if (label.find(' ') != std::string_view::npos || label.size() < 3) {
            encoded.errorText = "Invalid label name";
            return encoded;
        }
        encoded.lineLabel = std::string(label);
        if (!parts.mnemonic.present()) {
            encoded.kind = EncodedLine::Kind::LabelOnly;
            return encoded;
        }
    }

    const std::string_view mnemonic = parts.mnemonic.in(line);
    const std::string_view firstText = parts.firstOperand.in(line);
    const std::string_view secondText = parts.secondOperand.in(line);
    Operand first, second;
    if (parts.firstOperand.present()) {
        first = ClassifyOperand(firstText, true);
        // A second operand that is empty, as after a trailing comma, is treated as absent.
        if (!secondText.empty()) second = ClassifyOperand(secondText, false);
        if (first.tooLong || second.tooLong) {
            encoded.errorText = "Hexadecimal expression too long";
            return encoded;
        }
    }

    int found = -1;
    // A mnemonic the table does not know gives no candidates. That case and operands that fit no
    // candidate share the same error.
    if (const auto* candidates = table.OpcodesFor(mnemonic)) {
        for (std::uint8_t op : *candidates) {
            const auto& operands = table.OperandOf[op];
            if (OperandMatches(second.pattern, second.text, operands[1]) &&
                OperandMatches(first.pattern, first.text, operands[0])) {
                found = op;
                break;
            }
        }
    }
    if (found < 0) {
        encoded.errorText = "Invalid Mnemonic";
        return encoded;
    }

    encoded.kind = EncodedLine::Kind::Code;
    encoded.bytes[0] = static_cast<std::uint8_t>(found);
    encoded.length = 1;
    const auto& operands = table.OperandOf[static_cast<std::size_t>(found)];
    // Table "8" is matched only by the "8" pattern, so the value fits in a byte. Table "16" is
    // matched only by numbers below 10000h.
    if (operands[0] == "8") {
        encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
            static_cast<std::uint8_t>(first.value);
    } else if (operands[0] == "16") {
        Append16(encoded, first.value);
    } else if (operands[0] == "AD") {
        // A negative value means the text was a name. A number written where a label may stand is
        // encoded directly.
        if (first.value < 0) {
            encoded.labelReference = std::string(firstText);
            Append16(encoded, 0x3838); // placeholders, patched by the fix-up pass
        } else {
            Append16(encoded, first.value);
        }
    }
    // The second operand emits bytes only for the number patterns.
    if (operands[1] == "8") {
        encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
            static_cast<std::uint8_t>(second.value);
    } else if (operands[1] == "16") {
        Append16(encoded, second.value);
    }
    return encoded;
}

} // namespace corvane
