// frmReadme: the user guide (Help > View readme, F1) in a window of the program's own. The text
// is the copy of data/readme.md built into the program, so the guide shows on any desktop,
// whether or not it has a viewer for readme.rtf. Modeless, created once, hidden by Close.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace corvane {

class ReadmeWindow : public QDialog {
    Q_OBJECT

public:
    explicit ReadmeWindow(QWidget* parent = nullptr);

    // Shows the window, or brings it to the front where it is already open.
    void ShowGuide();

    QTextBrowser* txtReadme() const { return m_txtReadme; }

private:
    QTextBrowser* m_txtReadme = nullptr;
};

} // namespace corvane
