// Find and Replace over the source editor (`dlgFind`). One dialog serves both modes, and its
// caption names the mode it is in. Searches go forward from the end of the current selection,
// case-insensitively, and never wrap to the start.
#pragma once

#include <functional>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class CodeEditor;

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(CodeEditor& editor, QWidget* parent = nullptr);

    enum class Mode { Find, Replace };

    // Opens the dialog in find or replace mode (modal; returns when it is closed).
    void showFind();
    void showReplace();
    // Sets the mode and its caption without opening the dialog.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }

    // 1 when the next match was found and selected, 0 otherwise.
    int FindNext();
    void btnFind_Click();
    void btnReplace_Click();
    void btnReplaceAll_Click();

    // Shows the summary after Replace all (text, title); the main window routes it to its
    // message boxes.
    std::function<void(const QString&, const QString&)> showMessage;

    QLineEdit* txtFind() const { return txtFind_; }
    QLineEdit* txtReplace() const { return txtReplace_; }
    QPushButton* btnFind() const { return btnFind_; }
    QPushButton* btnReplace() const { return btnReplace_; }
    QPushButton* btnReplaceAll() const { return btnReplaceAll_; }
    int MatchCount() const { return matchCount_; }
    int ReplaceCount() const { return replaceCount_; }

signals:
    // A search found nothing or had nothing to search for; the dialog beeped.
    void refused();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refuse();
    void replaceOnce();

    CodeEditor& editor_;
    QLineEdit* txtFind_;
    QLineEdit* txtReplace_;
    QPushButton* btnFind_;
    QPushButton* btnReplace_;
    QPushButton* btnReplaceAll_;
    Mode mode_ = Mode::Find;
    int matchCount_ = 0;
    int replaceCount_ = 0;
};

} // namespace corvane
