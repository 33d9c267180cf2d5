// One source line split into its parts: label, mnemonic, operands, and the comment or
// directive after a semicolon, each with its place in the line. The assembler reads the parts;
// the spans serve anything that shows a line by its parts, such as syntax colours.
#pragma once

#include <string_view>
#include <vector>

namespace corvane {

// A stretch of the line: `length` characters from `start`; absent when length is -1.
struct LinePart {
    int start = 0;
    int length = -1;

    bool present() const { return length >= 0; }
    std::string_view in(std::string_view line) const {
        return present()
                   ? line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length))
                   : std::string_view{};
    }
};

enum class Directive { None, Break, Org };

// The parts the assembler reads. Only a blank ends the mnemonic (a tab does not), and only the
// first comma separates the operands, so that anything else stays in a part and fails there.
struct LineParts {
    // The text before the first colon of the code, as written: it may end in blanks, which the
    // assembler rejects. Present, possibly empty, whenever the code has a colon.
    LinePart label;
    LinePart mnemonic;
    // Trimmed. The first is present when the mnemonic is followed by operand text; the second
    // is everything after the first comma.
    LinePart firstOperand;
    LinePart secondOperand;
    // From the semicolon to the end of the line, trailing blanks and tabs left out.
    LinePart remark;
    // A line whose first character other than blanks and tabs is the semicolon of ";BREAK..."
    // or ";ORG..." (any case), or exactly ";#", is a directive, not a comment.
    Directive directive = Directive::None;
    // The text after ";ORG", trimmed.
    LinePart origin;

    bool hasCode() const { return label.present() || mnemonic.present(); }
};

// Splits one line (without its line break), in any letter case.
LineParts SplitLine(std::string_view line);

enum class TokenKind { Label, Mnemonic, Operand, Number, Directive, Comment };

struct Token {
    TokenKind kind = TokenKind::Comment;
    int start = 0;
    int length = 0;

    bool operator==(const Token&) const = default;
};

// The line's non-empty parts in the order they appear. An operand that reads as a source
// number (in any case) is a Number; a label token leaves out its colon.
std::vector<Token> TokenizeLine(std::string_view line);

} // namespace corvane
