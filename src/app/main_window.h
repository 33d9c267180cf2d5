// frmMain, the main window: the source editor, the register panel, the memory dump and the
// status bar, the CPU menu, and the user-interface side of the run logic (it is the RunHost
// that Simulate, the CPU commands and the execution engine talk to).
#pragma once

#include <chrono>
#include <memory>

#include <QMainWindow>

#include "app/message_seam.h"
#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/run_host.h"

class QAction;
class QLabel;
class QMenu;

namespace corvane {

class CodeEditor;
class MemoryGrid;
class RegisterPanel;
class RunWindow;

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
    void UpdateDumpCell(int row, int column, std::uint8_t value) override;
    void Yield() override;
    std::string EditorText() override;
    void SetEditorText(const std::string& crlfText) override;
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
    std::string SelectedEditorText() override;
    void ReplaceEditorSelection(const std::string& crlfText) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void createActions();
    void createLayout();
    // Runs one command unless another is still in progress (a yield inside a step can deliver
    // a second key press).
    template <typename Command> void runCommand(Command command);

    std::unique_ptr<MachineState> m_machine;
    std::unique_ptr<InstructionSet> m_table;
    MachineState& m;
    MessageHandler m_messageHandler;

    CodeEditor* m_txtCode = nullptr;
    RegisterPanel* m_frmRegs = nullptr;
    QLabel* m_lblMemDump = nullptr;
    MemoryGrid* m_grdMem = nullptr;
    QLabel* m_statusPanel1 = nullptr;
    QLabel* m_statusPanel2 = nullptr;
    RunWindow* m_frmRun = nullptr;

    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuCPU = nullptr;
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
    // Yield bookkeeping: the clock is read only every few calls, and events are processed only
    // when some milliseconds have passed since the last time.
    int m_yieldCountdown = 1;
    std::chrono::steady_clock::time_point m_lastEventProcessing{};
};

} // namespace corvane
