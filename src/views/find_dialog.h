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
    void ShowFind();
    void ShowReplace();
    // Sets the mode and its caption without opening the dialog.
    void setMode(Mode mode);

    // 1 when the next match was found and selected, 0 otherwise.
    int FindNext();
    void btnFind_Click();
    void btnReplace_Click();
    void btnReplaceAll_Click();

    // Shows the summary after Replace all (text, title); the main window routes it to its
    // message boxes.
    std::function<void(const QString&, const QString&)> showMessage;

    QLineEdit* txtFind() const { return m_txtFind; }
    QLineEdit* txtReplace() const { return m_txtReplace; }
    QPushButton* btnFind() const { return m_btnFind; }
    QPushButton* btnReplace() const { return m_btnReplace; }
    QPushButton* btnReplaceAll() const { return m_btnReplaceAll; }
    int MatchCount() const { return m_matchCount; }
    int ReplaceCount() const { return m_replaceCount; }

signals:
    // A search found nothing or had nothing to search for; the dialog beeped.
    void refused();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refuse();
    void ReplaceOnce();

    CodeEditor& m_editor;
    QLineEdit* m_txtFind;
    QLineEdit* m_txtReplace;
    QPushButton* m_btnFind;
    QPushButton* m_btnReplace;
    QPushButton* m_btnReplaceAll;
    Mode m_mode = Mode::Find;
    int m_matchCount = 0;
    int m_replaceCount = 0;
};

} // namespace corvane
