// frmMain, the main window: the source editor, the register panel, the memory dump and the
// status bar, the CPU menu, and the user-interface side of the run logic (it is the RunHost
// that Simulate, the CPU commands and the execution engine talk to).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QMainWindow>
#include <QUrl>

#include "app/message_seam.h"
#include "app/program_file.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/run_host.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace corvane {

class AboutWindow;
class CloseRequestFilter;
class CodeEditor;
class CopyMemoryDialog;
class FillMemoryDialog;
class FindDialog;
class MemoryColumnsDialog;
class MemoryGrid;
class PrintSink;
class RegisterPanel;
class RunWindow;
class SplashWindow;

// What a file dialog is asked for; the handler returns the chosen path, or an empty string when
// the user cancelled.
struct FileDialogRequest {
    enum class Mode { Open, Save } mode = Mode::Open;
    QString title;
    QString fileName; // the name the dialog starts with
};
using FileDialogHandler = std::function<QString(const FileDialogRequest&)>;

class MainWindow : public QMainWindow, public RunHost {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence, ending with the window shown and `commandLineFile` (if any) open.
    // Returns false, with the window never shown, when the instruction set cannot be loaded;
    // the program must then end.
    bool StartUp(const QString& instructionSetPath, const QString& commandLineFile);

    // Opens a program file into the editor; a file that cannot be read is reported and
    // changes nothing.
    bool OpenProgramFile(const QString& path);
    void UpdateCaption();

    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // Seams for the file dialogs, the desktop's document opener and the printer; the window
    // tests replace them.
    void setFileDialogHandler(FileDialogHandler handler) { m_fileDialog = std::move(handler); }
    void setDocumentOpener(std::function<bool(const QUrl&)> opener) { m_openDocument = std::move(opener); }
    void setPrintSink(std::unique_ptr<PrintSink> sink);
    // How the program ends after a termination signal: by default every event loop ends, also
    // those of message boxes and other modal windows, and nothing is asked.
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }
    QMessageBox::StandardButton ShowMessageBox(const MessageRequest& request);

    MachineState& machine() { return *m_machine; }
    const InstructionSet& instructionSet() const { return *m_table; }
    CodeEditor* txtCode() const { return m_txtCode; }
    RegisterPanel* frmRegs() const { return m_frmRegs; }
    MemoryGrid* grdMem() const { return m_grdMem; }
    QLabel* lblMemDump() const { return m_lblMemDump; }
    // The simulation window, created on first use and kept for the life of the main window.
    RunWindow* frmRun();
    // Status bar panels: 1 for messages, 2 for the T-state count.
    QString statusPanelText(int panel) const;

    // Ends the program from outside the menus: the window manager's close (askToSave) or a
    // termination signal. A run in progress is stopped first and ends at its next yield; the
    // program then closes (asking to save when askToSave) or quits.
    void RequestShutdown(bool askToSave);
    // The window manager's close button for the window `windowId`, seen before Qt drops it
    // because the modal simulation window blocks the main window. Returns true when it was
    // taken: a run stops at its next yield, and the program then closes as the close button
    // closes it outside a run.
    bool WindowManagerCloseRequest(std::uint32_t windowId);

    // Program files. ConfirmDiscard is true when the current text may be replaced or closed:
    // unchanged, answered No, or answered Yes and saved.
    bool ConfirmDiscard();
    void NewProgram();
    void OpenProgram();
    // True when the text was written; a failure is reported and changes nothing.
    bool SaveProgram();
    bool SaveProgramAs();
    QString AskSaveName();

    // Edit and Help menus.
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuDelete_Click();
    void mnuSelAll_Click();
    void mnuFind_Click();
    void mnuReplace_Click();
    void mnuReadme_Click();
    void mnuHelpAbout_Click();
    void PrintProgram();
    void PrintMachineState();

    // The memory items of the CPU menu.
    void mnuMemCols_Click();
    void mnuMemFill_Click();
    void mnuMemCopy_Click();

    // Toolbar buttons are found by their tag within their own toolbar ("copy" is in both).
    void ToolBar_Click(const QString& tag);
    void Toolbar2_Click(const QString& tag);
    QToolBar* toolBar() const { return m_toolBar; }
    QToolBar* toolbar2() const { return m_toolbar2; }
    QAction* toolButton(QToolBar* bar, const QString& tag) const;

    // Windows created on first use.
    FindDialog* dlgFind();
    MemoryColumnsDialog* dlgMemCols();
    FillMemoryDialog* dlgFillMem();
    CopyMemoryDialog* dlgCopyMem();
    AboutWindow* frmAbout();
    SplashWindow* frmSplash() const { return m_frmSplash; }

    // The CPU menu's commands, as their menu items, shortcuts and any toolbar run them.
    void mnuCompile_Click();
    void mnuRun_Click();
    void mnuStep_Click();
    void mnuInsBrk_Click();
    void mnuHalt_Click();
    void mnuRefresh_Click();
    void mnuReset_Click();

    // RunHost.
    void ShowRegisters(bool duringRun) override;
    void RebuildMemoryGrid() override;
    void MemoryWritten(const DirtyRange& written) override;
    void Yield() override;
    std::string EditorText() override;
    void AppendEditorLineBreak() override;
    void SelectEditorRange(int start, int length) override;
    void ClearEditorSelection() override;
    void SetEditorReadOnly(bool readOnly) override;
    void AppendProgress(std::string_view line) override;
    void SetStatusText(std::string_view text) override;
    void SetTStateText(std::string_view text) override;
    void ClearProgress() override;
    void SetStopCaption(std::string_view caption) override;
    void SetMonitorChecks(bool memory, bool registers) override;
    void HideSimulationWindow() override;
    void ShowSimulationWindow() override;
    void Beep() override;
    void ShowMessage(std::string_view text, std::string_view title) override;
    void InsertAfterEditorSelection(const std::string& crlfText) override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createLayout();
    void createToolbars();
    // Loads a program that was read successfully: the editor text, the name, the caption.
    void LoadProgramText(const QString& path, const ProgramText& program);
    bool WriteProgramTo(const QString& path);
    QString RunFileDialog(const FileDialogRequest& request);
    // Makes the main window active with the keyboard in the editor, after a modal window.
    void ReturnToEditor();
    // After a run that a shutdown request stopped: hides the simulation window and closes or
    // quits from the main event loop.
    void FinishPendingShutdown();
    // Runs one command unless another is still in progress (a yield inside a step can deliver
    // a second key press).
    template <typename Command> void runCommand(Command command);

    std::unique_ptr<MachineState> m_machine;
    std::unique_ptr<InstructionSet> m_table;
    MachineState& m;
    MessageHandler m_messageHandler;
    FileDialogHandler m_fileDialog;
    std::function<bool(const QUrl&)> m_openDocument;
    std::unique_ptr<PrintSink> m_printSink;
    // Not QCoreApplication::quit(), which first asks every window to close: a modal window or
    // the save question can refuse, and the program would keep running.
    std::function<void()> m_quit = [] { QCoreApplication::exit(0); };
    std::unique_ptr<CloseRequestFilter> m_closeRequestFilter;
    // The open file was not UTF-8; it is written back as Latin-1 while every character fits.
    bool m_fileIsLatin1 = false;

    CodeEditor* m_txtCode = nullptr;
    RegisterPanel* m_frmRegs = nullptr;
    QLabel* m_lblMemDump = nullptr;
    MemoryGrid* m_grdMem = nullptr;
    QLabel* m_statusPanel1 = nullptr;
    QLabel* m_statusPanel2 = nullptr;
    QLabel* m_lockIndicator = nullptr;
    RunWindow* m_frmRun = nullptr;
    FindDialog* m_dlgFind = nullptr;
    MemoryColumnsDialog* m_dlgMemCols = nullptr;
    FillMemoryDialog* m_dlgFillMem = nullptr;
    CopyMemoryDialog* m_dlgCopyMem = nullptr;
    AboutWindow* m_frmAbout = nullptr;
    SplashWindow* m_frmSplash = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_toolbar2 = nullptr;

    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuEdit = nullptr;
    QMenu* m_mnuCPU = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QAction* m_mnuExit = nullptr;
    QAction* m_mnuCompile = nullptr;
    QAction* m_mnuRun = nullptr;
    QAction* m_mnuStep = nullptr;
    QAction* m_mnuInsBrk = nullptr;
    QAction* m_mnuHalt = nullptr;
    QAction* m_mnuMemCols = nullptr;
    QAction* m_mnuMemFill = nullptr;
    QAction* m_mnuMemCopy = nullptr;
    QAction* m_mnuRefresh = nullptr;
    QAction* m_mnuReset = nullptr;

    bool m_commandRunning = false;
    enum class PendingShutdown { None, Close, Quit };
    PendingShutdown m_pendingShutdown = PendingShutdown::None;
    // Yield bookkeeping: events are processed only when some milliseconds have passed since
    // the last time.
    std::chrono::steady_clock::time_point m_lastEventProcessing{};
};

} // namespace corvane
