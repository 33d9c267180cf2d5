#include "views/syntax_highlighter.h"

#include <string>
#include <string_view>

#include "assembler/tokenize_line.h"
#include "model/instruction_set.h"

namespace corvane {

namespace {

bool IsRegisterName(const QString& operand) {
    static const QStringList kNames = {
        QStringLiteral("A"),  QStringLiteral("B"),  QStringLiteral("C"), QStringLiteral("D"),
        QStringLiteral("E"),  QStringLiteral("H"),  QStringLiteral("L"), QStringLiteral("M"),
        QStringLiteral("SP"), QStringLiteral("PSW")};
    return kNames.contains(operand.toUpper());
}

} // namespace

SyntaxHighlighter::SyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void SyntaxHighlighter::setInstructionSet(const InstructionSet* table) {
    m_table = table;
    rehighlight();
}

void SyntaxHighlighter::setPalette(const QPalette& palette) {
    // Colouring again reports a change of the text to the editor's listeners (which then take
    // the program as edited), so it happens only when a colour differs.
    bool same = true;
    for (SyntaxRole role : {SyntaxRole::Mnemonic, SyntaxRole::Register, SyntaxRole::Number,
                            SyntaxRole::LabelDefinition, SyntaxRole::LabelReference,
                            SyntaxRole::Directive, SyntaxRole::Comment, SyntaxRole::Rejected})
        same = same && SyntaxColour(palette, role) == SyntaxColour(m_palette, role);
    m_palette = palette;
    if (!same) rehighlight();
}

QTextCharFormat SyntaxHighlighter::formatFor(SyntaxRole role) const {
    QTextCharFormat format;
    if (role == SyntaxRole::Rejected) {
        // The text keeps its usual colour; the underline says the assembler will not take it.
        format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        format.setUnderlineColor(SyntaxColour(m_palette, role));
        return format;
    }
    format.setForeground(SyntaxColour(m_palette, role));
    if (role == SyntaxRole::Mnemonic || role == SyntaxRole::LabelDefinition)
        format.setFontWeight(QFont::Bold);
    if (role == SyntaxRole::Comment) format.setFontItalic(true);
    return format;
}

void SyntaxHighlighter::highlightBlock(const QString& text) {
    // The tokenizer reads one character a byte; a character past Latin-1 stands as '?', so the
    // places stay those of the text.
    const QByteArray bytes = text.toLatin1();
    const std::string_view line(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (const Token& token : TokenizeLine(line)) {
        const QString part = text.mid(token.start, token.length);
        SyntaxRole role = SyntaxRole::Comment;
        switch (token.kind) {
        case TokenKind::Label: role = SyntaxRole::LabelDefinition; break;
        case TokenKind::Mnemonic: role = SyntaxRole::Mnemonic; break;
        case TokenKind::Operand:
            role = IsRegisterName(part) ? SyntaxRole::Register : SyntaxRole::LabelReference;
            break;
        case TokenKind::Number: role = SyntaxRole::Number; break;
        case TokenKind::Directive: role = SyntaxRole::Directive; break;
        case TokenKind::Comment: role = SyntaxRole::Comment; break;
        }
        QTextCharFormat format = formatFor(role);
        if (token.kind == TokenKind::Mnemonic && m_table != nullptr &&
            m_table->OpcodesFor(part.toUpper().toStdString()) == nullptr) {
            format.merge(formatFor(SyntaxRole::Rejected));
            format.setFontWeight(QFont::Normal);
        }
        setFormat(token.start, token.length, format);
    }
}

} // namespace corvane
