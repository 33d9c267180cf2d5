// frmMain, the main window: the source editor, the register panel, the memory dump and the
// status bar, with the menus and toolbars that run every command. The program file is the
// ProgramDocument's, and the run logic reaches the windows through the DesktopRunHost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMainWindow>

#include "app/message_seam.h"
#include "app/program_document.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"

class QAction;
class QLabel;
class QMenu;
class QSettings;
class QSplitter;
class QToolBar;

namespace corvane {

class AboutWindow;
class CloseRequestFilter;
class CodeEditor;
class CopyMemoryDialog;
class DesktopRunHost;
class FillMemoryDialog;
class FindDialog;
class MemoryColumnsDialog;
class MemoryGrid;
class PrintSink;
class ReadmeWindow;
class RegisterPanel;
class RunWindow;
class SplashWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence, ending with the window shown and `commandLineFile` (if any) open.
    // Returns false, with the window never shown, when the instruction set cannot be loaded;
    // the program must then end.
    bool StartUp(const QString& instructionSetPath, const QString& commandLineFile);
    // The same, reading the first of `instructionSetPlaces` that exists; when none does, the
    // fatal message names them all.
    bool StartUp(const std::vector<std::string>& instructionSetPlaces,
                 const QString& commandLineFile);

    // Where the window keeps what it remembers between sessions (its place and size, the
    // editor's width, the dump's columns, the monitor check boxes, the last folder, the recent
    // files); read by StartUp and written when the window closes. Without it nothing is read or
    // written.
    void setSettings(std::unique_ptr<QSettings> settings);

    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // Seams for the file dialogs and the printer; the window tests replace them.
    void setFileDialogHandler(FileDialogHandler handler);
    void setPrintSink(std::unique_ptr<PrintSink> sink);
    // How the program ends after a termination signal: by default every event loop ends, also
    // those of message boxes and other modal windows, and nothing is asked.
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }
    QMessageBox::StandardButton ShowMessageBox(const MessageRequest& request);

    MachineState& machine() { return *m_machine; }
    const InstructionSet& instructionSet() const { return *m_table; }
    ProgramDocument& document() { return *m_document; }
    CodeEditor* txtCode() const { return m_txtCode; }
    RegisterPanel* frmRegs() const { return m_frmRegs; }
    MemoryGrid* grdMem() const { return m_grdMem; }
    QLabel* lblMemDump() const { return m_lblMemDump; }
    QToolBar* toolBar() const { return m_toolBar; }
    QToolBar* toolbar2() const { return m_toolbar2; }
    // Between the editor and the column of the registers and the memory dump.
    QSplitter* splLayout() const { return m_splitter; }
    QMenu* mnuRecent() const { return m_mnuRecent; }
    // File > Recent, the most recent first.
    QStringList recentFiles() const { return m_recentFiles; }
    // File > Recent's command: the save question, then the file; a file that no longer exists
    // is reported and leaves the list.
    void OpenRecentFile(const QString& path);
    // Writes what the window remembers to its settings now.
    void SaveSettings();
    // Status bar panels: 1 for messages, 2 for the T-state count.
    QString statusPanelText(int panel) const;

    // Windows created on first use and kept for the life of the main window.
    RunWindow* frmRun();
    FindDialog* dlgFind();
    MemoryColumnsDialog* dlgMemCols();
    FillMemoryDialog* dlgFillMem();
    CopyMemoryDialog* dlgCopyMem();
    AboutWindow* frmAbout();
    ReadmeWindow* frmReadme();
    SplashWindow* frmSplash() const { return m_frmSplash; }

    // Ends the program from outside the menus: the window manager's close (askToSave) or a
    // termination signal. A run in progress is stopped first and ends at its next yield; the
    // program then closes (asking to save when askToSave) or quits.
    void RequestShutdown(bool askToSave);
    // The window manager's close button for the window `windowId`, seen before Qt drops it
    // because the modal simulation window blocks the main window. Returns true when it was
    // taken: a run stops at its next yield, and the program then closes as the close button
    // closes it outside a run.
    bool WindowManagerCloseRequest(std::uint32_t windowId);

    // The commands, as their menu items, shortcuts and toolbar buttons run them.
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
    void mnuMemCols_Click();
    void mnuMemFill_Click();
    void mnuMemCopy_Click();
    void mnuCompile_Click();
    enum class ExportKind { Listing, IntelHex, Binary };
    // Assembles the editor's text (a failure goes through Compile, which shows the error), asks
    // for a file name and writes the listing, the Intel HEX or the binary image there.
    void ExportProgram(ExportKind kind);
    void mnuRun_Click();
    void mnuAnimate_Click();
    void mnuStep_Click();
    void mnuStepBack_Click();
    void mnuStepOver_Click();
    void mnuStepOut_Click();
    void mnuRunToCursor_Click();
    void mnuInsBrk_Click();
    void mnuHalt_Click();
    void mnuRefresh_Click();
    void mnuReset_Click();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateLayout();
    void CreateActions();
    void CreateMenus();
    void CreateToolbars();
    void UpdateCaption();
    // Reads the settings into the machine state and the window, before the window is shown.
    void RestoreSettings();
    // Shrinks the window, before it is first shown, to what its screen has room for.
    void FitToScreen();
    // Gives the editor `width` pixels and the right column the rest.
    void ApplyEditorWidth(int width);
    void AddRecentFile(const QString& path);
    void ShowRecentFiles();
    // After a run that a shutdown request stopped: hides the simulation window and closes or
    // quits from the main event loop.
    void FinishPendingShutdown();
    // Makes the main window active with the keyboard in the editor, after a modal window.
    void ReturnToEditor();
    // Runs one command unless another is still in progress (a yield inside a step can deliver
    // a second key press).
    template <typename Command> void RunCommand(Command command);
    // A run towards a goal (step over, step out, run to cursor) as one command.
    template <typename Command> void RunGoalCommand(Command command);
    // A simulation or a goal run is going on, deep inside its yield.
    bool IsRunInProgress() const;
    // The one way a window of the main window's is made on first use: created with the main
    // window as its parent and the program's icon.
    template <typename Window, typename... Args> Window* CreateOnce(Window*& slot, Args&&... args);

    std::unique_ptr<MachineState> m_machine;
    std::unique_ptr<InstructionSet> m_table;
    MachineState& m;
    std::unique_ptr<DesktopRunHost> m_host;
    ProgramDocument* m_document = nullptr;
    MessageHandler m_messageHandler;
    std::unique_ptr<PrintSink> m_printSink;
    // Not QCoreApplication::quit(), which first asks every window to close: a modal window or
    // the save question can refuse, and the program would keep running.
    std::function<void()> m_quit = [] { QCoreApplication::exit(0); };
    std::unique_ptr<CloseRequestFilter> m_closeRequestFilter;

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
    ReadmeWindow* m_frmReadme = nullptr;
    SplashWindow* m_frmSplash = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_toolbar2 = nullptr;
    QSplitter* m_splitter = nullptr;
    QMenu* m_mnuRecent = nullptr;
    std::unique_ptr<QSettings> m_settings;
    QStringList m_recentFiles;
    // The editor's width as the window starts: computed from the font, or remembered.
    int m_editorWidth = 0;

    // Every command is one action, shared by its menu item, its shortcut and its toolbar button.
    struct Actions {
        QAction* mnuNew = nullptr;
        QAction* mnuOpen = nullptr;
        QAction* mnuSave = nullptr;
        QAction* mnuSaveAs = nullptr;
        QAction* mnuPrintCode = nullptr;
        QAction* mnuPrintOutput = nullptr;
        QAction* mnuExportListing = nullptr;
        QAction* mnuExportHex = nullptr;
        QAction* mnuExportBinary = nullptr;
        QAction* mnuExit = nullptr;
        QAction* mnuCut = nullptr;
        QAction* mnuCopy = nullptr;
        QAction* mnuPaste = nullptr;
        QAction* mnuDelete = nullptr;
        QAction* mnuSelAll = nullptr;
        QAction* mnuFind = nullptr;
        QAction* mnuReplace = nullptr;
        QAction* mnuShowAddresses = nullptr;
        QAction* mnuShowTStates = nullptr;
        QAction* mnuZoomIn = nullptr;
        QAction* mnuZoomOut = nullptr;
        QAction* mnuZoomReset = nullptr;
        QAction* mnuCompile = nullptr;
        QAction* mnuRun = nullptr;
        QAction* mnuAnimate = nullptr;
        QAction* mnuStep = nullptr;
        QAction* mnuStepBack = nullptr;
        QAction* mnuStepOver = nullptr;
        QAction* mnuStepOut = nullptr;
        QAction* mnuRunToCursor = nullptr;
        QAction* mnuInsBrk = nullptr;
        QAction* mnuHalt = nullptr;
        QAction* mnuMemCols = nullptr;
        QAction* mnuMemFill = nullptr;
        QAction* mnuMemCopy = nullptr;
        QAction* mnuRefresh = nullptr;
        QAction* mnuReset = nullptr;
        QAction* mnuReadme = nullptr;
        QAction* mnuHelpAbout = nullptr;
    } m_actions;

    bool m_commandRunning = false;
    // A step over, step out or run to cursor is going on: F9 pauses it.
    bool m_goalRunning = false;
    enum class PendingShutdown { None, Close, Quit };
    PendingShutdown m_pendingShutdown = PendingShutdown::None;
};

} // namespace corvane
