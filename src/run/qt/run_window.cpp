#include "run/qt/run_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

RunWindow::RunWindow(MachineState& machine, QWidget* parent) : QDialog(parent), m(machine) {
    setObjectName("frmRun");
    setWindowTitle("Simulation");
    setModal(true);
    // Only the close box: the window is neither resized to nothing nor a help target.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_lblCompilerMessages = new QLabel("Compiler messages :", this);
    m_lblCompilerMessages->setObjectName("lblCompilerMessages");
    m_lstProgress = new QListWidget(this);
    m_lstProgress->setObjectName("lstProgress");
    m_lstProgress->setAccessibleName("Compiler messages");
    m_lstProgress->setSelectionMode(QAbstractItemView::NoSelection);
    m_lstProgress->setFocusPolicy(Qt::NoFocus);
    m_lblCompilerMessages->setBuddy(m_lstProgress);

    m_chkMonitorMem = new QCheckBox("Monitor &memory", this);
    m_chkMonitorMem->setObjectName("chkMonitorMem");
    m_chkMonitorMem->setAccessibleName("Monitor memory");
    m_chkMonitorReg = new QCheckBox("Monitor &registers", this);
    m_chkMonitorReg->setObjectName("chkMonitorReg");
    m_chkMonitorReg->setAccessibleName("Monitor registers");
    m_btnStop = new QPushButton("Stop", this);
    m_btnStop->setObjectName("btnStop");
    m_btnStop->setAccessibleName("Stop");
    m_btnStop->setDefault(true);
    m_btnStop->setMinimumWidth(90);

    // The animation's speed: a number of instructions per second, or as fast as the windows
    // can redraw.
    m_speedRow = new QWidget(this);
    auto* lblSpeed = new QLabel("&Speed :", m_speedRow);
    m_spnSpeed = new QSpinBox(m_speedRow);
    m_spnSpeed->setObjectName("spnSpeed");
    m_spnSpeed->setRange(kMinAnimationSpeed, kMaxAnimationSpeed);
    m_spnSpeed->setSuffix(" instructions/s");
    m_spnSpeed->setAccelerated(true);
    lblSpeed->setBuddy(m_spnSpeed);
    m_spnSpeed->setAccessibleName("Animation speed, instructions per second");
    // The spin box's own text box is what the keyboard reaches: it says the same.
    if (auto* text = m_spnSpeed->findChild<QLineEdit*>())
        text->setAccessibleName(m_spnSpeed->accessibleName());
    m_chkFastest = new QCheckBox("&Fastest", m_speedRow);
    m_chkFastest->setObjectName("chkFastest");
    m_chkFastest->setAccessibleName("Fastest animation");
    auto* speed = new QHBoxLayout(m_speedRow);
    speed->setContentsMargins(0, 0, 0, 0);
    speed->addWidget(lblSpeed);
    speed->addWidget(m_spnSpeed);
    speed->addWidget(m_chkFastest);
    speed->addStretch(1);
    m_speedRow->hide();

    auto* checks = new QVBoxLayout;
    checks->addWidget(m_chkMonitorMem);
    checks->addWidget(m_chkMonitorReg);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(checks);
    bottom->addStretch(1);
    bottom->addWidget(m_btnStop, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblCompilerMessages);
    layout->addWidget(m_lstProgress, 1);
    layout->addWidget(m_speedRow);
    layout->addLayout(bottom);
    resize(420, 260);

    // The flags are written at once, also while a run yields; setting a box from the machine
    // state rewrites the same value.
    connect(m_chkMonitorMem, &QCheckBox::toggled, this, [this](bool on) { m.MonitorMemory = on; });
    connect(m_chkMonitorReg, &QCheckBox::toggled, this,
            [this](bool on) { m.MonitorRegisters = on; });
    connect(m_btnStop, &QPushButton::clicked, this, [this] { btnStop_Click(); });
    setAnimationSpeed(m.AnimationSpeed);
    connect(m_spnSpeed, &QSpinBox::valueChanged, this, [this] { ApplySpeed(); });
    connect(m_chkFastest, &QCheckBox::toggled, this, [this] { ApplySpeed(); });
}

void RunWindow::setAnimationSpeed(int speed) {
    const bool fastest = speed == kFastestAnimation;
    m_chkFastest->setChecked(fastest);
    if (!fastest) m_spnSpeed->setValue(speed);
    m_spnSpeed->setEnabled(!fastest);
    m.AnimationSpeed = fastest ? kFastestAnimation : m_spnSpeed->value();
}

void RunWindow::ApplySpeed() {
    const bool fastest = m_chkFastest->isChecked();
    m_spnSpeed->setEnabled(!fastest);
    m.AnimationSpeed = fastest ? kFastestAnimation : m_spnSpeed->value();
}

void RunWindow::setSimulation(std::function<void()> simulation) {
    m_simulation = std::move(simulation);
}

void RunWindow::setAfterSimulation(std::function<void()> after) {
    m_afterSimulation = std::move(after);
}

void RunWindow::RunModal(std::function<void()> work) {
    m_work = std::move(work);
    m_speedRow->setVisible(!m_work && m.Mode == SimulationMode::Animate);
    if (!m_positioned) {
        CentreOverParent();
        m_placedAt = geometry().topLeft();
        m_hiddenAt = m_placedAt;
        m_positioned = true;
    } else {
        // Shown again exactly where it was hidden. Every place is the inside's, set with
        // setGeometry: a frame position (move) of a window shown again is taken by some X window
        // managers as the inside's, and the window would hop by its title bar every other time.
        setGeometry(QRect(m_hiddenAt, size()));
    }
    if (m_speedRow->isVisibleTo(this) && !userPosition()) PlaceBesideEditor();
    m_activationPending = true;
    exec();
    m_activationPending = false;
    m_work = nullptr;
}

void RunWindow::PlaceAt(const QPoint& position) {
    setGeometry(QRect(position, size()));
    m_hiddenAt = position;
    m_positioned = true;
    m_userPlaced = true;
}

std::optional<QPoint> RunWindow::userPosition() const {
    const QPoint now = isVisible() ? geometry().topLeft() : m_hiddenAt;
    if (m_userPlaced || (m_positioned && now != m_placedAt)) return now;
    return std::nullopt;
}

void RunWindow::setEditorArea(std::function<QRect()> area) { m_editorArea = std::move(area); }

void RunWindow::PlaceBesideEditor() {
    if (!m_editorArea || parentWidget() == nullptr) return;
    const QRect editor = m_editorArea();
    const QRect own = geometry();
    if (!own.intersects(editor)) return;
    const QScreen* screen = parentWidget()->screen();
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    // The window's frame is not known before it is first shown: leave a title bar's worth.
    constexpr int kGap = 8;
    constexpr int kTitle = 32;
    // Right of the editor first, level with its bottom so that the registers above stay in view;
    // else left of it.
    const int top = std::clamp(editor.bottom() - own.height(), room.top() + kTitle,
                               std::max(room.top() + kTitle, room.bottom() - own.height()));
    QPoint place;
    if (editor.right() + kGap + own.width() <= room.right()) {
        place = QPoint(editor.right() + kGap, top);
    } else if (editor.left() - kGap - own.width() >= room.left()) {
        place = QPoint(editor.left() - kGap - own.width(), top);
    } else {
        return;
    }
    setGeometry(QRect(place, own.size()));
    // Still a place of the program's choosing, not the user's.
    m_placedAt = place;
    m_hiddenAt = place;
}

void RunWindow::CentreOverParent() {
    QWidget* main = parentWidget();
    if (main == nullptr) return;
    // The main window's frame is known (it is on the screen); this window's is not yet, so its
    // inside is centred.
    const QRect frame = main->frameGeometry();
    const QSize own = size();
    setGeometry(QRect(QPoint((frame.width() - own.width()) / 2 + frame.left(),
                             (frame.height() - own.height()) / 2 + frame.top()),
                      own));
}

void RunWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The simulation starts from the event loop once the window is on the screen, so that the
    // user sees its messages arrive.
    if (m_activationPending && !event->spontaneous()) {
        m_activationPending = false;
        // The keyboard starts on the one button, so that Space presses Stop, Pause or Close as
        // Enter and Esc do, rather than toggling a check box the user did not look at.
        m_btnStop->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [this] { PerformSimulation(); });
    }
}

void RunWindow::PerformSimulation() {
    if (!isVisible() || (!m_work && !m_simulation)) return;
    m_simulating = true;
    if (m_work)
        m_work();
    else
        m_simulation();
    if (m_afterSimulation) m_afterSimulation();
    m_simulating = false;
}

void RunWindow::btnStop_Click() {
    if (m_phase == RunPhase::Finished) {
        HideWindow();
    } else {
        m.StopRequested = true;
    }
}

void RunWindow::reject() { btnStop_Click(); }

void RunWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        if (m_phase == RunPhase::Running) m.StopRequested = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void RunWindow::closeEvent(QCloseEvent* event) {
    if (m_hiding) {
        QDialog::closeEvent(event);
        return;
    }
    // The window is only ever hidden, by the button's own logic: a close during a simulation
    // asks it to stop, and the simulation ends with "Close" at its next poll.
    event->ignore();
    btnStop_Click();
}

void RunWindow::ClearProgressList() { m_lstProgress->clear(); }

void RunWindow::AppendProgressLine(const QString& line) {
    m_lstProgress->addItem(line);
    m_lstProgress->scrollToBottom();
}

void RunWindow::setRunPhase(RunPhase phase) {
    m_phase = phase;
    const std::string_view caption = StopCaption(phase);
    m_btnStop->setText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    m_btnStop->setAccessibleName(m_btnStop->text());
}

void RunWindow::setMonitorChecks(bool memory, bool registers) {
    m_chkMonitorReg->setChecked(registers);
    m_chkMonitorMem->setChecked(memory);
}

void RunWindow::HideWindow() {
    // Hiding a modal dialog ends its exec().
    if (!isVisible()) return;
    m_hiding = true;
    m_hiddenAt = geometry().topLeft();
    hide();
    m_hiding = false;
}

} // namespace corvane
