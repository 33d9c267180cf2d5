/*
 * Runs find and replace through the editor's own selection. FindNext searches the document from
 * the end of the current selection and, on a hit, makes the match the editor's selection.
 * ReplaceOnce overwrites that selection and searches again, with m_matchCount telling whether the
 * selection holds a match. showEvent resets both counts and enables the replace controls only in
 * Replace mode, so setMode must run before the dialog is shown, as ShowFind and ShowReplace do.
 */
#include "views/find_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTextDocument>

#include "views/code_editor.h"
#include "views/select_all_on_focus.h"

namespace corvane {

FindDialog::FindDialog(CodeEditor& editor, QWidget* parent) : QDialog(parent), m_editor(editor) {
    setObjectName(QStringLiteral("dlgFind"));
    setModal(true);
    setWindowTitle(QStringLiteral("Find"));
    auto* lblFind = new QLabel(QStringLiteral("Find what :"), this);
    auto* lblReplace = new QLabel(QStringLiteral("Replace with :"), this);
    m_txtFind = new QLineEdit(this);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->setAccessibleName(QStringLiteral("Find what"));
    m_txtReplace = new QLineEdit(this);
    m_txtReplace->setObjectName(QStringLiteral("txtReplace"));
    m_txtReplace->setAccessibleName(QStringLiteral("Replace with"));
    SelectAllOnFocus(m_txtFind);
    SelectAllOnFocus(m_txtReplace);
    m_btnFind = new QPushButton(QStringLiteral("&Find next"), this);
    m_btnReplace = new QPushButton(QStringLiteral("&Replace"), this);
    m_btnReplaceAll = new QPushButton(QStringLiteral("Replace &all"), this);
    auto* btnCancel = new QPushButton(QStringLiteral("Close"), this);
    m_btnFind->setAccessibleName(QStringLiteral("Find next"));
    m_btnReplace->setAccessibleName(QStringLiteral("Replace"));
    m_btnReplaceAll->setAccessibleName(QStringLiteral("Replace all"));
    btnCancel->setAccessibleName(QStringLiteral("Close"));
    m_btnFind->setDefault(true);
    // With autoDefault off on the other buttons, Enter pressed in either box goes to Find next,
    // the default button.
    for (QPushButton* button : {m_btnReplace, m_btnReplaceAll, btnCancel})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblFind, 0, 0);
    layout->addWidget(m_txtFind, 0, 1);
    layout->addWidget(lblReplace, 1, 0);
    layout->addWidget(m_txtReplace, 1, 1);
    layout->addWidget(m_btnFind, 0, 2);
    layout->addWidget(m_btnReplace, 1, 2);
    layout->addWidget(m_btnReplaceAll, 2, 2);
    layout->addWidget(btnCancel, 3, 2);
    layout->setColumnMinimumWidth(1, 220);

    connect(m_btnFind, &QPushButton::clicked, this, &FindDialog::btnFind_Click);
    connect(m_btnReplace, &QPushButton::clicked, this, &FindDialog::btnReplace_Click);
    connect(m_btnReplaceAll, &QPushButton::clicked, this, &FindDialog::btnReplaceAll_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::hide);
}

void FindDialog::setMode(Mode mode) {
    m_mode = mode;
    setWindowTitle(mode == Mode::Find ? QStringLiteral("Find") : QStringLiteral("Replace"));
}

void FindDialog::ShowFind() {
    setMode(Mode::Find);
    exec();
}

void FindDialog::ShowReplace() {
    setMode(Mode::Replace);
    exec();
}

void FindDialog::showEvent(QShowEvent* event) {
    // Both counts start at zero on every opening, so the first Replace click searches instead of
    // overwriting whatever the editor had selected before.
    m_matchCount = 0;
    m_replaceCount = 0;
    const bool replaceMode = m_mode == Mode::Replace;
    m_btnReplace->setEnabled(replaceMode);
    m_btnReplaceAll->setEnabled(replaceMode);
    m_txtReplace->setEnabled(replaceMode);
    // An unavailable replacement box reads as such: the grey of an inactive caption.
    QPalette palette = m_txtReplace->palette();
    palette.setColor(QPalette::Base, replaceMode
                                         ? m_txtFind->palette().color(QPalette::Base)
                                         : palette.color(QPalette::Inactive, QPalette::Window));
    m_txtReplace->setPalette(palette);
    // Every opening starts in "Find what" with its text selected, so that typing replaces the
    // last word searched for instead of going to whichever button had the focus.
    m_txtFind->setFocus();
    m_txtFind->selectAll();
    QDialog::showEvent(event);
}

void FindDialog::Refuse() {
    QApplication::beep();
    emit refused();
}

int FindDialog::FindNext() {
    const QTextCursor selection = m_editor.textCursor();
    const QTextCursor found =
        m_editor.document()->find(m_txtFind->text(), selection.selectionEnd());
    // When nothing matches after the selection, the editor's selection and m_matchCount stay as
    // they were.
    if (found.isNull()) return 0;
    m_editor.setTextCursor(found);
    ++m_matchCount;
    return 1;
}

void FindDialog::btnFind_Click() {
    // An empty search text is refused without searching; either way the focus returns to Find
    // next.
    if (m_txtFind->text().isEmpty() || FindNext() == 0) Refuse();
    m_btnFind->setFocus();
}

void FindDialog::ReplaceOnce() {
    // A non-zero count means the selection is the last search's match. The next search starts
    // after the inserted text, so the replacement itself is never matched: replacing "ab" with
    // "xab" in "ab ab" gives "xab xab" and two replacements.
    if (m_matchCount != 0) {
        QTextCursor cursor = m_editor.textCursor();
        cursor.insertText(m_txtReplace->text()); // the caret ends after the inserted text
        m_editor.setTextCursor(cursor);
        ++m_replaceCount;
        // FindNext raises the count itself, but this assignment sets it to 0 or 1, and 0 ends
        // Replace all's loop.
        m_matchCount = FindNext();
    } else if (FindNext() == 0) {
        Refuse();
    }
}

void FindDialog::btnReplace_Click() {
    if (m_txtFind->text().isEmpty()) {
        Refuse();
        return;
    }
    ReplaceOnce();
}

void FindDialog::btnReplaceAll_Click() {
    // Only the replacement count is reset; a match already selected by Find next is replaced
    // first.
    m_replaceCount = 0;
    if (m_txtFind->text().isEmpty()) {
        Refuse();
        return;
    }
    // When nothing matches at all, the first ReplaceOnce beeps, the loop stops, and the summary
    // reports 0 replacements.
    do {
        ReplaceOnce();
    } while (m_matchCount > 0);
    hide();
    QCoreApplication::processEvents();
    // The summary is shown only when a handler has been set.
    if (showMessage)
        showMessage(QString::number(m_replaceCount) +
                        QStringLiteral(" replacements have been made."),
                    QStringLiteral("Replace all"));
}

} // namespace corvane
