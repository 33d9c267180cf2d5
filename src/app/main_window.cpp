#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/about_window.h"
#include "app/printing.h"
#include "app/splash_window.h"
#include "app/desktop_integration.h"
#include "model/printout.h"
#include "run/cpu_commands.h"
#include "run/qt/run_window.h"
#include "run/simulation.h"
#include "views/code_editor.h"
#include "views/editor_text.h"
#include "views/find_dialog.h"
#include "views/memory_dialogs.h"
#include "views/memory_grid.h"
#include "views/register_panel.h"

// Resources of the static app library are registered by hand (outside any namespace).
static void InitAppIcons() { Q_INIT_RESOURCE(icons); }

namespace corvane {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A continuous run yields by its own clock every few milliseconds, the assembler every 100
// lines; events wait for the interval either way.
constexpr std::chrono::milliseconds kEventProcessingInterval{4};
// When to check that the keyboard came back after a modal window: a window manager may take a
// moment to finish activating a window that was shown and hidden at once.
constexpr std::chrono::milliseconds kReactivationDelays[] = {std::chrono::milliseconds{100},
                                                            std::chrono::milliseconds{400}};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_machine(std::make_unique<MachineState>()),
      m_table(std::make_unique<InstructionSet>()), m(*m_machine),
      m_messageHandler(ModalMessageHandler(this)) {
    setObjectName("frmMain");
    InitAppIcons();
    setWindowIcon(QIcon(LogoPixmap(64)));
    createLayout();
    createActions();
    createToolbars();
    m_fileDialog = [this](const FileDialogRequest& request) { return RunFileDialog(request); };
    m_openDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_printSink = std::make_unique<DefaultPrinterSink>();
    m_closeRequestFilter = MakeCloseRequestFilter(
        [this](std::uint32_t windowId) { return WindowManagerCloseRequest(windowId); });
    if (m_closeRequestFilter) QCoreApplication::instance()->installNativeEventFilter(m_closeRequestFilter.get());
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

    // The "System RAM" band: the label, then the memory toolbar (added by createToolbars).
    m_toolbar2 = new QToolBar(central);
    m_toolbar2->setObjectName("Toolbar2");
    auto* dumpBand = new QHBoxLayout;
    dumpBand->addWidget(m_lblMemDump);
    dumpBand->addWidget(m_toolbar2);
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
    // Says why typing does nothing while a program is suspended.
    m_lockIndicator = new QLabel("Editor read-only", this);
    m_lockIndicator->setObjectName("staEditorLocked");
    m_lockIndicator->setVisible(false);
    statusBar()->addPermanentWidget(m_lockIndicator);
    statusBar()->addPermanentWidget(m_statusPanel2);
    statusBar()->setSizeGripEnabled(true);

    connect(m_txtCode, &QPlainTextEdit::textChanged, this, [this] {
        m.NeedsCompile = true;
        m.Modified = true;
    });
    connect(m_txtCode, &CodeEditor::focusGained, this, [this] { m_grdMem->hideEntry(); });
    connect(m_txtCode, &CodeEditor::editRefused, this, [this] {
        m_statusPanel1->setText("Program suspended : Halt (F9) unlocks the editor");
    });
    connect(m_frmRegs, &RegisterPanel::enterPressed, this, [this] { m_txtCode->setFocus(); });

    resize(800, 600);
}

void MainWindow::createActions() {
    auto add = [this](QMenu* menu, const char* name, const QString& caption, QKeySequence shortcut,
                      void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        if (handler != nullptr) connect(action, &QAction::triggered, this, handler);
        return action;
    };

    m_mnuFile = menuBar()->addMenu("&File");
    m_mnuFile->setObjectName("mnuFile");
    add(m_mnuFile, "mnuNew", "&New", {}, &MainWindow::NewProgram);
    add(m_mnuFile, "mnuOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::OpenProgram);
    connect(add(m_mnuFile, "mnuSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), nullptr),
            &QAction::triggered, this, [this] { SaveProgram(); });
    connect(add(m_mnuFile, "mnuSaveAs", "Save &as", {}, nullptr), &QAction::triggered, this,
            [this] { SaveProgramAs(); });
    m_mnuFile->addSeparator();
    add(m_mnuFile, "mnuPrintCode", "&Print program", QKeySequence(Qt::CTRL | Qt::Key_P),
        &MainWindow::PrintProgram);
    add(m_mnuFile, "mnuPrintOutput", "P&rint regs and mem", {}, &MainWindow::PrintMachineState);
    m_mnuFile->addSeparator();
    m_mnuExit = add(m_mnuFile, "mnuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr);
    connect(m_mnuExit, &QAction::triggered, this, &QWidget::close);

    // The editor performs Ctrl+X, Ctrl+C, Ctrl+V and Del itself while it has the focus (Qt gives
    // the focused editor the key before any shortcut), so a keystroke acts once; from the menu,
    // or with the focus elsewhere, the command acts on the editor.
    m_mnuEdit = menuBar()->addMenu("&Edit");
    m_mnuEdit->setObjectName("mnuEdit");
    add(m_mnuEdit, "mnuCut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), &MainWindow::mnuCut_Click);
    add(m_mnuEdit, "mnuCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &MainWindow::mnuCopy_Click);
    add(m_mnuEdit, "mnuPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &MainWindow::mnuPaste_Click);
    add(m_mnuEdit, "mnuDelete", "Delete", QKeySequence(Qt::Key_Delete), &MainWindow::mnuDelete_Click);
    m_mnuEdit->addSeparator();
    add(m_mnuEdit, "mnuSelAll", "Select &all", {}, &MainWindow::mnuSelAll_Click);
    m_mnuEdit->addSeparator();
    add(m_mnuEdit, "mnuFind", "Find", QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::mnuFind_Click);
    add(m_mnuEdit, "mnuReplace", "Replace", QKeySequence(Qt::CTRL | Qt::Key_R), &MainWindow::mnuReplace_Click);

    m_mnuCPU = menuBar()->addMenu("&CPU");
    m_mnuCPU->setObjectName("mnuCPU");
    m_mnuCompile = add(m_mnuCPU, "mnuCompile", "&Compile program", QKeySequence(Qt::Key_F4),
                       &MainWindow::mnuCompile_Click);
    m_mnuRun = add(m_mnuCPU, "mnuRun", "&Run program", QKeySequence(Qt::Key_F5), &MainWindow::mnuRun_Click);
    m_mnuStep = add(m_mnuCPU, "mnuStep", "Run &next line", QKeySequence(Qt::Key_F8), &MainWindow::mnuStep_Click);
    m_mnuInsBrk = add(m_mnuCPU, "mnuInsBrk", "Insert &break point", {}, &MainWindow::mnuInsBrk_Click);
    m_mnuHalt = add(m_mnuCPU, "mnuHalt", "Halt e&xecution", QKeySequence(Qt::Key_F9), &MainWindow::mnuHalt_Click);
    m_mnuCPU->addSeparator();
    m_mnuMemCols = add(m_mnuCPU, "mnuMemCols", "&Memory columns ...", {}, &MainWindow::mnuMemCols_Click);
    m_mnuMemFill = add(m_mnuCPU, "mnuMemFill", "&Fill memory block", {}, &MainWindow::mnuMemFill_Click);
    m_mnuMemCopy = add(m_mnuCPU, "mnuMemCopy", "C&opy memory block", {}, &MainWindow::mnuMemCopy_Click);
    m_mnuCPU->addSeparator();
    m_mnuRefresh = add(m_mnuCPU, "mnuRefresh", "Re&fresh", {}, &MainWindow::mnuRefresh_Click);
    m_mnuReset = add(m_mnuCPU, "mnuReset", "Re&set CPU", {}, &MainWindow::mnuReset_Click);

    m_mnuHelp = menuBar()->addMenu("&Help");
    m_mnuHelp->setObjectName("mnuHelp");
    add(m_mnuHelp, "mnuReadme", "View &readme", QKeySequence(Qt::Key_F1), &MainWindow::mnuReadme_Click);
    add(m_mnuHelp, "mnuHelpAbout", "&About", {}, &MainWindow::mnuHelpAbout_Click);
}

void MainWindow::createToolbars() {
    struct Button {
        const char* tag;
        const char* tooltip;
        const char* icon;      // our picture in :/icons
        const char* themeIcon; // the desktop theme's picture, preferred where it exists
        bool groupEnd;
    };
    static constexpr Button kToolBar[] = {
        {"new", "New", "new", "document-new", false},
        {"open", "Open", "open", "document-open", false},
        {"save", "Save", "save", "document-save", true},
        {"cut", "Cut", "cut", "edit-cut", false},
        {"copy", "Copy", "copy", "edit-copy", false},
        {"paste", "Paste", "paste", "edit-paste", true},
        {"compile", "Compile (F4)", "compile", nullptr, false},
        {"run", "Run (F5)", "run", nullptr, false},
        {"step", "Run next line (F8)", "step", nullptr, false},
        {"halt", "Halt execution (F9)", "halt", nullptr, false},
        {"brkpt", "Inserts a breakpoint (;BREAK). Make sure the cursor is at the end or beginning of a line.",
         "brkpt", nullptr, true},
        {"exit", "Exit (Ctrl+Q)", "exit", nullptr, false},
    };
    static constexpr Button kToolbar2[] = {
        {"cols", "Memory columns", "cols", nullptr, false},
        {"fill", "Fill memory", "fill", nullptr, false},
        {"copy", "Copy memory block", "copymem", nullptr, false},
        {"reset", "Reset CPU", "reset", nullptr, false},
    };
    auto fill = [this](QToolBar* bar, const auto& buttons, void (MainWindow::*handler)(const QString&)) {
        bar->setIconSize(QSize(20, 20));
        bar->setFloatable(false);
        bar->setMovable(false);
        for (const Button& button : buttons) {
            // The desktop's icon theme where it has the picture; ours otherwise.
            const QString own = QString(":/icons/") + button.icon + ".svg";
            const QIcon icon = button.themeIcon ? QIcon::fromTheme(button.themeIcon, QIcon(own)) : QIcon(own);
            QAction* action = bar->addAction(icon, QString(button.tooltip));
            action->setToolTip(button.tooltip);
            action->setData(QString(button.tag));
            action->setObjectName(QString("%1_%2").arg(bar->objectName(), button.tag));
            const QString tag = button.tag;
            connect(action, &QAction::triggered, this, [this, handler, tag] { (this->*handler)(tag); });
            if (button.groupEnd) bar->addSeparator();
        }
    };
    m_toolBar = addToolBar("ToolBar");
    m_toolBar->setObjectName("ToolBar");
    fill(m_toolBar, kToolBar, &MainWindow::ToolBar_Click);
    fill(m_toolbar2, kToolbar2, &MainWindow::Toolbar2_Click);
}

QAction* MainWindow::toolButton(QToolBar* bar, const QString& tag) const {
    for (QAction* action : bar->actions())
        if (action->data().toString() == tag) return action;
    return nullptr;
}

void MainWindow::ToolBar_Click(const QString& tag) {
    if (tag == "exit") {
        close();
        return;
    }
    if (tag == "new") NewProgram();
    else if (tag == "open") OpenProgram();
    else if (tag == "save") SaveProgram();
    else if (tag == "cut") mnuCut_Click();
    else if (tag == "copy") mnuCopy_Click();
    else if (tag == "paste") mnuPaste_Click();
    else if (tag == "compile") mnuCompile_Click();
    else if (tag == "run") mnuRun_Click();
    else if (tag == "step") mnuStep_Click();
    else if (tag == "halt") mnuHalt_Click();
    else if (tag == "brkpt") mnuInsBrk_Click();
    m_txtCode->setFocus();
}

void MainWindow::Toolbar2_Click(const QString& tag) {
    if (tag == "cols") mnuMemCols_Click();
    else if (tag == "fill") mnuMemFill_Click();
    else if (tag == "copy") mnuMemCopy_Click();
    else if (tag == "reset") mnuReset_Click();
}

bool MainWindow::StartUp(const QString& instructionSetPath, const QString& commandLineFile) {
    InitMachineState(m);
    m.StartingUp = true;

    // The splash greets a start without a file; it stays on top without taking the focus.
    if (commandLineFile.isEmpty()) {
        m_frmSplash = new SplashWindow(m, this);
        connect(m_frmSplash, &SplashWindow::closed, this, [this] { m_txtCode->setFocus(); });
        m_frmSplash->showCentered();
    }
    QCoreApplication::processEvents();

    const InstructionSetLoad load =
        LoadInstructionSet(instructionSetPath.toStdString(), *m_table, *this);
    if (!load.ok) {
        if (m_frmSplash != nullptr) m_frmSplash->hide();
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
    if (m_frmSplash != nullptr && m_frmSplash->isVisible()) {
        m_frmSplash->activateWindow();
        m_frmSplash->setFocus();
    }
    m.StartingUp = false;

    if (!commandLineFile.isEmpty()) {
        QString path = commandLineFile;
        // A path holding blanks arrives in double quotes.
        if (path.startsWith('"')) {
            path.remove(0, 1);
            if (path.endsWith('"')) path.chop(1);
        }
        // A name that does not exist yet starts a new program under that name, saved there on
        // the first Save; an existing file that cannot be read is reported, and then its name
        // is not taken, so that saving cannot overwrite what could not be shown.
        if (!QFileInfo::exists(path)) {
            m.ProgramFileName = path.toStdString();
        } else {
            OpenProgramFile(path);
        }
    }
    m.Modified = false;
    UpdateCaption();
    return true;
}

bool MainWindow::OpenProgramFile(const QString& path) {
    QString error;
    const std::optional<ProgramText> program = ReadProgramFile(path, error);
    if (!program) {
        ShowMessageBox({QMessageBox::Warning, "Open 8085 code file",
                        "The program file " + path + " cannot be read : " + error, QMessageBox::Ok});
        return false;
    }
    LoadProgramText(path, *program);
    return true;
}

void MainWindow::LoadProgramText(const QString& path, const ProgramText& program) {
    m.ProgramFileName = path.toStdString();
    m_fileIsLatin1 = program.latin1;
    m_txtCode->setPlainText(program.text);
    m_txtCode->moveCursor(QTextCursor::Start);
    m.Modified = false;
    UpdateCaption();
}

namespace {

// The Open dialog takes a name typed without ".85" as the file of that exact name when it
// exists, and adds ".85" only when it does not (a default suffix would always add it).
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (acceptMode() == AcceptOpen && files.size() == 1) {
            const QString resolved = ResolveOpenName(files.constFirst());
            if (resolved != files.constFirst()) selectFile(resolved);
        }
        QFileDialog::accept();
    }
};

} // namespace

QString MainWindow::RunFileDialog(const FileDialogRequest& request) {
    const QString filter = "8085 assembly programs (*.85);;All files (*)";
    ProgramFileDialog dialog(this, request.title, QString(), filter);
    if (request.mode == FileDialogRequest::Mode::Save) dialog.setDefaultSuffix("85");
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    if (request.mode == FileDialogRequest::Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile); // asks before overwriting; the folder must exist
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

bool MainWindow::ConfirmDiscard() {
    if (!m.Modified) return true;
    const QMessageBox::StandardButton answer =
        ShowMessageBox({QMessageBox::Question, "Save changes ?", "Save changes to the current program ?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel});
    if (answer == QMessageBox::No) return true;
    // Yes discards the text only once it has been saved: a cancelled name dialog or a failed
    // write keeps it.
    if (answer == QMessageBox::Yes) return SaveProgram();
    return false;
}

void MainWindow::NewProgram() {
    if (!ConfirmDiscard()) return;
    m.ProgramFileName.clear();
    m_fileIsLatin1 = false;
    ResetCPU(m, *this, true);
    m_txtCode->clear();
    m.Modified = false;
    UpdateCaption();
    RebuildMemoryGrid();
    ShowRegisters(false);
}

void MainWindow::OpenProgram() {
    if (!ConfirmDiscard()) return;
    const QString path = m_fileDialog({FileDialogRequest::Mode::Open, "Open 8085 code file", "*.85"});
    if (path.isEmpty()) return;
    QString error;
    const std::optional<ProgramText> program = ReadProgramFile(path, error);
    if (!program) {
        ShowMessageBox({QMessageBox::Warning, "Open 8085 code file",
                        "The program file " + path + " cannot be read : " + error, QMessageBox::Ok});
        return;
    }
    ResetCPU(m, *this, true);
    LoadProgramText(path, *program);
}

QString MainWindow::AskSaveName() {
    return m_fileDialog({FileDialogRequest::Mode::Save, "Save 8085 code as",
                         QString::fromStdString(m.ProgramFileName)});
}

bool MainWindow::WriteProgramTo(const QString& path) {
    QString error;
    if (!WriteProgramFile(path, EncodeProgramText(m_txtCode->toPlainText(), m_fileIsLatin1), error)) {
        ShowMessageBox({QMessageBox::Critical, "Save 8085 code as",
                        "The program could not be saved to " + path + " : " + error +
                            "\nThe text is still in the editor; the file on disk was not changed.",
                        QMessageBox::Ok});
        return false;
    }
    m.ProgramFileName = path.toStdString();
    UpdateCaption();
    m.Modified = false;
    return true;
}

bool MainWindow::SaveProgram() {
    const QString path =
        m.ProgramFileName.empty() ? AskSaveName() : QString::fromStdString(m.ProgramFileName);
    if (path.isEmpty()) return false;
    return WriteProgramTo(path);
}

bool MainWindow::SaveProgramAs() {
    const QString path = AskSaveName();
    if (path.isEmpty()) return false;
    return WriteProgramTo(path);
}

void MainWindow::RequestShutdown(bool askToSave) {
    if (m_frmRun != nullptr && m_frmRun->isSimulating()) {
        // Deep inside the run's yield: stop the run and finish once it has unwound.
        m.StopRequested = true;
        if (m_pendingShutdown != PendingShutdown::Quit)
            m_pendingShutdown = askToSave ? PendingShutdown::Close : PendingShutdown::Quit;
        return;
    }
    if (askToSave)
        close();
    else
        m_quit();
}

bool MainWindow::WindowManagerCloseRequest(std::uint32_t windowId) {
    // Only the main window's close box, and only while the simulation window blocks it; every
    // other close reaches closeEvent as usual.
    if (windowId != internalWinId() || m_frmRun == nullptr ||
        QApplication::activeModalWidget() != m_frmRun)
        return false;
    if (m_frmRun->isSimulating()) {
        RequestShutdown(true);
    } else {
        m_frmRun->hideWindow();
        QTimer::singleShot(0, this, [this] { close(); });
    }
    return true;
}

void MainWindow::FinishPendingShutdown() {
    if (m_pendingShutdown == PendingShutdown::None) return;
    const PendingShutdown pending = m_pendingShutdown;
    m_pendingShutdown = PendingShutdown::None;
    m_frmRun->hideWindow();
    QTimer::singleShot(0, this, [this, pending] {
        if (pending == PendingShutdown::Close)
            close();
        else
            m_quit();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_frmRun != nullptr && m_frmRun->isSimulating()) {
        event->ignore();
        RequestShutdown(true);
        return;
    }
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    event->accept();
}

// --- Edit and Help menus -------------------------------------------------------------------

void MainWindow::mnuCut_Click() { m_txtCode->cut(); }

void MainWindow::mnuCopy_Click() { m_txtCode->copy(); }

void MainWindow::mnuPaste_Click() { m_txtCode->paste(); }

void MainWindow::mnuDelete_Click() {
    if (!m_txtCode->isReadOnly()) m_txtCode->textCursor().removeSelectedText();
}

void MainWindow::mnuSelAll_Click() { m_txtCode->selectAll(); }

FindDialog* MainWindow::dlgFind() {
    if (m_dlgFind == nullptr) {
        m_dlgFind = new FindDialog(*m_txtCode, this);
        m_dlgFind->setWindowIcon(windowIcon());
        m_dlgFind->showMessage = [this](const QString& text, const QString& title) {
            ShowMessageBox({QMessageBox::Information, title, text, QMessageBox::Ok});
        };
    }
    return m_dlgFind;
}

void MainWindow::mnuFind_Click() { dlgFind()->showFind(); }

void MainWindow::mnuReplace_Click() { dlgFind()->showReplace(); }

void MainWindow::mnuReadme_Click() {
    // Every failure (no such file, nothing to open it with) is ignored.
    const QString readme = QCoreApplication::applicationDirPath() + "/readme.rtf";
    if (QFileInfo::exists(readme)) m_openDocument(QUrl::fromLocalFile(readme));
}

AboutWindow* MainWindow::frmAbout() {
    if (m_frmAbout == nullptr) {
        m_frmAbout = new AboutWindow(this);
        m_frmAbout->setWindowIcon(windowIcon());
    }
    return m_frmAbout;
}

void MainWindow::mnuHelpAbout_Click() { frmAbout()->exec(); }

void MainWindow::setPrintSink(std::unique_ptr<PrintSink> sink) { m_printSink = std::move(sink); }

void MainWindow::PrintProgram() {
    m_printSink->Print(ProgramPrintout(m.ProgramFileName, m_txtCode->crlfText()));
}

void MainWindow::PrintMachineState() { m_printSink->Print(MachineStatePrintout(m)); }

// --- Memory dialogs ------------------------------------------------------------------------

MemoryColumnsDialog* MainWindow::dlgMemCols() {
    if (m_dlgMemCols == nullptr) {
        m_dlgMemCols = new MemoryColumnsDialog(m, *m_grdMem, this);
        m_dlgMemCols->setWindowIcon(windowIcon());
    }
    return m_dlgMemCols;
}

FillMemoryDialog* MainWindow::dlgFillMem() {
    if (m_dlgFillMem == nullptr) {
        m_dlgFillMem = new FillMemoryDialog(m, *m_grdMem, this);
        m_dlgFillMem->setWindowIcon(windowIcon());
    }
    return m_dlgFillMem;
}

CopyMemoryDialog* MainWindow::dlgCopyMem() {
    if (m_dlgCopyMem == nullptr) {
        m_dlgCopyMem = new CopyMemoryDialog(m, *m_grdMem, this);
        m_dlgCopyMem->setWindowIcon(windowIcon());
    }
    return m_dlgCopyMem;
}

void MainWindow::mnuMemCols_Click() { dlgMemCols()->exec(); }

void MainWindow::mnuMemFill_Click() { dlgFillMem()->exec(); }

void MainWindow::mnuMemCopy_Click() { dlgCopyMem()->exec(); }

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
        m_frmRun->setSimulation([this] {
            Simulate(m, *m_table, *this);
            FinishPendingShutdown();
        });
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

void MainWindow::MemoryWritten(const DirtyRange& written) { m_grdMem->MemoryWritten(written); }

void MainWindow::Yield() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastEventProcessing < kEventProcessingInterval) return;
    QCoreApplication::processEvents();
    m_lastEventProcessing = std::chrono::steady_clock::now();
}

std::string MainWindow::EditorText() { return m_txtCode->crlfText(); }

void MainWindow::AppendEditorLineBreak() { m_txtCode->appendLineBreak(); }

void MainWindow::SelectEditorRange(int start, int length) {
    m_txtCode->selectCrlfRange(start, length);
}

void MainWindow::ClearEditorSelection() { m_txtCode->clearSelectionKeepCaret(); }

void MainWindow::SetEditorReadOnly(bool readOnly) {
    m_txtCode->setLocked(readOnly);
    m_lockIndicator->setVisible(readOnly);
}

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
    // The first yield of the simulation processes events, so its first messages show at once.
    m_lastEventProcessing = {};
    frmRun()->runModal();
    ReturnToEditor();
}

void MainWindow::ReturnToEditor() {
    // Back in the editor, where a compile error or the next line is shown. A run that stops at
    // once hides the simulation window before the window manager has activated it, and the
    // keyboard would then belong to no window: take the activation back explicitly, and once
    // more after the window manager has settled.
    activateWindow();
    m_txtCode->setFocus();
    for (const auto delay : kReactivationDelays)
        QTimer::singleShot(delay, this, [this] {
            if (!isVisible() || QApplication::activeModalWidget() != nullptr) return;
            ReclaimKeyboard(*this);
            if (QApplication::focusWidget() == nullptr) m_txtCode->setFocus();
        });
}

void MainWindow::Beep() { QApplication::beep(); }

void MainWindow::ShowMessage(std::string_view text, std::string_view title) {
    ShowMessageBox({QMessageBox::Information, Latin1(title), Latin1(text), QMessageBox::Ok});
}

void MainWindow::InsertAfterEditorSelection(const std::string& crlfText) {
    m_txtCode->insertAfterSelection(FromCrlfText(crlfText));
    m_txtCode->setFocus();
}

} // namespace corvane
