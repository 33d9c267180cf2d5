// frmAbout: the About box of the Help menu, with the program's name, version and addresses, and
// a button that starts the desktop's system-information tool. Created once, hidden by OK.
#pragma once

#include <functional>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLabel;

namespace corvane {

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Starts the first system-information program found, or reports that there is none.
    void StartSysInfo();

    // Seams, with real defaults; tests replace them.
    // Opens a web or mailto: address (QDesktopServices::openUrl).
    std::function<void(const QUrl&)> openUrl;
    // Shows the "unavailable" message (a modal QMessageBox over this dialog with an OK button).
    std::function<void(const QString&)> showUnavailable;
    // Programs tried in order, looked up by name on the PATH (or in sysInfoSearchPaths).
    QStringList sysInfoCandidates;
    // Folders searched instead of the PATH when not empty.
    QStringList sysInfoSearchPaths;
    // Starts the program at a full path with no arguments and no shell; true when it started.
    std::function<bool(const QString&)> startProgram;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void cmdSysInfo_Click() { StartSysInfo(); }

    QLabel* m_lblURL = nullptr;
    QLabel* m_lblMail = nullptr;
};

} // namespace corvane
