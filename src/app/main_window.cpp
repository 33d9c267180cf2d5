#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/about_window.h"
#include "app/branding.h"
#include "app/desktop_integration.h"
#include "app/desktop_run_host.h"
#include "app/printing.h"
#include "app/readme_window.h"
#include "app/splash_window.h"
#include "app/window_settings.h"
#include "assembler/assemble_program.h"
#include "assembler/program_export.h"
#include "model/code_margin.h"
#include "model/hex_text.h"
#include "model/printout.h"
#include "run/cpu_commands.h"
#include "run/debug_commands.h"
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

// When to check that the keyboard came back after a modal window: a window manager may take a
// moment to finish activating a window that was shown and hidden at once.
constexpr std::chrono::milliseconds kReactivationDelays[] = {std::chrono::milliseconds{100},
                                                             std::chrono::milliseconds{400}};

// A toolbar button's picture: the desktop theme's where it has one, ours otherwise.
QIcon ToolIcon(const char* own, const char* theme = nullptr) {
    const QIcon ours(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(own)));
    return theme != nullptr ? QIcon::fromTheme(QLatin1String(theme), ours) : ours;
}

// Room left around the main window for the window manager's frame and title bar.
const QSize kFrameAllowance(16, 48);

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_machine(std::make_unique<MachineState>()),
      m_table(std::make_unique<InstructionSet>()), m(*m_machine),
      m_host(std::make_unique<DesktopRunHost>(*m_machine)),
      m_messageHandler(ModalMessageHandler(this)) {
    setObjectName("frmMain");
    InitAppIcons();
    setWindowIcon(QIcon(LogoPixmap(64)));
    CreateLayout();

    m_document = new ProgramDocument(m, *m_txtCode, this);
    m_document->setMessageHandler(
        [this](const MessageRequest& request) { return ShowMessageBox(request); });
    m_document->setFileDialogHandler(
        [this](const FileDialogRequest& request) { return RunProgramFileDialog(this, request); });
    m_document->setMachineReset([this] { ResetCPU(m, *m_host, true); });
    connect(m_document, &ProgramDocument::nameChanged, this, &MainWindow::UpdateCaption);
    connect(m_document, &ProgramDocument::fileUsed, this, &MainWindow::AddRecentFile);

    CreateActions();
    CreateMenus();
    CreateToolbars();
    m_printSink = std::make_unique<DefaultPrinterSink>();
    m_closeRequestFilter = MakeCloseRequestFilter(
        [this](std::uint32_t windowId) { return WindowManagerCloseRequest(windowId); });
    if (m_closeRequestFilter)
        QCoreApplication::instance()->installNativeEventFilter(m_closeRequestFilter.get());
}

MainWindow::~MainWindow() = default;

void MainWindow::setFileDialogHandler(FileDialogHandler handler) {
    m_document->setFileDialogHandler(std::move(handler));
}

void MainWindow::CreateLayout() {
    auto* central = new QWidget(this);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName("splLayout");
    m_splitter->setChildrenCollapsible(false);
    m_txtCode = new CodeEditor(m_splitter);
    m_txtCode->setObjectName("txtCode");
    m_txtCode->setAccessibleName("Program editor");
    auto* rightColumn = new QWidget(m_splitter);
    rightColumn->setObjectName("fraRightColumn");
    m_frmRegs = new RegisterPanel(m, rightColumn);
    m_frmRegs->setObjectName("frmRegs");
    m_lblMemDump = new QLabel("System RAM", rightColumn);
    m_lblMemDump->setObjectName("lblMemDump");
    m_grdMem = new MemoryGrid(m, *m_host, rightColumn);
    m_grdMem->setObjectName("grdMem");

    // The editor starts wide enough for a program line; the splitter then moves its edge. The
    // memory dump takes all the width its column gains, from the window or from the splitter.
    const int digit = m_txtCode->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_editorWidth = digit * 52 + m_txtCode->lineNumberAreaWidth() + 24;
    m_txtCode->setMinimumWidth(digit * 12 + m_txtCode->lineNumberAreaWidth());
    m_txtCode->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_grdMem->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The "System RAM" band: the label, then the memory toolbar (filled by CreateToolbars).
    m_toolbar2 = new QToolBar(rightColumn);
    m_toolbar2->setObjectName("Toolbar2");
    auto* dumpBand = new QHBoxLayout;
    dumpBand->addWidget(m_lblMemDump);
    dumpBand->addWidget(m_toolbar2);
    dumpBand->addStretch(1);

    auto* right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_frmRegs, 0, Qt::AlignLeft);
    right->addLayout(dumpBand);
    right->addWidget(m_grdMem, 1);

    // A wider or narrower window changes the right column only: the editor keeps its width.
    m_splitter->addWidget(m_txtCode);
    m_splitter->addWidget(rightColumn);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(2, 2, 2, 0);
    columns->addWidget(m_splitter);
    setCentralWidget(central);

    m_statusPanel1 = new QLabel(this);
    m_statusPanel1->setObjectName("staMessagePanel1");
    // The panels' names are their live texts; the descriptions say what each panel is.
    m_statusPanel1->setAccessibleDescription("Status");
    m_statusPanel2 = new QLabel("Program not running", this);
    m_statusPanel2->setObjectName("staMessagePanel2");
    m_statusPanel2->setAccessibleDescription("T states");
    m_statusPanel2->setMinimumWidth(
        m_statusPanel2->fontMetrics().horizontalAdvance("T states : 0000000000000") + 8);
    statusBar()->setObjectName("staMessage");
    statusBar()->addWidget(m_statusPanel1, 1);
    // Says why typing does nothing while a program is suspended.
    m_lockIndicator = new QLabel("Editor read-only", this);
    m_lockIndicator->setObjectName("staEditorLocked");
    m_lockIndicator->setAccessibleDescription("Editor lock");
    m_lockIndicator->setVisible(false);
    statusBar()->addPermanentWidget(m_lockIndicator);
    statusBar()->addPermanentWidget(m_statusPanel2);
    statusBar()->setSizeGripEnabled(false);

    m_host->setViews({m_txtCode, m_frmRegs, m_grdMem, m_statusPanel1, m_statusPanel2,
                      m_lockIndicator, [this] { return frmRun(); }, [this] { ReturnToEditor(); },
                      [this](const MessageRequest& request) { return ShowMessageBox(request); },
                      [this] { m_txtCode->SetMarginLines(ComputeMarginLines(m, *m_table)); }});

    connect(m_txtCode, &CodeEditor::textEdited, this, [this] {
        m.NeedsCompile = true;
        m_document->MarkModified();
    });
    connect(m_txtCode, &CodeEditor::focusGained, this, [this] { m_grdMem->HideEntry(); });
    connect(m_txtCode, &CodeEditor::editRefused, this, [this] {
        m_statusPanel1->setText("Program suspended : Halt (F9) unlocks the editor");
    });
    connect(m_frmRegs, &RegisterPanel::enterPressed, this, [this] { m_txtCode->setFocus(); });
    // A hand edit of a register moves the dump's pointer marks and is a change of the user's.
    connect(m_frmRegs, &RegisterPanel::registersEdited, this, [this] {
        m_grdMem->ShowPointers();
        m_grdMem->ClearChangeMarks();
    });

    resize(800, 600);
    ApplyEditorWidth(m_editorWidth);
}

void MainWindow::ApplyEditorWidth(int width) {
    // The sizes must add up to the splitter's width, or the splitter shares out the difference.
    const int total = m_splitter->width() - m_splitter->handleWidth();
    m_splitter->setSizes({width, std::max(total - width, 1)});
}

void MainWindow::CreateActions() {
    auto make = [this](const char* name, const QString& caption, QKeySequence shortcut,
                       std::function<void()> command) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
        return action;
    };
    // The button's tooltip and picture, for an action that also sits on a toolbar.
    auto button = [](QAction* action, const char* tooltip, const QIcon& icon) {
        action->setToolTip(tooltip);
        action->setIcon(icon);
    };
    Actions& a = m_actions;

    a.mnuNew = make("mnuNew", "&New", {}, [this] { m_document->New(); });
    button(a.mnuNew, "New", ToolIcon("new", "document-new"));
    a.mnuOpen = make("mnuOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O),
                     [this] { m_document->Open(); });
    button(a.mnuOpen, "Open", ToolIcon("open", "document-open"));
    a.mnuSave = make("mnuSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S),
                     [this] { m_document->Save(); });
    button(a.mnuSave, "Save", ToolIcon("save", "document-save"));
    a.mnuSaveAs = make("mnuSaveAs", "Save &as", {}, [this] { m_document->SaveAs(); });
    a.mnuPrintCode = make("mnuPrintCode", "&Print program", QKeySequence(Qt::CTRL | Qt::Key_P),
                          [this] { PrintProgram(); });
    a.mnuPrintOutput =
        make("mnuPrintOutput", "P&rint regs and mem", {}, [this] { PrintMachineState(); });
    a.mnuExportListing =
        make("mnuExportListing", "&Listing...", {}, [this] { ExportProgram(ExportKind::Listing); });
    a.mnuExportHex =
        make("mnuExportHex", "Intel &HEX...", {}, [this] { ExportProgram(ExportKind::IntelHex); });
    a.mnuExportBinary =
        make("mnuExportBinary", "&Binary...", {}, [this] { ExportProgram(ExportKind::Binary); });
    a.mnuExit = make("mnuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    button(a.mnuExit, "Exit (Ctrl+Q)", ToolIcon("exit"));

    // The editor performs Ctrl+X, Ctrl+C, Ctrl+V and Del itself while it has the focus (Qt gives
    // the focused editor the key before any shortcut), so a keystroke acts once; from the menu,
    // or with the focus elsewhere, the command acts on the editor.
    a.mnuCut =
        make("mnuCut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { mnuCut_Click(); });
    button(a.mnuCut, "Cut", ToolIcon("cut", "edit-cut"));
    a.mnuCopy =
        make("mnuCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { mnuCopy_Click(); });
    button(a.mnuCopy, "Copy", ToolIcon("copy", "edit-copy"));
    a.mnuPaste =
        make("mnuPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { mnuPaste_Click(); });
    button(a.mnuPaste, "Paste", ToolIcon("paste", "edit-paste"));
    a.mnuDelete =
        make("mnuDelete", "Delete", QKeySequence(Qt::Key_Delete), [this] { mnuDelete_Click(); });
    a.mnuSelAll = make("mnuSelAll", "Select &all", {}, [this] { mnuSelAll_Click(); });
    a.mnuFind =
        make("mnuFind", "Find", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { mnuFind_Click(); });
    a.mnuReplace = make("mnuReplace", "Replace", QKeySequence(Qt::CTRL | Qt::Key_R),
                        [this] { mnuReplace_Click(); });

    a.mnuShowAddresses = make("mnuShowAddresses", "&Addresses", {}, [this] {
        m_txtCode->setAddressColumnVisible(m_actions.mnuShowAddresses->isChecked());
    });
    a.mnuShowAddresses->setCheckable(true);
    a.mnuShowTStates = make("mnuShowTStates", "&T-states", {}, [this] {
        m_txtCode->setTStateColumnVisible(m_actions.mnuShowTStates->isChecked());
    });
    a.mnuShowTStates->setCheckable(true);
    a.mnuZoomIn = make("mnuZoomIn", "Zoom &in", QKeySequence::ZoomIn,
                       [this] { m_txtCode->setZoomLevel(m_txtCode->zoomLevel() + 1); });
    // Ctrl+= too: on many keyboards "+" needs Shift.
    a.mnuZoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    a.mnuZoomOut = make("mnuZoomOut", "Zoom &out", QKeySequence::ZoomOut,
                        [this] { m_txtCode->setZoomLevel(m_txtCode->zoomLevel() - 1); });
    a.mnuZoomReset = make("mnuZoomReset", "&Reset zoom", QKeySequence(Qt::CTRL | Qt::Key_0),
                          [this] { m_txtCode->setZoomLevel(0); });

    a.mnuCompile = make("mnuCompile", "&Compile program", QKeySequence(Qt::Key_F4),
                        [this] { mnuCompile_Click(); });
    button(a.mnuCompile, "Compile (F4)", ToolIcon("compile"));
    a.mnuRun = make("mnuRun", "&Run program", QKeySequence(Qt::Key_F5), [this] { mnuRun_Click(); });
    button(a.mnuRun, "Run (F5)", ToolIcon("run"));
    a.mnuAnimate = make("mnuAnimate", "&Animate", QKeySequence(Qt::CTRL | Qt::Key_F5),
                        [this] { mnuAnimate_Click(); });
    button(a.mnuAnimate,
           "Animate: run line by line, at the speed set in the Simulation window "
           "(Ctrl+F5)",
           ToolIcon("animate"));
    a.mnuStep =
        make("mnuStep", "Run &next line", QKeySequence(Qt::Key_F8), [this] { mnuStep_Click(); });
    button(a.mnuStep, "Run next line (F8)", ToolIcon("step"));
    a.mnuStepBack = make("mnuStepBack", "Step &back", QKeySequence(Qt::Key_F7),
                         [this] { mnuStepBack_Click(); });
    button(a.mnuStepBack, "Step back: undo the last instruction (F7)", ToolIcon("stepback"));
    a.mnuStepOver = make("mnuStepOver", "Step &over", QKeySequence(Qt::SHIFT | Qt::Key_F8),
                         [this] { mnuStepOver_Click(); });
    button(a.mnuStepOver, "Step over: run a CALL to its return (Shift+F8)", ToolIcon("stepover"));
    a.mnuStepOut = make("mnuStepOut", "Step o&ut", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8),
                        [this] { mnuStepOut_Click(); });
    button(a.mnuStepOut, "Step out: run until the subroutine returns (Ctrl+Shift+F8)",
           ToolIcon("stepout"));
    a.mnuRunToCursor = make("mnuRunToCursor", "Run to &cursor", QKeySequence(Qt::CTRL | Qt::Key_F8),
                            [this] { mnuRunToCursor_Click(); });
    button(a.mnuRunToCursor, "Run to the line of the cursor (Ctrl+F8)", ToolIcon("runcursor"));
    a.mnuInsBrk = make("mnuInsBrk", "Insert &break point", {}, [this] { mnuInsBrk_Click(); });
    button(a.mnuInsBrk,
           "Inserts a breakpoint (;BREAK). Make sure the cursor is at the end or beginning of a "
           "line.",
           ToolIcon("brkpt"));
    a.mnuHalt =
        make("mnuHalt", "Halt e&xecution", QKeySequence(Qt::Key_F9), [this] { mnuHalt_Click(); });
    button(a.mnuHalt, "Halt execution (F9)", ToolIcon("halt"));
    a.mnuMemCols = make("mnuMemCols", "&Memory columns ...", {}, [this] { mnuMemCols_Click(); });
    button(a.mnuMemCols, "Memory columns", ToolIcon("cols"));
    a.mnuMemFill = make("mnuMemFill", "&Fill memory block", {}, [this] { mnuMemFill_Click(); });
    button(a.mnuMemFill, "Fill memory", ToolIcon("fill"));
    a.mnuMemCopy = make("mnuMemCopy", "C&opy memory block", {}, [this] { mnuMemCopy_Click(); });
    button(a.mnuMemCopy, "Copy memory block", ToolIcon("copymem"));
    a.mnuRefresh = make("mnuRefresh", "Re&fresh", {}, [this] { mnuRefresh_Click(); });
    a.mnuReset = make("mnuReset", "Re&set CPU", {}, [this] { mnuReset_Click(); });
    button(a.mnuReset, "Reset CPU", ToolIcon("reset"));

    a.mnuReadme =
        make("mnuReadme", "View &readme", QKeySequence(Qt::Key_F1), [this] { mnuReadme_Click(); });
    a.mnuHelpAbout = make("mnuHelpAbout", "&About", {}, [this] { mnuHelpAbout_Click(); });
}

void MainWindow::CreateMenus() {
    const Actions& a = m_actions;
    auto menu = [this](const char* name, const QString& caption,
                       std::initializer_list<QAction*> items) {
        QMenu* created = menuBar()->addMenu(caption);
        created->setObjectName(name);
        // A null item is a separator.
        for (QAction* item : items) {
            if (item == nullptr)
                created->addSeparator();
            else
                created->addAction(item);
        }
    };
    m_mnuRecent = new QMenu("&Recent", this);
    m_mnuRecent->setObjectName("mnuRecent");
    ShowRecentFiles();
    auto* exportMenu = new QMenu("E&xport", this);
    exportMenu->setObjectName("mnuExport");
    exportMenu->addActions({a.mnuExportListing, a.mnuExportHex, a.mnuExportBinary});
    menu("mnuFile", "&File",
         {a.mnuNew, a.mnuOpen, a.mnuSave, a.mnuSaveAs, nullptr, m_mnuRecent->menuAction(), nullptr,
          exportMenu->menuAction(), a.mnuPrintCode, a.mnuPrintOutput, nullptr, a.mnuExit});
    menu("mnuEdit", "&Edit",
         {a.mnuCut, a.mnuCopy, a.mnuPaste, a.mnuDelete, nullptr, a.mnuSelAll, nullptr, a.mnuFind,
          a.mnuReplace});
    menu(
        "mnuView", "&View",
        {a.mnuShowAddresses, a.mnuShowTStates, nullptr, a.mnuZoomIn, a.mnuZoomOut, a.mnuZoomReset});
    menu("mnuCPU", "&CPU",
         {a.mnuCompile, a.mnuRun, a.mnuAnimate, a.mnuStep, a.mnuStepBack, a.mnuStepOver,
          a.mnuStepOut, a.mnuRunToCursor, a.mnuInsBrk, a.mnuHalt, nullptr, a.mnuMemCols,
          a.mnuMemFill, a.mnuMemCopy, nullptr, a.mnuRefresh, a.mnuReset});
    menu("mnuHelp", "&Help", {a.mnuReadme, a.mnuHelpAbout});
}

void MainWindow::CreateToolbars() {
    const Actions& a = m_actions;
    auto fill = [](QToolBar* bar, std::initializer_list<QAction*> buttons) {
        bar->setIconSize(QSize(20, 20));
        bar->setFloatable(false);
        bar->setMovable(false);
        // A null button ends a group.
        for (QAction* button : buttons) {
            if (button == nullptr)
                bar->addSeparator();
            else
                bar->addAction(button);
        }
    };
    m_toolBar = addToolBar("ToolBar");
    m_toolBar->setObjectName("ToolBar");
    fill(m_toolBar, {a.mnuNew,         a.mnuOpen,     a.mnuSave,   nullptr,       a.mnuCut,
                     a.mnuCopy,        a.mnuPaste,    nullptr,     a.mnuCompile,  a.mnuRun,
                     a.mnuAnimate,     a.mnuStepBack, a.mnuStep,   a.mnuStepOver, a.mnuStepOut,
                     a.mnuRunToCursor, a.mnuHalt,     a.mnuInsBrk, nullptr,       a.mnuExit});
    fill(m_toolbar2, {a.mnuMemCols, a.mnuMemFill, a.mnuMemCopy, a.mnuReset});
    // A button of the main toolbar leaves the keyboard in the editor, where its command acted.
    connect(m_toolBar, &QToolBar::actionTriggered, this, [this](QAction* action) {
        if (action != m_actions.mnuExit) m_txtCode->setFocus();
    });
}

bool MainWindow::StartUp(const QString& instructionSetPath, const QString& commandLineFile) {
    return StartUp(std::vector<std::string>{instructionSetPath.toStdString()}, commandLineFile);
}

bool MainWindow::StartUp(const std::vector<std::string>& instructionSetPlaces,
                         const QString& commandLineFile) {
    InitMachineState(m);
    m.StartingUp = true;

    // The splash greets a start without a file; it stays on top without taking the focus.
    if (commandLineFile.isEmpty()) {
        m_frmSplash = new SplashWindow(m, this);
        connect(m_frmSplash, &SplashWindow::closed, this, [this] { m_txtCode->setFocus(); });
        m_frmSplash->ShowCentered();
    }
    QCoreApplication::processEvents();

    const InstructionSetLoad load =
        LoadInstructionSetFromPlaces(instructionSetPlaces, *m_table, *m_host);
    if (!load.ok) {
        if (m_frmSplash != nullptr) m_frmSplash->hide();
        ShowMessageBox({QMessageBox::Critical, "Fatal error !", FromLatin1(load.fatalMessage),
                        QMessageBox::Ok});
        return false;
    }
    m_txtCode->setInstructionSet(m_table.get());
    UpdateCaption();

    m.MemColCount = 3;
    m.MemRowCount = 64;
    m.MemColAddress = {0x1000, 0x2000, 0x3000};
    m.MemGridDirty = true;
    RestoreSettings();
    FitToScreen();
    m_host->RebuildMemoryGrid();

    ResetCPU(m, *m_host, false);

    show();
    // Laid out now: the splitter has its real width.
    ApplyEditorWidth(m_editorWidth);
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
        if (!QFileInfo::exists(path))
            m_document->AdoptName(path);
        else
            m_document->OpenFile(path);
    }
    m_document->ClearModified();
    return true;
}

void MainWindow::UpdateCaption() {
    setWindowTitle("Corvane - [" + m_document->displayName() + "]");
}

QMessageBox::StandardButton MainWindow::ShowMessageBox(const MessageRequest& request) {
    MessageRequest shown = request;
    if (shown.title.isEmpty()) shown.title = "Corvane";
    return m_messageHandler ? m_messageHandler(shown) : QMessageBox::Ok;
}

QString MainWindow::statusPanelText(int panel) const {
    return panel == 2 ? m_statusPanel2->text() : m_statusPanel1->text();
}

// --- Settings and File > Recent --------------------------------------------------------------

void MainWindow::setSettings(std::unique_ptr<QSettings> settings) {
    m_settings = std::move(settings);
    // A termination signal ends the program without closing the window.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::SaveSettings,
            Qt::UniqueConnection);
}

void MainWindow::RestoreSettings() {
    if (!m_settings) return;
    const QSettings& settings = *m_settings;
    ReadDumpLayout(settings, m);
    ReadSimulationControls(settings, m);
    m_document->setLastFolder(ReadLastFolder(settings));
    m_recentFiles = ReadRecentFiles(settings);
    ShowRecentFiles();
    if (const std::optional<int> width = ReadEditorWidth(settings)) m_editorWidth = *width;
    EditorView view;
    ReadEditorView(settings, view);
    m_actions.mnuShowAddresses->setChecked(view.showAddresses);
    m_txtCode->setAddressColumnVisible(view.showAddresses);
    m_actions.mnuShowTStates->setChecked(view.showTStates);
    m_txtCode->setTStateColumnVisible(view.showTStates);
    m_txtCode->setZoomLevel(view.zoomLevel);

    const WindowPlace place = ReadWindowPlace(settings);
    if (place.geometry) {
        // A place on a screen that is gone is not kept; the size is, as far as a screen holds it.
        if (IsOnAScreen(*place.geometry, AvailableScreenAreas())) {
            // The place is the frame's, so that the title bar comes back where it was.
            move(place.geometry->topLeft());
            resize(place.geometry->size());
        } else {
            QSize size = place.geometry->size();
            if (const QScreen* primary = QGuiApplication::primaryScreen())
                size = size.boundedTo(primary->availableGeometry().size());
            resize(size);
        }
    }
    if (place.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    ApplyEditorWidth(m_editorWidth);
}

void MainWindow::FitToScreen() {
    // A large scale factor or a small screen must not push the status bar off the screen; the
    // frame is not known before the window is shown, so room is left for a usual one.
    const QScreen* shown = QGuiApplication::screenAt(geometry().center());
    if (shown == nullptr) shown = QGuiApplication::primaryScreen();
    if (shown == nullptr) return;
    const QSize room = shown->availableGeometry().size() - kFrameAllowance;
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
}

void MainWindow::SaveSettings() {
    if (!m_settings) return;
    QSettings& settings = *m_settings;
    // The frame's top-left with the inside's size: a window manager places the frame, and a
    // place taken from the inside would creep down by the title bar's height at every start.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    WriteWindowPlace(settings,
                     QRect(normalGeometry().topLeft() - frameOffset, normalGeometry().size()),
                     isMaximized());
    WriteEditorWidth(settings, m_splitter->sizes().value(0, m_editorWidth));
    WriteEditorView(settings, {m_txtCode->addressColumnVisible(), m_txtCode->tStateColumnVisible(),
                               m_txtCode->zoomLevel()});
    WriteDumpLayout(settings, m);
    WriteSimulationControls(settings, m);
    WriteLastFolder(settings, m_document->lastFolder());
    WriteRecentFiles(settings, m_recentFiles);
    if (m_frmRun != nullptr)
        if (const std::optional<QPoint> position = m_frmRun->userPosition())
            WriteSimulationPosition(settings, *position);
    settings.sync();
}

void MainWindow::AddRecentFile(const QString& path) {
    m_recentFiles = WithRecentFile(m_recentFiles, QFileInfo(path).absoluteFilePath());
    ShowRecentFiles();
    if (m_settings) WriteRecentFiles(*m_settings, m_recentFiles);
}

void MainWindow::ShowRecentFiles() {
    if (m_mnuRecent == nullptr) return;
    m_mnuRecent->clear();
    for (qsizetype k = 0; k < m_recentFiles.size(); ++k) {
        const QString path = m_recentFiles[k];
        // The number is the item's access key; a "&" in the name is shown as itself.
        QAction* item = m_mnuRecent->addAction(
            QStringLiteral("&%1 %2").arg(k + 1).arg(QString(path).replace('&', "&&")));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
    m_mnuRecent->setEnabled(!m_recentFiles.isEmpty());
}

void MainWindow::OpenRecentFile(const QString& path) {
    if (!m_document->ConfirmDiscard()) return;
    if (m_document->OpenFile(path) || QFileInfo::exists(path)) return;
    m_recentFiles.removeAll(path);
    ShowRecentFiles();
    if (m_settings) WriteRecentFiles(*m_settings, m_recentFiles);
}

// --- Shutdown --------------------------------------------------------------------------------

bool MainWindow::IsRunInProgress() const {
    return (m_frmRun != nullptr && m_frmRun->isSimulating()) || m_goalRunning;
}

void MainWindow::RequestShutdown(bool askToSave) {
    if (IsRunInProgress()) {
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
        m_frmRun->HideWindow();
        QTimer::singleShot(0, this, [this] { close(); });
    }
    return true;
}

void MainWindow::FinishPendingShutdown() {
    if (m_pendingShutdown == PendingShutdown::None) return;
    const PendingShutdown pending = m_pendingShutdown;
    m_pendingShutdown = PendingShutdown::None;
    if (m_frmRun != nullptr) m_frmRun->HideWindow();
    QTimer::singleShot(0, this, [this, pending] {
        if (pending == PendingShutdown::Close)
            close();
        else
            m_quit();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (IsRunInProgress()) {
        event->ignore();
        RequestShutdown(true);
        return;
    }
    if (!m_document->ConfirmDiscard()) {
        event->ignore();
        return;
    }
    SaveSettings();
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) m_grdMem->setFormHasFocus(isActiveWindow());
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

// --- Windows made on first use ---------------------------------------------------------------

template <typename Window, typename... Args>
Window* MainWindow::CreateOnce(Window*& slot, Args&&... args) {
    if (slot == nullptr) {
        slot = new Window(std::forward<Args>(args)..., this);
        slot->setWindowIcon(windowIcon());
    }
    return slot;
}

RunWindow* MainWindow::frmRun() {
    if (m_frmRun == nullptr) {
        CreateOnce(m_frmRun, m);
        // The boxes show the flags, which the settings may have set, from the start.
        m_frmRun->setMonitorChecks(m.MonitorMemory, m.MonitorRegisters);
        // Where the user left it in an earlier session, while that place is on a screen.
        if (m_settings)
            if (const std::optional<QPoint> position = ReadSimulationPosition(*m_settings))
                if (IsOnAScreen(QRect(*position, m_frmRun->size()), AvailableScreenAreas()))
                    m_frmRun->PlaceAt(*position);
        m_frmRun->setSimulation([this] { Simulate(m, *m_table, *m_host); });
        m_frmRun->setAfterSimulation([this] { FinishPendingShutdown(); });
        m_frmRun->setEditorArea(
            [this] { return QRect(m_txtCode->mapToGlobal(QPoint(0, 0)), m_txtCode->size()); });
    }
    return m_frmRun;
}

FindDialog* MainWindow::dlgFind() {
    if (m_dlgFind == nullptr) {
        CreateOnce(m_dlgFind, *m_txtCode);
        m_dlgFind->showMessage = [this](const QString& text, const QString& title) {
            ShowMessageBox({QMessageBox::Information, title, text, QMessageBox::Ok});
        };
    }
    return m_dlgFind;
}

MemoryColumnsDialog* MainWindow::dlgMemCols() { return CreateOnce(m_dlgMemCols, m, *m_grdMem); }

FillMemoryDialog* MainWindow::dlgFillMem() { return CreateOnce(m_dlgFillMem, m, *m_grdMem); }

CopyMemoryDialog* MainWindow::dlgCopyMem() { return CreateOnce(m_dlgCopyMem, m, *m_grdMem); }

AboutWindow* MainWindow::frmAbout() { return CreateOnce(m_frmAbout); }

ReadmeWindow* MainWindow::frmReadme() { return CreateOnce(m_frmReadme); }

// --- Edit, Help and File commands ------------------------------------------------------------

void MainWindow::mnuCut_Click() { m_txtCode->cut(); }

void MainWindow::mnuCopy_Click() { m_txtCode->copy(); }

void MainWindow::mnuPaste_Click() { m_txtCode->paste(); }

void MainWindow::mnuDelete_Click() {
    if (!m_txtCode->isReadOnly()) m_txtCode->textCursor().removeSelectedText();
}

void MainWindow::mnuSelAll_Click() { m_txtCode->selectAll(); }

void MainWindow::mnuFind_Click() { dlgFind()->ShowFind(); }

void MainWindow::mnuReplace_Click() { dlgFind()->ShowReplace(); }

void MainWindow::mnuReadme_Click() { frmReadme()->ShowGuide(); }

void MainWindow::mnuHelpAbout_Click() { frmAbout()->exec(); }

void MainWindow::setPrintSink(std::unique_ptr<PrintSink> sink) { m_printSink = std::move(sink); }

// Printing shows no dialog; status panel 1 says where the page went, or that it went nowhere.
void MainWindow::PrintProgram() {
    m_statusPanel1->setText(PrintOutcomeText(
        m_printSink->Print(ProgramPrintout(m.ProgramFileName, m_txtCode->crlfText()))));
}

void MainWindow::PrintMachineState() {
    m_statusPanel1->setText(PrintOutcomeText(m_printSink->Print(MachineStatePrintout(m))));
}

void MainWindow::mnuMemCols_Click() { dlgMemCols()->exec(); }

void MainWindow::mnuMemFill_Click() { dlgFillMem()->exec(); }

void MainWindow::mnuMemCopy_Click() { dlgCopyMem()->exec(); }

// --- CPU commands ----------------------------------------------------------------------------

template <typename Command> void MainWindow::RunCommand(Command command) {
    if (m_commandRunning) return;
    m_commandRunning = true;
    command();
    m_commandRunning = false;
}

void MainWindow::ExportProgram(ExportKind kind) {
    // The text as Compile gives it to the assembler: always ending in a line break.
    std::string text = m_host->EditorText();
    if (text.empty() || text.back() != '\n') text += "\r\n";
    const AssembledProgram program = AssembleProgram(text, *m_table, m.StartAddress);
    if (!program.ok()) {
        mnuCompile_Click();
        return;
    }
    QString title, extension;
    QByteArray bytes;
    QString status;
    switch (kind) {
    case ExportKind::Listing: {
        title = "Export listing";
        extension = ".lst";
        bytes = QByteArray::fromStdString(FormatListing(program, *m_table, text));
        break;
    }
    case ExportKind::IntelHex:
        title = "Export Intel HEX";
        extension = ".hex";
        bytes = QByteArray::fromStdString(FormatIntelHex(program));
        break;
    case ExportKind::Binary: {
        const BinaryImage image = BuildBinaryImage(program);
        // The file holds no address: the dialog and the status bar say where it belongs.
        const QString start = image.bytes.empty()
                                  ? QString("none (no code)")
                                  : QString::fromStdString(HexPad(image.startAddress, 4));
        title = "Export binary (start address " + start + ")";
        extension = ".bin";
        bytes = QByteArray(reinterpret_cast<const char*>(image.bytes.data()),
                           static_cast<qsizetype>(image.bytes.size()));
        status = ", start address " + start;
        break;
    }
    }
    const QString path = m_document->AskExportName(title, extension);
    if (path.isEmpty() || !m_document->WriteExportFile(title, path, bytes)) return;
    m_host->SetStatusText(("Exported to " + path + status).toStdString());
}

void MainWindow::mnuCompile_Click() {
    RunCommand([this] { CompileProgram(m, *m_host); });
}

void MainWindow::mnuRun_Click() {
    RunCommand([this] { RunProgram(m, *m_host); });
}

void MainWindow::mnuAnimate_Click() {
    RunCommand([this] { AnimateProgram(m, *m_host); });
}

void MainWindow::mnuStep_Click() {
    RunCommand([this] { StepProgram(m, *m_table, *m_host); });
}

void MainWindow::mnuStepBack_Click() {
    RunCommand([this] { StepBackProgram(m, *m_table, *m_host); });
}

// The goal runs yield to the window while they go; F9 then pauses them, as Pause does a run.
template <typename Command> void MainWindow::RunGoalCommand(Command command) {
    RunCommand([this, &command] {
        m_goalRunning = true;
        command();
        m_goalRunning = false;
        // A close or a termination signal during the run stopped it; now it may be done.
        FinishPendingShutdown();
    });
}

void MainWindow::mnuStepOver_Click() {
    RunGoalCommand([this] { StepOverProgram(m, *m_table, *m_host); });
}

void MainWindow::mnuStepOut_Click() {
    RunGoalCommand([this] { StepOutProgram(m, *m_table, *m_host); });
}

void MainWindow::mnuRunToCursor_Click() {
    RunGoalCommand([this] {
        RunToCursorProgram(m, *m_table, *m_host, m_txtCode->textCursor().blockNumber() + 1);
    });
}

void MainWindow::mnuInsBrk_Click() {
    RunCommand([this] { InsertBreakpoint(*m_host); });
}

void MainWindow::mnuHalt_Click() {
    if (m_goalRunning) {
        m.StopRequested = true;
        return;
    }
    RunCommand([this] { HaltCommand(m, *m_host); });
}

void MainWindow::mnuRefresh_Click() {
    RunCommand([this] { RefreshCommand(m, *m_host); });
}

void MainWindow::mnuReset_Click() {
    RunCommand([this] { ResetCommand(m, *m_host); });
}

} // namespace corvane
