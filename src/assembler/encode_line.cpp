#include "assembler/encode_line.h"

#include "model/hex_text.h"

namespace corvane {

namespace {

constexpr std::int64_t kSaturated = std::int64_t{1} << 40;

bool IsLabelPatternOrNumber(std::string_view pattern) { return pattern == "8" || pattern == "16"; }

struct Operand {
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

void Append16(EncodedLine &encoded, std::int64_t value) {
    encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
        static_cast<std::uint8_t>(value & 0xFF);
    encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
        static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::int64_t ParseNumber(std::string_view text) {
    const bool suffixed = !text.empty() && text.back() == 'H';
    if (suffixed)
        text.remove_suffix(1);
    if (text.empty())
        return -1;
    std::int64_t value = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (suffixed && ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else {
            return -1;
        }
        value = value >= kSaturated ? kSaturated : value * 16 + digit;
    }
    return value;
}

bool OperandMatches(std::string_view pattern, std::string_view text,
                    std::string_view tableOperand) {
    if (pattern == tableOperand)
        return true;
    if (tableOperand == "AD" || tableOperand == "16")
        return IsLabelPatternOrNumber(pattern);
    // Every other pattern but "8" is literal text: a register name, or RST's vector number,
    // which classifies as a byte and so must be compared as written ("7", not "07" or "7H").
    return tableOperand != "8" && text == tableOperand;
}

bool OperandMatches(std::string_view pattern, std::string_view tableOperand) {
    return OperandMatches(pattern, pattern, tableOperand);
}

int InstructionLength(const InstructionSet &table, std::uint8_t op) {
    int length = 1;
    for (const std::string &pattern : table.OperandOf[op])
        length += pattern == "8" ? 1 : (pattern == "16" || pattern == "AD") ? 2 : 0;
    return length;
}

EncodedLine EncodeLine(std::string_view line, const InstructionSet &table) {
    EncodedLine encoded;

    if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        const std::string_view label = line.substr(0, colon);
        if (label.find(' ') != std::string_view::npos || label.size() < 3) {
            encoded.errorText = "Invalid label name";
            return encoded;
        }
        encoded.lineLabel = std::string(label);
        line = TrimWhite(line.substr(colon + 1));
        if (line.empty()) {
            encoded.kind = EncodedLine::Kind::LabelOnly;
            return encoded;
        }
    }

    // Only a blank separates the mnemonic from its operands; a tab does not.
    std::string_view mnemonic = line;
    std::string_view operandText;
    if (const std::size_t blank = line.find(' '); blank != std::string_view::npos) {
        mnemonic = line.substr(0, blank);
        operandText = TrimWhite(line.substr(blank + 1));
    }
    mnemonic = TrimWhite(mnemonic);

    Operand first, second;
    std::string_view firstText;
    if (!operandText.empty()) {
        const std::size_t comma = operandText.find(',');
        firstText = TrimWhite(operandText.substr(0, comma));
        const std::string_view secondText = comma == std::string_view::npos
                                                ? std::string_view{}
                                                : TrimWhite(operandText.substr(comma + 1));
        first = ClassifyOperand(firstText, true);
        if (!secondText.empty())
            second = ClassifyOperand(secondText, false);
        if (first.tooLong || second.tooLong) {
            encoded.errorText = "Hexadecimal expression too long";
            return encoded;
        }
    }

    int found = -1;
    if (const auto *candidates = table.OpcodesFor(mnemonic)) {
        for (std::uint8_t op : *candidates) {
            const auto &operands = table.OperandOf[op];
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
    const auto &operands = table.OperandOf[static_cast<std::size_t>(found)];
    if (operands[0] == "8") {
        encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
            static_cast<std::uint8_t>(first.value);
    } else if (operands[0] == "16") {
        Append16(encoded, first.value);
    } else if (operands[0] == "AD") {
        if (first.value < 0) {
            encoded.labelReference = std::string(firstText);
            Append16(encoded, 0x3838); // placeholders, patched by the fix-up pass
        } else {
            Append16(encoded, first.value);
        }
    }
    if (operands[1] == "8") {
        encoded.bytes[static_cast<std::size_t>(encoded.length++)] =
            static_cast<std::uint8_t>(second.value);
    } else if (operands[1] == "16") {
        Append16(encoded, second.value);
    }
    return encoded;
}

} // namespace corvane
