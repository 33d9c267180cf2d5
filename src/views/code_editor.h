// The source editor (`txtCode`): a plain-text editor with a fixed-pitch font, line numbers in a
// left margin and a mark on the caret's line, that exchanges text and positions with the core
// in CR LF form.
#pragma once

#include <string>

#include <QPlainTextEdit>
#include <QPaintEvent>

namespace corvane {

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    std::string crlfText() const;
    // Replaces all text as one undoable edit; the caret stays at its position where possible.
    void setCrlfText(const std::string& crlf);
    // Selects `length` characters from `start` (CR LF positions) and scrolls them into view.
    void selectCrlfRange(int start, int length);
    std::string selectedCrlfText() const;
    void replaceSelectionCrlf(const std::string& crlf);
    void clearSelectionKeepCaret();

    int lineNumberAreaWidth() const;
    void lineNumberAreaPaintEvent(QPaintEvent* event);

signals:
    void focusGained();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void updateLineNumberAreaWidth();
    void updateLineNumberArea(const QRect& rect, int dy);
    void highlightCurrentLine();

    QWidget* lineNumberArea_ = nullptr;
};

} // namespace corvane
