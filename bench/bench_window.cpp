// A continuous run through the real simulation window against the engine alone, in one process
// on Qt's offscreen platform, for each of no monitoring, "Monitor memory" and "Monitor
// registers". Prints one line per way, "monitor memory: window / engine = 93.4 %", with the
// rates behind it on the error stream; nothing here asserts on time.
//
//   corvane-bench-window [outer-count]   (hexadecimal, default BF: about 50 million instructions)
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "app/main_window.h"
#include "assembler/assemble_program.h"
#include "bench_programs.h"
#include "run/qt/run_window.h"
#include "run/simulation.h"
#include "views/code_editor.h"
#include "views/editor_text.h"

using namespace corvane;

using corvane::bench::Now;

namespace {

// The same counter storing its low byte on every pass, for the memory monitoring.
std::string StoringLoop(const std::string& outer) {
    return "        MVI E," + outer +
           "\r\n"
           "OUTER:  LXI B,0FFFFH\r\n"
           "INNER:  DCX B\r\n"
           "        MOV A,C\r\n"
           "        STA 1000H\r\n"
           "        MOV A,B\r\n"
           "        ORA C\r\n"
           "        JNZ INNER\r\n"
           "        DCR E\r\n"
           "        JNZ OUTER\r\n"
           "        HLT\r\n";
}

struct Measure {
    std::uint64_t instructions = 0;
    double seconds = 0;
    double rate() const { return static_cast<double>(instructions) / seconds / 1e6; }
};

// The engine alone, as the run loop of a simulation drives it, with a host that does nothing.
Measure RunEngine(const InstructionSet& table, const std::string& source, bool monitorMemory) {
    corvane::MachineHost host;
    std::string error;
    const auto machine = corvane::bench::AssembledMachine(table, host, source, error);
    if (!machine) {
        std::fprintf(stderr, "assembly failed: %s\n", error.c_str());
        return {};
    }
    MachineState& m = *machine;
    m.MonitorMemory = monitorMemory;
    m.MonitorRegisters = false;
    m.PC = static_cast<std::uint16_t>(m.EntryAddress);
    m.TStates = 0;
    m.Running = true;
    const double start = Now();
    Measure result;
    result.instructions = RunLoop(m, table, host, true);
    result.seconds = Now() - start;
    return result;
}

// Runs `command` (which opens the simulation window), calling `whileOpen` once the window shows
// `caption`, and clicking Close when the simulation has ended. Returns the seconds from the
// command to the end of the simulation.
double DriveWindow(MainWindow& window, const std::function<void()>& command,
                   const std::function<void(RunWindow&)>& whileOpen = {}) {
    RunWindow* run = window.frmRun();
    double ended = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!run->isVisible()) return;
        if (whileOpen) whileOpen(*run);
        if (run->btnStop()->text() == "Close" && !run->isSimulating()) {
            if (ended == 0) ended = Now();
            run->btnStop()->click();
        }
    });
    closer.start(0);
    const double start = Now();
    command();
    closer.stop();
    if (ended == 0) ended = Now();
    return ended - start;
}

// The program through the real windows: typed into the editor, assembled by Compile (where the
// monitoring boxes are set as asked), then timed from the Run command to the end of its run.
Measure RunThroughWindow(MainWindow& window, const std::string& source, std::uint64_t instructions,
                         bool monitorMemory, bool monitorRegisters) {
    window.txtCode()->setPlainText(FromCrlfText(source));
    DriveWindow(
        window, [&] { window.mnuCompile_Click(); },
        [&](corvane::RunWindow& run) {
            if (run.chkMonitorMem()->isChecked() != monitorMemory) run.chkMonitorMem()->click();
            if (run.chkMonitorReg()->isChecked() != monitorRegisters) run.chkMonitorReg()->click();
        });
    Measure result;
    result.instructions = instructions;
    result.seconds = DriveWindow(window, [&] { window.mnuRun_Click(); });
    if (window.statusPanelText(1) != "Execution finished")
        std::fprintf(stderr, "the run ended with: %s\n", qPrintable(window.statusPanelText(1)));
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string outer = argc > 1 ? std::string(argv[1]) + "H" : "0BFH";
    const std::string leadingZero = (outer[0] >= 'A' && outer[0] <= 'F') ? "0" : "";

    MainWindow window;
    window.setMessageHandler([](const MessageRequest& request) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(request.text));
        return QMessageBox::Ok;
    });
    if (!window.StartUp(QCoreApplication::applicationDirPath() + "/InstSet.Dat", QString()))
        return 1;
    const InstructionSet& table = window.instructionSet();

    // Each way of watching against the engine alone on the same storing loop, best of three
    // for both, interleaved, so that neither pays for a cold start.
    const std::string storing = StoringLoop(leadingZero + outer);
    struct Way {
        const char* name;
        bool memory;
        bool registers;
    };
    const Way ways[] = {{"no monitoring", false, false},
                        {"monitor memory", true, false},
                        {"monitor registers", false, true}};
    for (const Way& way : ways) {
        Measure engine, windowed;
        for (int round = 0; round < 3; ++round) {
            const Measure e = RunEngine(table, storing, false);
            if (round == 0 || e.rate() > engine.rate()) engine = e;
            const Measure w =
                RunThroughWindow(window, storing, e.instructions, way.memory, way.registers);
            if (round == 0 || w.rate() > windowed.rate()) windowed = w;
        }
        std::fprintf(stderr,
                     "%-20s engine %8.2f M instr/s, window %8.2f M instr/s (%llu instructions)\n",
                     way.name, engine.rate(), windowed.rate(),
                     static_cast<unsigned long long>(engine.instructions));
        std::printf("%s: window / engine = %.1f %%\n", way.name,
                    100.0 * windowed.rate() / engine.rate());
    }
    return 0;
}
