/*
 * Builds and runs the start-up splash, a frameless, always-on-top widget owned by the main window,
 * with a boxed grid of logo, name, version and notices, and the web address styled as a link.
 * Every way of dismissing it ends in CloseSplash, which hides the widget and emits closed only
 * while the main window is visible. Clicks, key presses and a click on the address close it at
 * once. Losing the focus, losing the activation or the main window being activated close it only
 * once the machine state's StartingUp flag is false.
 */
#include "app/splash_window.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "app/branding.h"
#include "app/version.h"
#include "model/machine_state.h"

namespace corvane {

namespace {

// Size passed to LogoPixmap for the logo in the grid's first column.
constexpr int kLogoSide = 96;

} // namespace

SplashWindow::SplashWindow(MachineState& machine, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m(machine), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("frmSplash"));
    // Showing never activates the splash, so the activation stays where start-up puts it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the splash must never count as closing the program's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Key presses reach the splash once it has the focus.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromLatin1(kProductName));
    // Default opener; a test may replace openUrl after construction, and lblURL_Click skips the
    // call when it is empty.
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    m_fraSplash = new QFrame(this);
    m_fraSplash->setObjectName(QStringLiteral("fraSplash"));
    m_fraSplash->setFrameShape(QFrame::Box);
    // Without auto-fill the palette's Window colour is not painted, and the frame would not get
    // its light background.
    m_fraSplash->setAutoFillBackground(true);
    QPalette background = m_fraSplash->palette();
    background.setColor(QPalette::Window, QColor(255, 255, 240));
    background.setColor(QPalette::WindowText, Qt::black);
    m_fraSplash->setPalette(background);

    auto* outer = new QVBoxLayout(this);
    // No margins, so the boxed frame fills the whole splash.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_fraSplash);

    QLabel* imgLogo = AddLabel(m_fraSplash, "imgLogo", QString());
    imgLogo->setPixmap(LogoPixmap(kLogoSide));
    imgLogo->setAlignment(Qt::AlignCenter);

    QLabel* lblProductName =
        AddLabel(m_fraSplash, "lblProductName", QString::fromLatin1(kProductName));
    QFont titleFont = lblProductName->font();
    // Scales the label's own size, e.g. a 9-point font becomes 21.6 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.4);
    titleFont.setBold(true);
    lblProductName->setFont(titleFont);

    QLabel* lblVersion = AddLabel(m_fraSplash, "lblVersion", VersionText());
    QLabel* lblPlatform = AddLabel(m_fraSplash, "lblPlatform", QStringLiteral("Windows 95/98/NT"));
    QLabel* lblLicenseTo =
        AddLabel(m_fraSplash, "lblLicenseTo",
                 QStringLiteral("Free for everyone teaching or learning the 8085."));
    QLabel* lblWarning =
        AddLabel(m_fraSplash, "lblWarning",
                 QStringLiteral("Copy and share it freely, unchanged; it comes with no warranty."));

    m_lblURL = AddLabel(m_fraSplash, "lblURL", QString::fromLatin1(kWebAddress));
    StyleAsLink(m_lblURL);

    auto* grid = new QGridLayout(m_fraSplash);
    grid->setContentsMargins(18, 18, 18, 14);
    grid->setHorizontalSpacing(18);
    // The logo spans rows 0 to 3 beside name, version and platform; column 1 takes spare width,
    // row 3 takes spare height, and rows 4 to 6 span both columns.
    grid->setColumnStretch(1, 1);
    grid->addWidget(imgLogo, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(lblProductName, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblPlatform, 2, 1);
    grid->setRowStretch(3, 1);
    grid->addWidget(lblLicenseTo, 4, 0, 1, 2);
    grid->addWidget(lblWarning, 5, 0, 1, 2);
    grid->addWidget(m_lblURL, 6, 0, 1, 2, Qt::AlignLeft);

    // expandedTo takes the larger of each dimension, e.g. a 400 by 300 hint gives 440 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(440, 260)));

    // Lets eventFilter see the main window's activation; m_mainWindow is a QPointer, so a
    // destroyed main window later reads as null.
    if (m_mainWindow) m_mainWindow->installEventFilter(this);
}

void SplashWindow::ShowCentered() {
    // Falls back to the primary screen; with no screen at all the splash shows where it is. E.g. a
    // 1920-wide screen at x 0 and a 440-wide splash give x = 740.
    const QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (target) {
        const QRect area = target->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
    // Clicks on the labels and the logo arrive here, as they do not handle the mouse.
    if (childAt(event->position().toPoint()) == m_lblURL)
        lblURL_Click();
    else
        CloseSplash();
    event->accept();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    // Every key closes it, whichever it is.
    CloseSplash();
    event->accept();
}

void SplashWindow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The base call runs first so QWidget's own handling is kept.
    CloseUnlessStartingUp();
}

void SplashWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only losing the activation counts; gaining it closes nothing.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) CloseUnlessStartingUp();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    // The user activating the main window after start-up dismisses the splash.
    if (watched == m_mainWindow && event->type() == QEvent::WindowActivate) CloseUnlessStartingUp();
    // The filter never consumes the event, so the main window handles its activation as usual.
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::lblURL_Click() {
    // The address opens before the splash closes; without an opener it only closes.
    if (openUrl) openUrl(QUrl(QString::fromLatin1(kWebAddress)));
    CloseSplash();
}

void SplashWindow::CloseUnlessStartingUp() {
    if (!m.StartingUp) CloseSplash();
}

void SplashWindow::CloseSplash() {
    // Several events can arrive for one dismissal; this guard makes closed fire at most once per
    // showing.
    if (!isVisible()) return;
    hide();
    // While the main window is hidden there is nowhere for the focus to go, so no signal is sent.
    if (m_mainWindow && m_mainWindow->isVisible()) emit closed();
}

} // namespace corvane
