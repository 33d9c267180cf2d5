#include "views/code_editor.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QToolTip>

#include "views/editor_text.h"
#include "views/palette_colours.h"
#include "views/syntax_highlighter.h"

namespace corvane {

namespace {

// The margin left of the text that shows the line numbers; it paints through its editor.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CodeEditor* editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return {m_editor->lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->PaintLineNumberArea(event); }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = m_editor->toolTipAtViewportY(help->pos().y());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(event);
    }

private:
    CodeEditor* m_editor;
};

// True for a key that types, deletes or pastes text.
bool WouldEdit(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) ||
        event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
        event.matches(QKeySequence::Delete) || event.matches(QKeySequence::DeleteStartOfWord) ||
        event.matches(QKeySequence::DeleteEndOfWord))
        return true;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: return true;
    default: break;
    }
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("txtCode"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_recolouring) emit textEdited();
    });

    m_lineNumberArea = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this](int) { UpdateLineNumberAreaWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::UpdateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::HighlightCurrentLine);
    m_highlighter = new SyntaxHighlighter(document());
    m_highlighter->setPalette(QApplication::palette(this));
    connect(document(), &QTextDocument::contentsChanged, this, &CodeEditor::CheckErrorLineEdited);
    UpdateLineNumberAreaWidth();
    HighlightCurrentLine();
}

void CodeEditor::setInstructionSet(const InstructionSet* table) {
    m_recolouring = true;
    m_highlighter->setInstructionSet(table);
    m_recolouring = false;
}

void CodeEditor::MarkErrorLine(int blockNumber, const QString& message) {
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (!block.isValid()) {
        ClearErrorMark();
        return;
    }
    m_errorCursor = QTextCursor(block);
    m_errorLineText = block.text();
    m_errorMessage = message;
    HighlightCurrentLine();
    m_lineNumberArea->update();
}

void CodeEditor::ClearErrorMark() {
    if (m_errorCursor.isNull()) return;
    m_errorCursor = QTextCursor();
    m_errorLineText.clear();
    m_errorMessage.clear();
    HighlightCurrentLine();
    m_lineNumberArea->update();
}

int CodeEditor::errorLine() const {
    return m_errorCursor.isNull() ? -1 : m_errorCursor.block().blockNumber();
}

void CodeEditor::CheckErrorLineEdited() {
    if (m_errorCursor.isNull()) return;
    // A deleted line leaves the cursor on a neighbour, whose text is another's.
    m_errorCursor.movePosition(QTextCursor::StartOfBlock);
    if (m_errorCursor.block().text() != m_errorLineText) ClearErrorMark();
}

QString CodeEditor::toolTipAtViewportY(int y) const {
    if (m_errorCursor.isNull()) return {};
    const QTextBlock block = m_errorCursor.block();
    const QRectF area = blockBoundingGeometry(block).translated(contentOffset());
    return y >= area.top() && y < area.bottom() ? m_errorMessage : QString();
}

bool CodeEditor::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAtViewportY(help->pos().y());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

std::string CodeEditor::crlfText() const { return ToCrlfText(toPlainText()); }

void CodeEditor::AppendLineBreak() {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // The user's caret and selection keep their place even at the very end (a cursor object
    // would move along with the insertion).
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    end.insertText(QStringLiteral("\n"));
    QTextCursor caret(document());
    caret.setPosition(anchor);
    caret.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(caret);
}

void CodeEditor::InsertAfterSelection(const QString& text) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.selectionEnd());
    cursor.insertText(text);
    setTextCursor(cursor);
}

void CodeEditor::SelectCrlfRange(int start, int length) {
    const int from = FromCrlfPosition(*document(), start);
    int to = FromCrlfPosition(*document(), start + std::max(length, 0));
    if (to > from && document()->characterAt(to - 1) == QChar::ParagraphSeparator) --to;
    // The caret goes to the start so that the start of a selected line is what scrolls into view.
    QTextCursor cursor(document());
    cursor.setPosition(to);
    cursor.setPosition(from, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CodeEditor::ClearSelectionKeepCaret() {
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.selectionStart());
    setTextCursor(cursor);
}

int CodeEditor::lineNumberAreaWidth() const {
    int digits = 1;
    for (int max = std::max(1, blockCount()); max >= 10; max /= 10) ++digits;
    return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

void CodeEditor::PaintLineNumberArea(QPaintEvent* event) {
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int width = m_lineNumberArea->width() - 3;
    const int marked = errorLine();
    const QColor errorColour = SyntaxColour(QApplication::palette(this), SyntaxRole::Rejected);
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            if (number == marked) {
                // A red disc at the left of the number: the line the assembler rejected.
                const int size = std::max(4, fontMetrics().height() / 2);
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(errorColour);
                painter.drawEllipse(2, top + (fontMetrics().height() - size) / 2, size, size);
                painter.restore();
            }
            painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                             QString::number(number + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_lineNumberArea->setGeometry(
        QRect(area.left(), area.top(), lineNumberAreaWidth(), area.height()));
}

void CodeEditor::setLocked(bool locked) {
    if (locked == isReadOnly()) return;
    setReadOnly(locked);
    // Read-only text keeps a caret, so that the keyboard can still select and copy.
    setTextInteractionFlags(locked ? Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse
                                   : Qt::TextEditorInteraction);
    ApplyLockColours();
}

void CodeEditor::ApplyLockColours() {
    QPalette colours = palette();
    // A locked editor is greyed, the look of text that cannot be edited.
    const QPalette normal = QApplication::palette(this);
    colours.setColor(QPalette::Base,
                     isReadOnly() ? LockedBackground(normal) : normal.color(QPalette::Base));
    setPalette(colours);
}

void CodeEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The desktop switched between light and dark: the colours chosen here follow. Setting
    // them changes the palette once more, which is not followed again.
    const bool paletteChanged =
        event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange;
    if (paletteChanged && !m_applyingColours) {
        m_applyingColours = true;
        ApplyLockColours();
        m_recolouring = true;
        m_highlighter->setPalette(QApplication::palette(this));
        m_recolouring = false;
        HighlightCurrentLine();
        m_lineNumberArea->update();
        m_applyingColours = false;
    }
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly() && WouldEdit(*event)) {
        emit editRefused();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    emit focusGained();
}

void CodeEditor::UpdateLineNumberAreaWidth() { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); }

void CodeEditor::UpdateLineNumberArea(const QRect& rect, int dy) {
    if (dy != 0)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect())) UpdateLineNumberAreaWidth();
}

void CodeEditor::HighlightCurrentLine() {
    QTextEdit::ExtraSelection line;
    line.format.setBackground(CurrentLineBackground(QApplication::palette(this)));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    QList<QTextEdit::ExtraSelection> selections{line};
    if (!m_errorCursor.isNull()) {
        // The whole rejected line, underlined in the colour of a rejected part.
        QTextEdit::ExtraSelection error;
        error.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        error.format.setUnderlineColor(
            SyntaxColour(QApplication::palette(this), SyntaxRole::Rejected));
        error.format.setToolTip(m_errorMessage);
        error.cursor = m_errorCursor;
        error.cursor.movePosition(QTextCursor::StartOfBlock);
        error.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        selections.append(error);
    }
    setExtraSelections(selections);
}

} // namespace corvane
