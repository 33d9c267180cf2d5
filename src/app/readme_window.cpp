#include "app/readme_window.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// Resources of the static app library are registered by hand (outside any namespace).
static void InitGuide() { Q_INIT_RESOURCE(guide); }

namespace corvane {

ReadmeWindow::ReadmeWindow(QWidget* parent) : QDialog(parent) {
    InitGuide();
    setObjectName("frmReadme");
    setWindowTitle("Corvane user guide");
    setModal(false);
    // A window of its own that the user may keep open beside the program, not a dialog that
    // stays above the main window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    m_txtReadme = new QTextBrowser(this);
    m_txtReadme->setObjectName("txtReadme");
    m_txtReadme->setAccessibleName("User guide");
    m_txtReadme->setOpenExternalLinks(true);
    QFile guide(":/guide/readme.md");
    if (guide.open(QIODevice::ReadOnly))
        m_txtReadme->setMarkdown(QString::fromUtf8(guide.readAll()));
    else
        m_txtReadme->setPlainText("The user guide is missing from this copy of Corvane.");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName("Close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtReadme, 1);
    layout->addWidget(buttons);
    // Wide enough for the guide's lines at the usual font size, and most of a screen's height.
    resize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 90, fontMetrics().height() * 40);
}

void ReadmeWindow::ShowGuide() {
    show();
    raise();
    activateWindow();
}

} // namespace corvane
