// Shared fixtures for the core's tests: the real instruction set, a machine, and a host
// that records what the core asked of the user interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/run_host.h"

namespace corvane::testing {

// The project's own InstSet.Dat, loaded once.
const InstructionSet& RealInstructionSet();

// The text of the project's own InstSet.Dat.
std::string RealInstructionSetText();

// Host that keeps the editor text (the text Simulate reads) and records every call the tests
// look at.
class RecordingHost : public RunHost {
public:
    std::string text;
    std::vector<std::string> insertions;
    std::vector<std::string> progress;
    std::vector<std::string> status;
    std::string tstateText;
    std::vector<std::pair<int, int>> selections; // (-1, 0) records a cleared selection
    std::vector<std::string> messages;           // "title|text"
    std::vector<std::string> captions;
    std::vector<std::pair<int, int>> written;         // MemoryWritten ranges: first, last address
    std::vector<std::pair<bool, bool>> monitorChecks; // memory, registers
    int registerRedraws = 0;                          // ShowRegisters(false)
    int runRegisterRedraws = 0;                       // ShowRegisters(true)
    int rebuilds = 0;
    int yields = 0;
    int beeps = 0;
    int hides = 0;
    int simulationWindows = 0;
    int windowRuns = 0; // RunInSimulationWindow
    bool inWindow = false;
    std::vector<double> waits;
    bool readOnly = false;
    int editorLineBreaks = 0;
    // The dump's change-mark calls in order: 'M' MarkChangesSinceStop, 'C' ClearChangeMarks.
    std::string changeMarks;

    // Called after counting each yield, so a test can press Pause or Stop meanwhile.
    std::function<void(int yieldNumber)> onYield;
    // Called after recording each wait, so a test can pause or change the speed meanwhile.
    std::function<void(int waitNumber)> onWait;
    // Called when a command shows the simulation window (the window performs Simulate).
    std::function<void()> onShowSimulationWindow;
    // Called on each ShowRegisters(true), so a test can look at the machine the panel shows.
    std::function<void()> onRunRedraw;
    // Successive clock readings; once they run out the last one repeats, advanced by
    // clockStep seconds per further reading. Every reading is later by the time waited.
    std::vector<double> clock{0.0};
    double clockStep = 0.0;
    std::size_t clockReads = 0;
    double waited = 0.0;

    std::string EditorText() override { return text; }
    void AppendEditorLineBreak() override {
        text += "\r\n";
        ++editorLineBreaks;
    }
    void SelectEditorRange(int start, int length) override {
        selections.emplace_back(start, length);
    }
    void ClearEditorSelection() override { selections.emplace_back(-1, 0); }
    void SetEditorReadOnly(bool value) override { readOnly = value; }
    void AppendProgress(std::string_view line) override { progress.emplace_back(line); }
    void ClearProgress() override { progress.clear(); }
    void SetStatusText(std::string_view value) override { status.emplace_back(value); }
    void SetTStateText(std::string_view value) override { tstateText = value; }
    void MemoryWritten(const DirtyRange& range) override {
        written.emplace_back(range.First, range.Last);
    }
    void ShowRegisters(bool duringRun) override {
        ++(duringRun ? runRegisterRedraws : registerRedraws);
        if (duringRun && onRunRedraw) onRunRedraw();
    }
    void RebuildMemoryGrid() override { ++rebuilds; }
    void MarkChangesSinceStop() override { changeMarks += 'M'; }
    void ClearChangeMarks() override { changeMarks += 'C'; }
    void Yield() override {
        ++yields;
        if (onYield) onYield(yields);
    }
    void Beep() override { ++beeps; }
    void HideSimulationWindow() override { ++hides; }
    void ShowSimulationWindow() override {
        ++simulationWindows;
        if (onShowSimulationWindow) onShowSimulationWindow();
    }
    void RunInSimulationWindow(const std::function<void()>& work) override {
        ++windowRuns;
        inWindow = true;
        work();
        inWindow = false;
    }
    void Wait(double seconds) override {
        waits.push_back(seconds);
        waited += seconds;
        if (onWait) onWait(static_cast<int>(waits.size()));
    }
    void SetRunPhase(RunPhase phase) override { captions.emplace_back(StopCaption(phase)); }
    void SetMonitorChecks(bool memory, bool registers) override {
        monitorChecks.emplace_back(memory, registers);
    }
    double ClockSeconds() override {
        const double value =
            clockReads < clock.size()
                ? clock[clockReads]
                : clock.back() + clockStep * static_cast<double>(clockReads - clock.size() + 1);
        ++clockReads;
        return value + waited;
    }
    void ShowMessage(std::string_view message, std::string_view title) override {
        messages.push_back(std::string(title) + "|" + std::string(message));
    }
    void InsertAfterEditorSelection(const std::string& crlfText) override {
        insertions.push_back(crlfText);
    }

    std::string LastStatus() const { return status.empty() ? std::string() : status.back(); }
};

// A machine after start-up, with `source` in the host's editor.
struct Machine {
    std::unique_ptr<MachineState> state = std::make_unique<MachineState>();
    RecordingHost host;
    MachineState& m = *state;

    explicit Machine(const std::string& source = {});
    // Assembles the host's editor text as it stands and loads it; returns whether it assembled.
    // Yields to the host every 100 lines; a StopRequested set meanwhile cancels.
    bool Assemble();
    // Assembles and runs from EntryAddress like a continuous run, breakpoints ignored.
    void Run(std::uint64_t maxInstructions = 1'000'000);
    // Assembles and prepares a run from EntryAddress without executing anything.
    void Start();
    // ExecuteInstruction(false) once.
    void Execute();
    // Makes the host's simulation window perform Simulate on this machine.
    void ConnectSimulationWindow();
    // One simulation in the given mode, as the simulation window performs it.
    void Simulate(SimulationMode mode);
};

// Joins lines with CR LF, the editor's line break, including after the last.
std::string Lines(std::initializer_list<const char*> lines);

// Bytes as upper-case two-digit hexadecimal, separated by blanks.
std::string HexBytes(const MachineState& m, int address, int count);

} // namespace corvane::testing
