// The source editor (`txtCode`): a plain-text editor with a fixed-pitch font, a left margin
// (breakpoint dots, line numbers, and optionally each code line's address and T-states), a mark
// on the caret's line and a zoom, that exchanges text and positions with the core in CR LF form.
#pragma once

#include <string>
#include <vector>

#include <QFont>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "model/code_margin.h"

namespace corvane {

// The zoom is a number of points added to the editor's own font size, within these limits.
inline constexpr int kMinZoomLevel = -4;
inline constexpr int kMaxZoomLevel = 24;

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

    // The margin's address and T-state columns, each shown or hidden. Their values come from
    // SetMarginLines after an assembly and are dropped at the next edit of the text, since an
    // edit can move every line and address after it; the next assembly brings them back.
    void setAddressColumnVisible(bool visible);
    void setTStateColumnVisible(bool visible);
    bool addressColumnVisible() const { return m_showAddresses; }
    bool tStateColumnVisible() const { return m_showTStates; }
    void SetMarginLines(std::vector<MarginLine> lines);
    // What the margin shows in a column beside a line (block): empty when the column is hidden
    // or the line has no value.
    QString addressText(int blockNumber) const;
    QString tStatesText(int blockNumber) const;

    // Points added to the font's own size, kept within kMinZoomLevel..kMaxZoomLevel.
    void setZoomLevel(int level);
    int zoomLevel() const { return m_zoomLevel; }

    // A click in the margin beside a line (block): when a ;BREAK line already stops before it
    // (the line itself, or the nearest line above it with only comments, blank lines and
    // labels between), that ;BREAK line goes; otherwise a ";BREAK" line is put above it. One
    // undoable edit that leaves every other character as it was; refused (editRefused) while
    // the editor is locked.
    void ToggleBreakpoint(int blockNumber);
    // True when a breakpoint stops before the line: it has code, and a ;BREAK line is above it
    // with only lines without code, and no ;ORG, between. The margin shows a red dot there.
    bool StopsAtBreakpoint(int blockNumber) const;
    // The line (block) at a height of the text area or margin, or -1 below the last line.
    int lineAtViewportY(int y) const;
    QWidget* lineNumberArea() const { return m_lineNumberArea; }

    int lineNumberAreaWidth() const;
    void PaintLineNumberArea(QPaintEvent* event);

signals:
    void focusGained();
    void editRefused();
    // The text itself changed: an edit, a paste, a load. Unlike textChanged, colouring the
    // text again (a new instruction table, a palette switch) does not count.
    void textEdited();
    void zoomLevelChanged(int level);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The text area's background for the locked state, from the program's palette.
    void ApplyLockColours();
    void UpdateLineNumberAreaWidth();
    void UpdateLineNumberArea(const QRect& rect, int dy);
    void HighlightCurrentLine();
    // Drops the error mark once the marked line's text differs from what was rejected.
    void CheckErrorLineEdited();
    // Whether a ;BREAK line above `block` waits for the next code line. Kept for the first line
    // shown until the text changes: a caret blink repaints the margin, and a long run of
    // comment lines above would otherwise be read again each time.
    bool BreakPendingAbove(const QTextBlock& block);

    QWidget* m_lineNumberArea = nullptr;
    bool m_recolouring = false;
    bool m_applyingColours = false;
    SyntaxHighlighter* m_highlighter = nullptr;
    // At the start of the marked line, moving with the edits around it; null when unmarked.
    QTextCursor m_errorCursor;
    QString m_errorLineText;
    QString m_errorMessage;

    bool m_showAddresses = false;
    bool m_showTStates = false;
    // The last assembly's values, sorted by line; empty after an edit.
    std::vector<MarginLine> m_marginLines;
    // BreakPendingAbove's last answer and its line; -1 once the text has changed.
    int m_pendingAboveLine = -1;
    bool m_pendingAbove = false;
    // The font the zoom starts from.
    QFont m_baseFont;
    int m_zoomLevel = 0;
    // Wheel turns with Ctrl not yet a whole zoom step (touchpads send small ones).
    int m_wheelZoomRemainder = 0;
};

} // namespace corvane
