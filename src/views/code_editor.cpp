#include "views/code_editor.h"

namespace corvane {

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {}
std::string CodeEditor::crlfText() const { return {}; }
void CodeEditor::setCrlfText(const std::string&) {}
void CodeEditor::selectCrlfRange(int, int) {}
std::string CodeEditor::selectedCrlfText() const { return {}; }
void CodeEditor::replaceSelectionCrlf(const std::string&) {}
void CodeEditor::clearSelectionKeepCaret() {}
int CodeEditor::lineNumberAreaWidth() const { return 0; }
void CodeEditor::lineNumberAreaPaintEvent(QPaintEvent*) {}
void CodeEditor::resizeEvent(QResizeEvent* e) { QPlainTextEdit::resizeEvent(e); }
void CodeEditor::focusInEvent(QFocusEvent* e) { QPlainTextEdit::focusInEvent(e); emit focusGained(); }
void CodeEditor::updateLineNumberAreaWidth() {}
void CodeEditor::updateLineNumberArea(const QRect&, int) {}
void CodeEditor::highlightCurrentLine() {}

} // namespace corvane
