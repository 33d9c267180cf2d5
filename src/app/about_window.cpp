/*
 * Builds the modal About dialog: logo, product name, version, description, warning, web and mail
 * addresses, and OK and System Info buttons. Starting a program, opening a URL and showing a
 * message all go through the members startProgram, openUrl and showUnavailable, which the
 * constructor fills and each caller checks before use. StartSysInfo tries sysInfoCandidates in
 * order. The address labels only look like links, and the dialog's own mousePressEvent opens them.
 */
#include "app/about_window.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/branding.h"
#include "app/version.h"

namespace corvane {

namespace {

// Pixel size handed to LogoPixmap for the logo at the top left.
constexpr int kLogoSide = 64;

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProductName));

    // Desktop system-information and system-monitor programs, the nearest thing to the system
    // information tool of other platforms.
    sysInfoCandidates = {QStringLiteral("gnome-system-monitor"),
                         QStringLiteral("plasma-systemmonitor"),
                         QStringLiteral("ksysguard"),
                         QStringLiteral("mate-system-monitor"),
                         QStringLiteral("xfce4-taskmanager"),
                         QStringLiteral("lxtask"),
                         QStringLiteral("hardinfo2"),
                         QStringLiteral("hardinfo")};
    // The program starts detached with no arguments. The returned bool tells StartSysInfo whether
    // to report that the tool is unavailable.
    startProgram = [](const QString& program) { return QProcess::startDetached(program, {}); };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The message box has this dialog as its parent, and exec blocks until it is dismissed.
    showUnavailable = [this](const QString& text) {
        QMessageBox box(QMessageBox::Information, QString::fromLatin1(kProductName), text,
                        QMessageBox::Ok, this);
        box.exec();
    };

    QLabel* imgLogo = AddLabel(this, "imgLogo", QString());
    imgLogo->setPixmap(LogoPixmap(kLogoSide));
    imgLogo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    QLabel* lblTitle = AddLabel(this, "lblTitle", QString::fromLatin1(kProductName));
    QFont titleFont = lblTitle->font();
    // Scales the label's default size, so 9 pt becomes 14.4 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    QLabel* lblVersion = AddLabel(this, "lblVersion", VersionText());
    QLabel* lblDescription = AddLabel(
        this, "lblDescription",
        QStringLiteral("Free for teaching and learning: copy and share it freely, unchanged."));
    lblDescription->setWordWrap(true);

    QLabel* label1 = AddLabel(
        this, "Label1",
        QStringLiteral("Warning:  Although this program has been tested on a typical Windows "
                       "platform , the developer takes no responsibility of any damage caused "
                       "because of this program on your computer."));
    label1->setWordWrap(true);

    QLabel* label5 = AddLabel(this, "Label5", QStringLiteral("Website :"));
    m_lblURL = AddLabel(this, "lblURL", QString::fromLatin1(kWebAddress));
    // mousePressEvent identifies a click by comparing the child with m_lblURL and m_lblMail, so
    // these members must keep pointing at these labels.
    StyleAsLink(m_lblURL);
    QLabel* label4 = AddLabel(this, "Label4", QStringLiteral("Email :"));
    m_lblMail = AddLabel(this, "lblMail", QString::fromLatin1(kMailAddress));
    StyleAsLink(m_lblMail);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(QStringLiteral("OK"));
    // Enter accepts the dialog. autoDefault is off on System Info, so focusing that button does
    // not take Enter away from OK.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAccessibleName(QStringLiteral("System Info"));
    cmdSysInfo->setAutoDefault(false);
    connect(cmdSysInfo, &QPushButton::clicked, this, &AboutWindow::cmdSysInfo_Click);

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addWidget(lblDescription);
    // The stretch keeps the title block at the top, beside the logo.
    text->addStretch();

    auto* addresses = new QGridLayout;
    addresses->addWidget(label5, 0, 0);
    addresses->addWidget(m_lblURL, 0, 1, Qt::AlignLeft);
    addresses->addWidget(label4, 1, 0);
    addresses->addWidget(m_lblMail, 1, 1, Qt::AlignLeft);
    addresses->setColumnStretch(1, 1);

    auto* buttons = new QVBoxLayout;
    // The stretch pushes the buttons down to the bottom right.
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(addresses, 1);
    bottom->addLayout(buttons);

    auto* top = new QHBoxLayout;
    top->addWidget(imgLogo);
    top->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(label1);
    layout->addLayout(bottom);

    // Only the width is fixed. The height follows the layout, including the word-wrapped labels.
    setFixedWidth(440);
}

void AboutWindow::StartSysInfo() {
    for (const QString& candidate : sysInfoCandidates) {
        // findExecutable returns an empty string when the name is not found in the given paths.
        // With an empty path list it searches the system PATH.
        const QString program = QStandardPaths::findExecutable(candidate, sysInfoSearchPaths);
        if (program.isEmpty()) continue;
        // The first tool found is the one meant; if it does not start, there is none.
        if (startProgram && startProgram(program)) return;
        // The search stops at the first tool found, even if startProgram is unset, and falls
        // through to the message.
        break;
    }
    // Reached when no candidate is found, or when the first one found did not start.
    if (showUnavailable)
        showUnavailable(QStringLiteral("System Information Is Unavailable At This Time"));
}

void AboutWindow::mousePressEvent(QMouseEvent* event) {
    // The address labels leave their clicks to the dialog.
    QWidget* target = childAt(event->position().toPoint());
    if (target == m_lblURL && openUrl) {
        openUrl(QUrl(QString::fromLatin1(kWebAddress)));
    } else if (target == m_lblMail && openUrl) {
        openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kMailAddress)));
    } else {
        // Any other click, or an address click while openUrl is unset, gets the default dialog
        // handling.
        QDialog::mousePressEvent(event);
        return;
    }
    // Marks the press as handled once a URL has been opened.
    event->accept();
}

} // namespace corvane
