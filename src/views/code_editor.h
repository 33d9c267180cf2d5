// The source editor (`txtCode`): a plain-text editor with a fixed-pitch font, line numbers in a
// left margin and a mark on the caret's line, that exchanges text and positions with the core
// in CR LF form.
#pragma once

#include <string>

#include <QPaintEvent>
#include <QPlainTextEdit>

namespace corvane {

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
    bool isLocked() const { return isReadOnly(); }

    int lineNumberAreaWidth() const;
    void PaintLineNumberArea(QPaintEvent* event);

signals:
    void focusGained();
    void editRefused();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text area's background for the locked state, from the program's palette.
    void ApplyLockColours();
    void UpdateLineNumberAreaWidth();
    void UpdateLineNumberArea(const QRect& rect, int dy);
    void HighlightCurrentLine();

    QWidget* m_lineNumberArea = nullptr;
    bool m_applyingColours = false;
};

} // namespace corvane
