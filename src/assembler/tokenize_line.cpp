/*
 * Splits a line by fixed separators: the first semicolon starts the remark, a colon before it ends
 * the label, the first blank ends the mnemonic and the first comma divides the operands. Each part
 * is kept as a LinePart offset into the line passed in. This lets the assembler and TokenizeLine
 * read the same spans. TokenizeLine turns those spans into tokens, using ParseNumber to tell
 * numbers from other operands.
 */
#include "assembler/tokenize_line.h"

#include "assembler/encode_line.h"
#include "model/hex_text.h"
#include "model/text_helpers.h"

namespace corvane {

namespace {

// The part of `line` that `piece` (a view into it) covers.
LinePart PartOf(std::string_view line, std::string_view piece) {
    // The offset comes from pointer difference, so `piece` must lie inside `line`.
    return {static_cast<int>(piece.data() - line.data()), static_cast<int>(piece.size())};
}

// `text` starts with `prefix`, letters compared in either case.
bool StartsWithUpper(std::string_view text, std::string_view prefix) {
    // Only the text is upper-cased, so `prefix` must be given in upper case.
    return text.size() >= prefix.size() && UpperCase(text.substr(0, prefix.size())) == prefix;
}

} // namespace

LineParts SplitLine(std::string_view line) {
    LineParts parts;
    const std::string_view trimmed = TrimWhite(line);
    const std::size_t semicolon = trimmed.find(';');
    if (semicolon != std::string_view::npos) {
        const std::string_view remark = trimmed.substr(semicolon);
        parts.remark = PartOf(line, remark);
        // A directive is recognised only when the semicolon is the first non-blank character. For
        // ";ORG 2000H" the origin span is "2000H", the text after the four characters ";ORG".
        if (semicolon == 0) {
            if (StartsWithUpper(remark, ";BREAK") || remark == ";#") {
                parts.directive = Directive::Break;
            } else if (StartsWithUpper(remark, ";ORG")) {
                parts.directive = Directive::Org;
                parts.origin = PartOf(line, TrimWhite(remark.substr(4)));
            }
        }
    }

    // Without a semicolon, substr with npos keeps the whole trimmed line.
    std::string_view code = TrimWhite(trimmed.substr(0, semicolon));
    if (code.empty()) return parts;
    if (const std::size_t colon = code.find(':'); colon != std::string_view::npos) {
        parts.label = PartOf(line, code.substr(0, colon));
        code = TrimWhite(code.substr(colon + 1));
        // "LOOP:" alone yields a label and no mnemonic.
        if (code.empty()) return parts;
    }

    std::string_view mnemonic = code;
    std::string_view operands;
    if (const std::size_t blank = code.find(' '); blank != std::string_view::npos) {
        mnemonic = code.substr(0, blank);
        operands = TrimWhite(code.substr(blank + 1));
    }
    parts.mnemonic = PartOf(line, TrimWhite(mnemonic));
    if (operands.empty()) return parts;
    const std::size_t comma = operands.find(',');
    // Without a comma, the first operand takes all the operand text.
    parts.firstOperand = PartOf(line, TrimWhite(operands.substr(0, comma)));
    if (comma != std::string_view::npos)
        parts.secondOperand = PartOf(line, TrimWhite(operands.substr(comma + 1)));
    return parts;
}

std::vector<Token> TokenizeLine(std::string_view line) {
    const LineParts parts = SplitLine(line);
    std::vector<Token> tokens;
    const auto add = [&](TokenKind kind, LinePart part) {
        // Absent parts and empty ones, such as the label of a line starting with ":", give no
        // token.
        if (part.length > 0) tokens.push_back({kind, part.start, part.length});
    };
    const auto operandKind = [&](LinePart part) {
        // Upper-casing first lets "0ffh" count as a Number, since ParseNumber itself rejects
        // lower-case letters.
        return ParseNumber(UpperCase(part.in(line))) >= 0 ? TokenKind::Number : TokenKind::Operand;
    };
    add(TokenKind::Label, parts.label);
    add(TokenKind::Mnemonic, parts.mnemonic);
    add(operandKind(parts.firstOperand), parts.firstOperand);
    add(operandKind(parts.secondOperand), parts.secondOperand);
    add(parts.directive == Directive::None ? TokenKind::Comment : TokenKind::Directive,
        parts.remark);
    return tokens;
}

} // namespace corvane
