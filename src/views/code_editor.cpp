/*
 * Provides the assembly source editor: a plain-text editor with a left margin that draws line
 * numbers, optional address and T-state columns, breakpoint dots and an error disc. Breakpoints
 * live in the text itself as ;BREAK lines; a margin click inserts or removes one, and the margin
 * works out while painting which code line each pending ;BREAK stops before. An assembler error is
 * kept as a cursor on the rejected line plus that line's text, shown as an underline, a margin
 * disc and a tooltip, and it is dropped as soon as that line's text changes. Locking makes the
 * editor read-only and greyed, and turns edit keys and margin clicks into editRefused.
 */
#include "views/code_editor.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QToolTip>
#include <QWheelEvent>

#include "assembler/tokenize_line.h"
#include "views/editor_text.h"
#include "views/palette_colours.h"
#include "views/syntax_highlighter.h"

namespace corvane {

namespace {

// The margin left of the text that shows the line numbers; it paints through its editor. A
// click beside a line toggles its breakpoint.
class LineNumberArea : public QWidget {
public:
    // The margin is a child of the editor, so it lives on the editor's widget and goes with it;
    // its geometry is always set by the editor, never by a layout.
    explicit LineNumberArea(CodeEditor* editor) : QWidget(editor), m_editor(editor) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Line numbers"));
        setAccessibleDescription(
            QStringLiteral("Click beside a line to set or clear a breakpoint"));
    }
    // Only the width matters; the height comes from the editor's contents rectangle in resizeEvent
    // and UpdateLineNumberAreaWidth.
    QSize sizeHint() const override { return {m_editor->lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->PaintLineNumberArea(event); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        // The y is in the margin's coordinates, which share their top with the viewport; a click
        // below the last line gives -1 and toggles nothing.
        const int line = m_editor->lineAtViewportY(qRound(event->position().y()));
        if (line >= 0) m_editor->ToggleBreakpoint(line);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The matching release is swallowed too, so neither half of a left click reaches the
        // editor underneath.
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            QWidget::mouseReleaseEvent(event);
    }
    bool event(QEvent* event) override {
        // The margin shows the same tip as the text: the error message, but only level with the
        // rejected line; any other y hides a tip already shown.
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
    // Standard shortcuts are tested first because they carry Control, which would fail the
    // printable-text test at the end.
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
    // Plain typing: Shift+A gives "A", which is printable and carries no excluded modifier, so it
    // counts as an edit; arrow keys give no text and pass.
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// What a line is to the breakpoints: a ;BREAK mark, a ;ORG, a line with an instruction, or
// anything else (blank, comment, label only), which a breakpoint looks past.
enum class LineRole { Other, Code, Break, Org };

LineRole RoleOf(const QTextBlock& block) {
    // The block is converted as crlfText() converts the whole text, so SplitLine sees a line in
    // the same form the assembler reads.
    const std::string line = ToCrlfText(block.text());
    const LineParts parts = SplitLine(line);
    // Directives are tested before the mnemonic, so a ;BREAK or ;ORG line is never counted as
    // code.
    if (parts.directive == Directive::Break) return LineRole::Break;
    if (parts.directive == Directive::Org) return LineRole::Org;
    return parts.mnemonic.present() ? LineRole::Code : LineRole::Other;
}

// The ;BREAK line that stops before `block`: the nearest one above it with only lines without
// code between. Invalid when there is none.
QTextBlock BreakpointAbove(QTextBlock block) {
    // Blank, comment and label-only lines are skipped; a code or ;ORG line ends the search. For
    // ";BREAK", "; note", "LOOP:", "MOV A,B", the MOV line finds the ;BREAK three lines up.
    for (block = block.previous(); block.isValid(); block = block.previous()) {
        const LineRole role = RoleOf(block);
        if (role == LineRole::Break) return block;
        if (role != LineRole::Other) break;
    }
    return {};
}

// The width of `digits` digits and a blank before them, in the margin's font.
int ColumnWidth(const QFontMetrics& metrics, int digits) {
    // For the 4 address digits this is five widths of '9'; measuring '9' assumes all digits are
    // equally wide, as in the fixed font used.
    return metrics.horizontalAdvance(QLatin1Char('9')) * (digits + 1);
}

constexpr int kAddressDigits = 4;
// "18/18" is the widest T-state text.
constexpr int kTStateDigits = 5;

} // namespace

// The editor uses the fixed system font, no wrapping, and Tab inserts a tab rather than moving
// focus.
CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("txtCode"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    // The unzoomed font is kept so that each zoom level is an offset from it, not from the
    // previous level.
    m_baseFont = font();
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    // Text changes made while recolouring are not user edits: they neither drop the margin columns
    // nor emit textEdited.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_recolouring) return;
        // The addresses and T-states belong to the text as it was assembled.
        if (!m_marginLines.empty()) {
            m_marginLines.clear();
            m_lineNumberArea->update();
        }
        emit textEdited();
    });

    // The margin is created after the first setFont, so that FontChange finds it null; it must
    // exist before the width update at the end.
    m_lineNumberArea = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this](int) { UpdateLineNumberAreaWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::UpdateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::HighlightCurrentLine);
    m_highlighter = new SyntaxHighlighter(document());
    m_highlighter->setPalette(QApplication::palette(this));
    connect(document(), &QTextDocument::contentsChanged, this, &CodeEditor::CheckErrorLineEdited);
    // Any edit may add or remove a ;BREAK above the first visible line, so the cached answer of
    // BreakPendingAbove is discarded.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_pendingAboveLine = -1; });
    UpdateLineNumberAreaWidth();
    HighlightCurrentLine();
}

void CodeEditor::setInstructionSet(const InstructionSet* table) {
    // Rehighlighting under the new table is bracketed by m_recolouring so it keeps the margin's
    // addresses and T-states.
    m_recolouring = true;
    m_highlighter->setInstructionSet(table);
    m_recolouring = false;
}

void CodeEditor::MarkErrorLine(int blockNumber, const QString& message) {
    // A block number past the last line clears any mark instead of setting one.
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (!block.isValid()) {
        ClearErrorMark();
        return;
    }
    // A cursor follows the line as text above it is inserted or removed; the saved text lets
    // CheckErrorLineEdited notice when the line itself changes.
    m_errorCursor = QTextCursor(block);
    m_errorLineText = block.text();
    m_errorMessage = message;
    HighlightCurrentLine();
    m_lineNumberArea->update();
}

void CodeEditor::ClearErrorMark() {
    // Without a mark there is nothing to repaint.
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
    // Edits elsewhere only move the cursor; any change to the rejected line's own text, even one
    // character, removes the mark.
    if (m_errorCursor.block().text() != m_errorLineText) ClearErrorMark();
}

QString CodeEditor::toolTipAtViewportY(int y) const {
    if (m_errorCursor.isNull()) return {};
    const QTextBlock block = m_errorCursor.block();
    const QRectF area = blockBoundingGeometry(block).translated(contentOffset());
    // The band is the line's block in viewport coordinates, top included and bottom excluded, so a
    // y on the boundary belongs to the line below.
    return y >= area.top() && y < area.bottom() ? m_errorMessage : QString();
}

bool CodeEditor::viewportEvent(QEvent* event) {
    // Returning true keeps the base class from showing a tip of its own; the error underline's
    // tooltip format is thus shown through this handler.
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
    // The selection collapses to its end before inserting, so the selected text is kept and the
    // new text follows it; the caret ends just after the insertion.
    cursor.setPosition(cursor.selectionEnd());
    cursor.insertText(text);
    setTextCursor(cursor);
}

void CodeEditor::SelectCrlfRange(int start, int length) {
    const int from = FromCrlfPosition(*document(), start);
    // Start and length are offsets in the CRLF text; a negative length is treated as 0.
    int to = FromCrlfPosition(*document(), start + std::max(length, 0));
    // A range that ends with a line break, such as a whole line "MOV A,B" plus its CRLF, stops
    // before the separator, so the next line is not selected as well.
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
    // The caret stays at the start of the former selection.
    cursor.setPosition(cursor.selectionStart());
    setTextCursor(cursor);
}

void CodeEditor::setAddressColumnVisible(bool visible) {
    // The margin's width depends on which columns are shown, so each change recomputes it.
    if (visible == m_showAddresses) return;
    m_showAddresses = visible;
    UpdateLineNumberAreaWidth();
    m_lineNumberArea->update();
}

void CodeEditor::setTStateColumnVisible(bool visible) {
    if (visible == m_showTStates) return;
    m_showTStates = visible;
    UpdateLineNumberAreaWidth();
    m_lineNumberArea->update();
}

void CodeEditor::SetMarginLines(std::vector<MarginLine> lines) {
    m_marginLines = std::move(lines);
    m_lineNumberArea->update();
}

QString CodeEditor::addressText(int blockNumber) const {
    const MarginLine* line = FindMarginLine(m_marginLines, blockNumber + 1);
    return m_showAddresses && line ? QString::fromStdString(line->AddressText()) : QString();
}

QString CodeEditor::tStatesText(int blockNumber) const {
    const MarginLine* line = FindMarginLine(m_marginLines, blockNumber + 1);
    return m_showTStates && line ? QString::fromStdString(line->TStatesText()) : QString();
}

void CodeEditor::setZoomLevel(int level) {
    // The level is clamped before the comparison, so a request beyond a limit at that limit does
    // nothing.
    level = std::clamp(level, kMinZoomLevel, kMaxZoomLevel);
    if (level == m_zoomLevel) return;
    m_zoomLevel = level;
    QFont zoomed = m_baseFont;
    // Point-sized fonts gain one point per level, with at least 4 points. Pixel-sized fonts gain
    // level * 4 / 3 pixels, truncated: level 3 adds 4 pixels, level -1 removes 1, with at least 5
    // pixels.
    if (m_baseFont.pointSizeF() > 0)
        zoomed.setPointSizeF(std::max(m_baseFont.pointSizeF() + level, 4.0));
    else
        zoomed.setPixelSize(std::max(m_baseFont.pixelSize() + level * 4 / 3, 5));
    // The margin takes the editor's font; the font change resizes and repaints it.
    setFont(zoomed);
    emit zoomLevelChanged(level);
}

void CodeEditor::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    // One step per notch of a wheel (120 units); a touchpad's small turns add up to one.
    m_wheelZoomRemainder += event->angleDelta().y();
    // Integer division keeps the sign: a total of -130 gives -1 step and leaves -10; three
    // touchpad turns of 40 make one step together.
    const int steps = m_wheelZoomRemainder / 120;
    m_wheelZoomRemainder -= steps * 120;
    if (steps != 0) setZoomLevel(m_zoomLevel + steps);
    event->accept();
}

int CodeEditor::lineAtViewportY(int y) const {
    // The scan stops at the first block whose top lies below y; hidden blocks never match, and a y
    // past the last block gives -1.
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF area = blockBoundingGeometry(block).translated(contentOffset());
        if (y < area.top()) break;
        if (block.isVisible() && y < area.bottom()) return block.blockNumber();
    }
    return -1;
}

bool CodeEditor::BreakPendingAbove(const QTextBlock& block) {
    // Painting asks this for the first visible line on every repaint, so the upward scan runs
    // again only when that line has changed or the text was edited.
    if (block.blockNumber() != m_pendingAboveLine) {
        m_pendingAboveLine = block.blockNumber();
        m_pendingAbove = BreakpointAbove(block).isValid();
    }
    return m_pendingAbove;
}

bool CodeEditor::StopsAtBreakpoint(int blockNumber) const {
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    // A line stops at a breakpoint only when it holds an instruction and a ;BREAK reaches it from
    // above.
    return block.isValid() && RoleOf(block) == LineRole::Code && BreakpointAbove(block).isValid();
}

void CodeEditor::ToggleBreakpoint(int blockNumber) {
    if (isReadOnly()) {
        emit editRefused();
        return;
    }
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (!block.isValid()) return;
    // A click on a ;BREAK line removes that line; a click on any other line removes the ;BREAK
    // reaching it, or inserts one right above the clicked line, even when that line has no code.
    const QTextBlock mark = RoleOf(block) == LineRole::Break ? block : BreakpointAbove(block);
    QTextCursor edit(document());
    if (!mark.isValid()) {
        edit.setPosition(block.position());
        edit.insertText(QStringLiteral(";BREAK\n"));
        return;
    }
    // The mark's line goes with one line break: its own, or for the last line the one before.
    const int markEnd = mark.position() + mark.length() - 1;
    if (mark.next().isValid()) {
        edit.setPosition(mark.position());
        edit.setPosition(mark.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The last line takes the line break before it; if it is the only line, only its text is
        // removed.
        edit.setPosition(mark.previous().isValid() ? mark.position() - 1 : mark.position());
        edit.setPosition(markEnd, QTextCursor::KeepAnchor);
    }
    edit.removeSelectedText();
}

int CodeEditor::lineNumberAreaWidth() const {
    int digits = 1;
    // The digit count follows the block count, with at least 3 digits: 1234 lines take 4 digits,
    // and the 6 pixels leave room for the error disc.
    for (int max = std::max(1, blockCount()); max >= 10; max /= 10) ++digits;
    const QFontMetrics metrics = fontMetrics();
    int width = 6 + metrics.horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
    if (m_showAddresses) width += ColumnWidth(metrics, kAddressDigits);
    if (m_showTStates) width += ColumnWidth(metrics, kTStateDigits);
    return width;
}

void CodeEditor::PaintLineNumberArea(QPaintEvent* event) {
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor numberColour = palette().color(QPalette::PlaceholderText);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    // From the left: the numbers, then the shown columns, each column's text after a blank.
    const int tStateLeft =
        m_lineNumberArea->width() - 3 - (m_showTStates ? ColumnWidth(metrics, kTStateDigits) : 0);
    const int addressLeft =
        tStateLeft - (m_showAddresses ? ColumnWidth(metrics, kAddressDigits) : 0);
    const int numberRight = addressLeft;
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    const int marked = errorLine();
    const QColor errorColour = SyntaxColour(QApplication::palette(this), SyntaxRole::Rejected);
    // Whether a ;BREAK line waits above for the next code line.
    bool breakPending = BreakPendingAbove(block);
    // Every block down to the bottom of the damaged area is walked, even hidden or undamaged ones,
    // so that the pending-break state stays right for the lines that are drawn.
    while (block.isValid() && top <= event->rect().bottom()) {
        const LineRole role = RoleOf(block);
        const bool stops = role == LineRole::Code && breakPending;
        // The state is updated as BreakpointAbove walks, in the other direction: a ;BREAK sets it,
        // code or ;ORG clears it, and other lines keep it.
        if (role == LineRole::Break) breakPending = true;
        if (role == LineRole::Code || role == LineRole::Org) breakPending = false;
        if (block.isVisible() && bottom >= event->rect().top()) {
            const QString numberText = QString::number(number + 1);
            painter.setPen(numberColour);
            if (stops) {
                // A red dot behind the number, which turns white: a breakpoint stops before
                // this line. It grows with the number and takes no room of its own.
                const int textWidth = metrics.horizontalAdvance(numberText);
                // A single digit gets a round dot; a longer number stretches it to the text width
                // plus half a line.
                const int dotWidth = std::max(lineHeight, textWidth + lineHeight / 2);
                const int textCentre = numberRight - textWidth / 2;
                painter.save();
                painter.setPen(Qt::NoPen);
                painter.setBrush(errorColour);
                painter.drawRoundedRect(
                    QRectF(textCentre - dotWidth / 2.0, top, dotWidth, lineHeight),
                    lineHeight / 2.0, lineHeight / 2.0);
                painter.restore();
                painter.setPen(Qt::white);
            }
            // errorLine() is -1 without a mark, and line numbers start at 0, so no line matches
            // then.
            if (number == marked) {
                // A red disc at the left of the number: the line the assembler rejected.
                const int size = std::max(4, lineHeight / 2);
                painter.save();
                painter.setPen(Qt::NoPen);
                painter.setBrush(errorColour);
                painter.drawEllipse(2, top + (lineHeight - size) / 2, size, size);
                painter.restore();
            }
            painter.drawText(0, top, numberRight, lineHeight, Qt::AlignRight, numberText);
            painter.setPen(numberColour);
            if (m_showAddresses)
                painter.drawText(addressLeft + blank, top, ColumnWidth(metrics, kAddressDigits),
                                 lineHeight, Qt::AlignLeft, addressText(number));
            if (m_showTStates)
                painter.drawText(tStateLeft + blank, top, ColumnWidth(metrics, kTStateDigits),
                                 lineHeight, Qt::AlignLeft, tStatesText(number));
        }
        block = block.next();
        // The next block starts where this one ended, so rounding errors do not pile up down the
        // margin.
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The margin fills the height of the contents rectangle, in the room that the viewport margins
    // leave on its left.
    m_lineNumberArea->setGeometry(
        QRect(area.left(), area.top(), lineNumberAreaWidth(), area.height()));
}

void CodeEditor::setLocked(bool locked) {
    // An unchanged state does nothing, so the palette is not rebuilt.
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
    // Only the background colour is replaced; every other colour of the editor's palette is kept.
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
    // m_applyingColours stops this handler from running again for the palette change it makes
    // itself.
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
    // The constructor sets the font before the margin exists.
    if (event->type() == QEvent::FontChange && m_lineNumberArea != nullptr) {
        // A zoom changes the width of a space, so the tab stops stay eight spaces wide and the
        // margin is sized for the new digits.
        setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
        UpdateLineNumberAreaWidth();
        m_lineNumberArea->update();
    }
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    // Only keys that would edit are refused; navigation and copying still work in a locked editor.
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

void CodeEditor::UpdateLineNumberAreaWidth() {
    const int width = lineNumberAreaWidth();
    // The viewport margin reserves the space on the left, and the margin widget is placed into
    // that space.
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    m_lineNumberArea->setGeometry(QRect(area.left(), area.top(), width, area.height()));
}

void CodeEditor::UpdateLineNumberArea(const QRect& rect, int dy) {
    // When the text scrolls, the margin scrolls by the same amount; otherwise the same horizontal
    // band is repainted.
    if (dy != 0)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    // An update of the whole viewport also checks the width again.
    if (rect.contains(viewport()->rect())) UpdateLineNumberAreaWidth();
}

void CodeEditor::HighlightCurrentLine() {
    // setExtraSelections replaces the whole list, so the current line and any error underline are
    // always rebuilt together.
    QTextEdit::ExtraSelection line;
    line.format.setBackground(CurrentLineBackground(QApplication::palette(this)));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    // The caret's line is highlighted across the full width, never the user's selection itself.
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
        // The error selection spans the whole rejected line, wherever the stored cursor now sits
        // in it.
        error.cursor.movePosition(QTextCursor::StartOfBlock);
        error.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        selections.append(error);
    }
    setExtraSelections(selections);
}

} // namespace corvane
