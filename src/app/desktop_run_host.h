// The run logic's user interface on the desktop: the simulation window, the editor's selection
// and lock, the register panel, the memory dump and the status bar, as the run logic, the CPU
// commands and the execution engine ask for them.
#pragma once

#include <chrono>
#include <functional>

#include "app/message_seam.h"
#include "model/machine_state.h"
#include "run/run_host.h"

class QLabel;

namespace corvane {

class CodeEditor;
class MemoryGrid;
class RegisterPanel;
class RunWindow;

// The widgets the host works on; all belong to the main window and outlive the host.
struct RunViews {
    CodeEditor* editor = nullptr;
    RegisterPanel* registers = nullptr;
    MemoryGrid* memory = nullptr;
    QLabel* statusPanel1 = nullptr;
    QLabel* statusPanel2 = nullptr;
    QLabel* lockIndicator = nullptr;
    // The simulation window, created on first use.
    std::function<RunWindow*()> runWindow;
    // After the simulation window: the main window active, the keyboard in the editor.
    std::function<void()> returnToEditor;
    std::function<QMessageBox::StandardButton(const MessageRequest&)> showMessage;
    // A program has just assembled and been loaded into memory, before anything runs.
    std::function<void()> programLoaded;
};

class DesktopRunHost : public RunHost {
public:
    explicit DesktopRunHost(MachineState& m);
    // The widgets are made after the host, since the memory grid writes memory through it.
    void setViews(RunViews views) { m_views = std::move(views); }

    void ShowRegisters(bool duringRun) override;
    void RebuildMemoryGrid() override;
    void MemoryWritten(const DirtyRange& written) override;
    void MarkChangesSinceStop() override;
    void ClearChangeMarks() override;
    void Yield() override;
    std::string EditorText() override;
    void AppendEditorLineBreak() override;
    void SelectEditorRange(int start, int length) override;
    void ShowCompileError(int start, int end, std::string_view text) override;
    void ClearEditorSelection() override;
    void SetEditorReadOnly(bool readOnly) override;
    void AppendProgress(std::string_view line) override;
    void SetStatusText(std::string_view text) override;
    void SetTStateText(std::string_view text) override;
    void ClearProgress() override;
    void SetRunPhase(RunPhase phase) override;
    void SetMonitorChecks(bool memory, bool registers) override;
    void HideSimulationWindow() override;
    void ShowSimulationWindow() override;
    void RunInSimulationWindow(const std::function<void()>& work) override;
    void Wait(double seconds) override;
    void Beep() override;
    void ShowMessage(std::string_view text, std::string_view title) override;
    void InsertAfterEditorSelection(const std::string& crlfText) override;

private:
    MachineState& m;
    RunViews m_views;
    // Yield bookkeeping: events are processed only when some milliseconds have passed since the
    // last time.
    std::chrono::steady_clock::time_point m_lastEventProcessing{};
};

} // namespace corvane
