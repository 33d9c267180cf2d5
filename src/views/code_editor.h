// The source editor (`txtCode`): a plain-text editor with a fixed-pitch font, line numbers in a
// left margin and a mark on the caret's line, that exchanges text and positions with the core
// in CR LF form.
#pragma once

#include <string>

#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace corvane {

struct InstructionSet;
class SyntaxHighlighter;

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    std::string crlfText() const;
    // Adds a line break after the last character as one undoable edit; every other character,
    // the caret and the selection stay as they are.
    void AppendLineBreak();
    // Inserts `text` right after the selection, leaving the caret after the insertion.
    void InsertAfterSelection(const QString& text);
    // Selects `length` characters from `start` (CR LF positions) and scrolls them into view. A
    // line break that ends the range is left out, so that typing over a selected line replaces
    // its text and never joins it to the next line.
    void SelectCrlfRange(int start, int length);
    void ClearSelectionKeepCaret();

    // The editor is locked while a program is suspended: read-only, on a background that says
    // so. A key that would edit a locked editor emits editRefused instead.
    void setLocked(bool locked);

    // The table whose mnemonics the syntax colours accept; it must outlive the editor.
    void setInstructionSet(const InstructionSet* table);
    SyntaxHighlighter* highlighter() const { return m_highlighter; }

    // Marks the line (block) the assembler rejected: a sign in the line-number margin and a
    // wavy underline, each with `message` as its tooltip. The mark goes when the text of that
    // line changes or ClearErrorMark is called; a new mark replaces the old one.
    void MarkErrorLine(int blockNumber, const QString& message);
    void ClearErrorMark();
    // The marked line, or -1 when there is none, and its message.
    int errorLine() const;
    QString errorMessage() const { return m_errorMessage; }
    // The tooltip for a point of the text area (viewport coordinates) or of the margin (its
    // height): the error message on the marked line, empty elsewhere.
    QString toolTipAtViewportY(int y) const;

    int lineNumberAreaWidth() const;
    void PaintLineNumberArea(QPaintEvent* event);

signals:
    void focusGained();
    void editRefused();
    // The text itself changed: an edit, a paste, a load. Unlike textChanged, colouring the
    // text again (a new instruction table, a palette switch) does not count.
    void textEdited();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The text area's background for the locked state, from the program's palette.
    void ApplyLockColours();
    void UpdateLineNumberAreaWidth();
    void UpdateLineNumberArea(const QRect& rect, int dy);
    void HighlightCurrentLine();
    // Drops the error mark once the marked line's text differs from what was rejected.
    void CheckErrorLineEdited();

    QWidget* m_lineNumberArea = nullptr;
    bool m_recolouring = false;
    bool m_applyingColours = false;
    SyntaxHighlighter* m_highlighter = nullptr;
    // At the start of the marked line, moving with the edits around it; null when unmarked.
    QTextCursor m_errorCursor;
    QString m_errorLineText;
    QString m_errorMessage;
};

} // namespace corvane
