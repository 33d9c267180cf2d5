// Shared fixtures for the core's tests: the real instruction set, a machine, and a host
// that records what the core asked of the user interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/instruction_set.h"
#include "model/machine_state.h"
#include "run/run_host.h"

namespace corvane::testing {

// The project's own InstSet.Dat, loaded once.
const InstructionSet& RealInstructionSet();

// Host that keeps the editor text and records every call the tests look at.
class RecordingHost : public RunHost {
public:
    std::string text;
    std::vector<std::string> progress;
    std::vector<std::string> status;
    std::string tstateText;
    std::vector<std::pair<int, int>> selections;
    std::vector<std::string> messages; // "title|text"
    std::vector<std::string> captions;
    int dumpUpdates = 0;
    int registerRedraws = 0;
    int rebuilds = 0;
    int yields = 0;
    int beeps = 0;
    int hides = 0;
    bool readOnly = false;
    int editorRewrites = 0;

    std::string EditorText() override { return text; }
    void SetEditorText(const std::string& crlfText) override { text = crlfText; ++editorRewrites; }
    void SelectEditorRange(int start, int length) override { selections.emplace_back(start, length); }
    void ClearEditorSelection() override { selections.emplace_back(-1, 0); }
    void SetEditorReadOnly(bool value) override { readOnly = value; }
    void AppendProgress(std::string_view line) override { progress.emplace_back(line); }
    void ClearProgress() override { progress.clear(); }
    void SetStatusText(std::string_view value) override { status.emplace_back(value); }
    void SetTStateText(std::string_view value) override { tstateText = value; }
    void UpdateDumpCell(int, int, std::uint8_t) override { ++dumpUpdates; }
    void ShowRegisters(bool) override { ++registerRedraws; }
    void RebuildMemoryGrid() override { ++rebuilds; }
    void Yield() override { ++yields; }
    void Beep() override { ++beeps; }
    void HideSimulationWindow() override { ++hides; }
    void SetStopCaption(std::string_view caption) override { captions.emplace_back(caption); }
    void ShowMessage(std::string_view message, std::string_view title) override {
        messages.push_back(std::string(title) + "|" + std::string(message));
    }
};

// A machine after start-up, with `source` (lines joined with CR LF) in the host's editor.
struct Machine {
    std::unique_ptr<MachineState> state = std::make_unique<MachineState>();
    RecordingHost host;
    MachineState& m = *state;

    explicit Machine(const std::string& source = {});
    // Assembles the editor text; returns the assembler's result.
    bool Assemble();
    // Assembles and runs from EntryAddress like a continuous run, breakpoints ignored.
    void Run(std::uint64_t maxInstructions = 1'000'000);
};

// Joins lines with CR LF, the editor's line break, including after the last.
std::string Lines(std::initializer_list<const char*> lines);

} // namespace corvane::testing
