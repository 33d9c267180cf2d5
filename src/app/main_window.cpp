#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/program_file.h"
#include "run/cpu_commands.h"
#include "run/qt/run_window.h"
#include "run/simulation.h"
#include "views/code_editor.h"
#include "views/memory_grid.h"
#include "views/register_panel.h"

namespace corvane {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A continuous run calls Yield every 100 instructions; reading the clock on each of those calls
// would already cost a few percent of the run.
constexpr int kYieldCallsPerClockRead = 16;
constexpr std::chrono::milliseconds kEventProcessingInterval{4};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_machine(std::make_unique<MachineState>()),
      m_table(std::make_unique<InstructionSet>()), m(*m_machine),
      m_messageHandler(ModalMessageHandler(this)) {
    setObjectName("frmMain");
    createLayout();
    createActions();
}

MainWindow::~MainWindow() = default;

void MainWindow::createLayout() {
    auto* central = new QWidget(this);
    m_txtCode = new CodeEditor(central);
    m_txtCode->setObjectName("txtCode");
    m_frmRegs = new RegisterPanel(m, central);
    m_frmRegs->setObjectName("frmRegs");
    m_lblMemDump = new QLabel("System RAM", central);
    m_lblMemDump->setObjectName("lblMemDump");
    m_grdMem = new MemoryGrid(m, *this, central);
    m_grdMem->setObjectName("grdMem");

    // The editor keeps the width it starts with; the memory dump takes all the width the window
    // gains, and both run down to the status bar.
    m_txtCode->setFixedWidth(m_txtCode->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 52 +
                             m_txtCode->lineNumberAreaWidth() + 24);
    m_txtCode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_grdMem->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* dumpBand = new QHBoxLayout;
    dumpBand->addWidget(m_lblMemDump);
    dumpBand->addStretch(1);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_frmRegs, 0, Qt::AlignLeft);
    right->addLayout(dumpBand);
    right->addWidget(m_grdMem, 1);

    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(2, 2, 2, 0);
    columns->setSpacing(4);
    columns->addWidget(m_txtCode, 0);
    columns->addLayout(right, 1);
    setCentralWidget(central);

    m_statusPanel1 = new QLabel(this);
    m_statusPanel1->setObjectName("staMessagePanel1");
    m_statusPanel2 = new QLabel("Program not running", this);
    m_statusPanel2->setObjectName("staMessagePanel2");
    m_statusPanel2->setMinimumWidth(m_statusPanel2->fontMetrics().horizontalAdvance(
                                        "T states : 0000000000000") +
                                    8);
    statusBar()->setObjectName("staMessage");
    statusBar()->addWidget(m_statusPanel1, 1);
    statusBar()->addPermanentWidget(m_statusPanel2);
    statusBar()->setSizeGripEnabled(true);

    connect(m_txtCode, &QPlainTextEdit::textChanged, this, [this] {
        m.NeedsCompile = true;
        m.Modified = true;
    });
    connect(m_txtCode, &CodeEditor::focusGained, this, [this] { m_grdMem->hideEntry(); });
    connect(m_frmRegs, &RegisterPanel::enterPressed, this, [this] { m_txtCode->setFocus(); });

    resize(800, 600);
}

void MainWindow::createActions() {
    m_mnuFile = menuBar()->addMenu("&File");
    m_mnuFile->setObjectName("mnuFile");
    m_mnuExit = m_mnuFile->addAction("E&xit", this, &QWidget::close);
    m_mnuExit->setObjectName("mnuExit");
    m_mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    m_mnuCPU = menuBar()->addMenu("&CPU");
    m_mnuCPU->setObjectName("mnuCPU");
    auto add = [this](const char* name, const QString& caption, QKeySequence shortcut,
                      void (MainWindow::*handler)()) {
        QAction* action = m_mnuCPU->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_mnuCompile = add("mnuCompile", "&Compile program", QKeySequence(Qt::Key_F4),
                       &MainWindow::mnuCompile_Click);
    m_mnuRun = add("mnuRun", "&Run program", QKeySequence(Qt::Key_F5), &MainWindow::mnuRun_Click);
    m_mnuStep = add("mnuStep", "Run &next line", QKeySequence(Qt::Key_F8),
                    &MainWindow::mnuStep_Click);
    m_mnuInsBrk = add("mnuInsBrk", "Insert &break point", {}, &MainWindow::mnuInsBrk_Click);
    m_mnuHalt = add("mnuHalt", "Halt e&xecution", QKeySequence(Qt::Key_F9),
                    &MainWindow::mnuHalt_Click);
    m_mnuCPU->addSeparator();
    m_mnuMemCols = add("mnuMemCols", "&Memory columns ...", {}, nullptr);
    m_mnuMemFill = add("mnuMemFill", "&Fill memory block", {}, nullptr);
    m_mnuMemCopy = add("mnuMemCopy", "C&opy memory block", {}, nullptr);
    for (QAction* memoryItem : {m_mnuMemCols, m_mnuMemFill, m_mnuMemCopy})
        memoryItem->setEnabled(false);
    m_mnuCPU->addSeparator();
    m_mnuRefresh = add("mnuRefresh", "Re&fresh", {}, &MainWindow::mnuRefresh_Click);
    m_mnuReset = add("mnuReset", "Re&set CPU", {}, &MainWindow::mnuReset_Click);
}

bool MainWindow::StartUp(const QString& instructionSetPath, const QString& commandLineFile) {
    InitMachineState(m);
    m.StartingUp = true;

    const InstructionSetLoad load =
        LoadInstructionSet(instructionSetPath.toStdString(), *m_table, *this);
    if (!load.ok) {
        ShowMessageBox({QMessageBox::Critical, "Fatal error !", Latin1(load.fatalMessage),
                        QMessageBox::Ok});
        return false;
    }
    UpdateCaption();

    m.MemColCount = 3;
    m.MemRowCount = 64;
    m.MemColAddress = {0x1000, 0x2000, 0x3000};
    m.MemGridDirty = true;
    RebuildMemoryGrid();

    ResetCPU(m, *this, false);

    show();
    QCoreApplication::processEvents();
    m.StartingUp = false;

    if (!commandLineFile.isEmpty()) {
        QString path = commandLineFile;
        // A path holding blanks arrives in double quotes.
        if (path.startsWith('"')) {
            path.remove(0, 1);
            if (path.endsWith('"')) path.chop(1);
        }
        OpenProgramFile(path);
    }
    m.Modified = false;
    UpdateCaption();
    return true;
}

bool MainWindow::OpenProgramFile(const QString& path) {
    QString error;
    const std::optional<std::string> text = ReadProgramFile(path, error);
    if (!text) {
        ShowMessageBox({QMessageBox::Warning, QString(),
                        "The program file " + path + " cannot be read : " + error,
                        QMessageBox::Ok});
        return false;
    }
    m.ProgramFileName = path.toStdString();
    m_txtCode->setCrlfText(*text);
    m_txtCode->document()->clearUndoRedoStacks();
    m_txtCode->moveCursor(QTextCursor::Start);
    m.Modified = false;
    UpdateCaption();
    return true;
}

void MainWindow::UpdateCaption() {
    const QString name =
        m.ProgramFileName.empty() ? QString("untitled") : QString::fromStdString(m.ProgramFileName);
    setWindowTitle("Corvane - [" + name + "]");
}

QMessageBox::StandardButton MainWindow::ShowMessageBox(const MessageRequest& request) {
    MessageRequest shown = request;
    if (shown.title.isEmpty()) shown.title = "Corvane";
    return m_messageHandler ? m_messageHandler(shown) : QMessageBox::Ok;
}

RunWindow* MainWindow::frmRun() {
    if (m_frmRun == nullptr) {
        m_frmRun = new RunWindow(m, this);
        m_frmRun->setWindowIcon(windowIcon());
        m_frmRun->setSimulation([this] { Simulate(m, *m_table, *this); });
    }
    return m_frmRun;
}

QString MainWindow::statusPanelText(int panel) const {
    return panel == 2 ? m_statusPanel2->text() : m_statusPanel1->text();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) m_grdMem->setFormHasFocus(isActiveWindow());
}

// --- CPU menu ------------------------------------------------------------------------------

template <typename Command> void MainWindow::runCommand(Command command) {
    if (m_commandRunning) return;
    m_commandRunning = true;
    command();
    m_commandRunning = false;
}

void MainWindow::mnuCompile_Click() {
    runCommand([this] { CompileProgram(m, *this); });
}

void MainWindow::mnuRun_Click() {
    runCommand([this] { RunProgram(m, *this); });
}

void MainWindow::mnuStep_Click() {
    runCommand([this] { StepProgram(m, *m_table, *this); });
}

void MainWindow::mnuInsBrk_Click() {
    runCommand([this] { InsertBreakpoint(*this); });
}

void MainWindow::mnuHalt_Click() {
    runCommand([this] { HaltCommand(m, *this); });
}

void MainWindow::mnuRefresh_Click() {
    runCommand([this] { RefreshCommand(m, *this); });
}

void MainWindow::mnuReset_Click() {
    runCommand([this] { ResetCommand(m, *this); });
}

// --- RunHost -------------------------------------------------------------------------------

void MainWindow::ShowRegisters(bool duringRun) {
    m_frmRegs->ShowRegisters(!duringRun);
    if (!duringRun) m_statusPanel2->setText(QString::fromStdString(TStateText(m)));
}

void MainWindow::RebuildMemoryGrid() { m_grdMem->RebuildMemoryGrid(); }

void MainWindow::UpdateDumpCell(int row, int column, std::uint8_t value) {
    m_grdMem->UpdateDumpCell(row, column, value);
}

void MainWindow::Yield() {
    if (--m_yieldCountdown > 0) return;
    m_yieldCountdown = kYieldCallsPerClockRead;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastEventProcessing < kEventProcessingInterval) return;
    QCoreApplication::processEvents();
    m_lastEventProcessing = std::chrono::steady_clock::now();
}

std::string MainWindow::EditorText() { return m_txtCode->crlfText(); }

void MainWindow::SetEditorText(const std::string& crlfText) { m_txtCode->setCrlfText(crlfText); }

void MainWindow::SelectEditorRange(int start, int length) {
    m_txtCode->selectCrlfRange(start, length);
}

void MainWindow::ClearEditorSelection() { m_txtCode->clearSelectionKeepCaret(); }

void MainWindow::SetEditorReadOnly(bool readOnly) { m_txtCode->setReadOnly(readOnly); }

void MainWindow::AppendProgress(std::string_view line) { frmRun()->appendProgress(Latin1(line)); }

void MainWindow::SetStatusText(std::string_view text) { m_statusPanel1->setText(Latin1(text)); }

void MainWindow::SetTStateText(std::string_view text) { m_statusPanel2->setText(Latin1(text)); }

void MainWindow::ClearProgress() { frmRun()->clearProgress(); }

void MainWindow::SetStopCaption(std::string_view caption) {
    frmRun()->setStopCaption(Latin1(caption));
}

void MainWindow::SetMonitorChecks(bool memory, bool registers) {
    frmRun()->setMonitorChecks(memory, registers);
}

void MainWindow::HideSimulationWindow() {
    if (m_frmRun != nullptr) m_frmRun->hideWindow();
}

void MainWindow::ShowSimulationWindow() {
    // The first yield of the simulation looks at the clock, so its first messages show at once.
    m_yieldCountdown = 1;
    m_lastEventProcessing = {};
    frmRun()->runModal();
    // Back in the editor, where a compile error or the next line is shown.
    m_txtCode->setFocus();
}

void MainWindow::Beep() { QApplication::beep(); }

void MainWindow::ShowMessage(std::string_view text, std::string_view title) {
    ShowMessageBox({QMessageBox::Information, Latin1(title), Latin1(text), QMessageBox::Ok});
}

std::string MainWindow::SelectedEditorText() { return m_txtCode->selectedCrlfText(); }

void MainWindow::ReplaceEditorSelection(const std::string& crlfText) {
    m_txtCode->replaceSelectionCrlf(crlfText);
    m_txtCode->setFocus();
}

} // namespace corvane
