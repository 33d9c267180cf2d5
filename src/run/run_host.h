// What the run logic (the simulation and the CPU commands) needs from a user interface on top
// of the engine's host: the simulation window, message boxes and the beep.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/machine_host.h"

namespace corvane {

// The phase of a simulation, which decides what the simulation window's one button does:
// stop the assembly, pause the run, or close the window.
enum class RunPhase { Compiling, Running, Finished };

// The button's caption in each phase.
constexpr std::string_view StopCaption(RunPhase phase) {
    switch (phase) {
    case RunPhase::Compiling: return "Stop";
    case RunPhase::Running: return "Pause";
    case RunPhase::Finished: break;
    }
    return "Close";
}

class RunHost : public MachineHost {
public:
    // Simulation window.
    virtual void ClearProgress() {}
    virtual void SetRunPhase(RunPhase /*phase*/) {}
    virtual void SetMonitorChecks(bool /*memory*/, bool /*registers*/) {}
    virtual void HideSimulationWindow() {}
    // Shows the simulation window modally; showing it performs Simulate().
    virtual void ShowSimulationWindow() {}
    // Shows the simulation window modally with `work` performed instead of Simulate(), for a
    // command that has outgrown its quiet start; without a window, `work` is simply done.
    virtual void RunInSimulationWindow(const std::function<void()>& work) { work(); }
    // Waits about `seconds` while the user interface goes on processing its events (the pace
    // of an animation); 0 processes the pending events, redraws included, once.
    virtual void Wait(double /*seconds*/) {}

    virtual void Beep() {}

    // A modal message box with an OK button; an empty title means the application's title.
    virtual void ShowMessage(std::string_view /*text*/, std::string_view /*title*/) {}

    // Source editor: insert `crlfText` right after the selection, which is left as it was typed;
    // the caret ends after the insertion and the keyboard focus goes to the editor.
    virtual void InsertAfterEditorSelection(const std::string& /*crlfText*/) {}
};

} // namespace corvane
