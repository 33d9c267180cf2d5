// Colours the source editor's text by its parts, as the assembler reads them: mnemonics,
// register names, numbers, labels, directives and comments, with a wavy underline under a
// mnemonic that the loaded instruction set does not know.
#pragma once

#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "views/palette_colours.h"

namespace corvane {

struct InstructionSet;

class SyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit SyntaxHighlighter(QTextDocument* document);

    // The table that decides which mnemonics are known; until one is given, every mnemonic is
    // coloured as known. The table must outlive the highlighter.
    void setInstructionSet(const InstructionSet* table);
    // Picks the colours for this palette and colours the whole text again.
    void setPalette(const QPalette& palette);

    QTextCharFormat formatFor(SyntaxRole role) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    const InstructionSet* m_table = nullptr;
    QPalette m_palette;
};

} // namespace corvane
