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

FindDialog::FindDialog(CodeEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    setObjectName(QStringLiteral("dlgFind"));
    setModal(true);
    setWindowTitle(QStringLiteral("Find"));
    auto* lblFind = new QLabel(QStringLiteral("Find what :"), this);
    auto* lblReplace = new QLabel(QStringLiteral("Replace with :"), this);
    txtFind_ = new QLineEdit(this);
    txtFind_->setObjectName(QStringLiteral("txtFind"));
    txtReplace_ = new QLineEdit(this);
    txtReplace_->setObjectName(QStringLiteral("txtReplace"));
    SelectAllOnFocus(txtFind_);
    SelectAllOnFocus(txtReplace_);
    btnFind_ = new QPushButton(QStringLiteral("&Find next"), this);
    btnReplace_ = new QPushButton(QStringLiteral("&Replace"), this);
    btnReplaceAll_ = new QPushButton(QStringLiteral("Replace &all"), this);
    auto* btnCancel = new QPushButton(QStringLiteral("Close"), this);
    btnFind_->setDefault(true);
    for (QPushButton* button : {btnReplace_, btnReplaceAll_, btnCancel}) button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblFind, 0, 0);
    layout->addWidget(txtFind_, 0, 1);
    layout->addWidget(lblReplace, 1, 0);
    layout->addWidget(txtReplace_, 1, 1);
    layout->addWidget(btnFind_, 0, 2);
    layout->addWidget(btnReplace_, 1, 2);
    layout->addWidget(btnReplaceAll_, 2, 2);
    layout->addWidget(btnCancel, 3, 2);
    layout->setColumnMinimumWidth(1, 220);

    connect(btnFind_, &QPushButton::clicked, this, &FindDialog::btnFind_Click);
    connect(btnReplace_, &QPushButton::clicked, this, &FindDialog::btnReplace_Click);
    connect(btnReplaceAll_, &QPushButton::clicked, this, &FindDialog::btnReplaceAll_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::hide);
}

void FindDialog::setMode(Mode mode) {
    mode_ = mode;
    setWindowTitle(mode == Mode::Find ? QStringLiteral("Find") : QStringLiteral("Replace"));
}

void FindDialog::showFind() {
    setMode(Mode::Find);
    exec();
}

void FindDialog::showReplace() {
    setMode(Mode::Replace);
    exec();
}

void FindDialog::showEvent(QShowEvent* event) {
    matchCount_ = 0;
    replaceCount_ = 0;
    const bool replaceMode = mode_ == Mode::Replace;
    btnReplace_->setEnabled(replaceMode);
    btnReplaceAll_->setEnabled(replaceMode);
    txtReplace_->setEnabled(replaceMode);
    // An unavailable replacement box reads as such: the grey of an inactive caption.
    QPalette palette = txtReplace_->palette();
    palette.setColor(QPalette::Base, replaceMode ? txtFind_->palette().color(QPalette::Base)
                                                 : palette.color(QPalette::Inactive, QPalette::Window));
    txtReplace_->setPalette(palette);
    // Every opening starts in "Find what" with its text selected, so that typing replaces the
    // last word searched for instead of going to whichever button had the focus.
    txtFind_->setFocus();
    txtFind_->selectAll();
    QDialog::showEvent(event);
}

void FindDialog::refuse() {
    QApplication::beep();
    emit refused();
}

int FindDialog::FindNext() {
    const QTextCursor selection = editor_.textCursor();
    const QTextCursor found = editor_.document()->find(txtFind_->text(), selection.selectionEnd());
    if (found.isNull()) return 0;
    editor_.setTextCursor(found);
    ++matchCount_;
    return 1;
}

void FindDialog::btnFind_Click() {
    if (txtFind_->text().isEmpty() || FindNext() == 0) refuse();
    btnFind_->setFocus();
}

void FindDialog::replaceOnce() {
    if (matchCount_ != 0) {
        QTextCursor cursor = editor_.textCursor();
        cursor.insertText(txtReplace_->text()); // the caret ends after the inserted text
        editor_.setTextCursor(cursor);
        ++replaceCount_;
        matchCount_ = FindNext();
    } else if (FindNext() == 0) {
        refuse();
    }
}

void FindDialog::btnReplace_Click() {
    if (txtFind_->text().isEmpty()) {
        refuse();
        return;
    }
    replaceOnce();
}

void FindDialog::btnReplaceAll_Click() {
    replaceCount_ = 0;
    if (txtFind_->text().isEmpty()) {
        refuse();
        return;
    }
    do {
        replaceOnce();
    } while (matchCount_ > 0);
    hide();
    QCoreApplication::processEvents();
    if (showMessage)
        showMessage(QString::number(replaceCount_) + QStringLiteral(" replacements have been made."),
                    QStringLiteral("Replace all"));
}

} // namespace corvane
