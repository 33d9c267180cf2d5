#include "engine/execute.h"

#include <algorithm>

namespace corvane {

namespace {

// The line of `pc` where ;ORG made several lines assemble there, as a search of the line map
// finds it: `fromLine` itself when `takeFromLine` and it holds `pc` (the line after the one
// just executed), otherwise the nearest such line before `fromLine`, then the first from it on.
int SearchSharedAddress(const MachineState& m, int fromLine, int pc, bool takeFromLine) {
    const auto& codes = m.CodeLines;
    const auto from = static_cast<std::size_t>(
        std::lower_bound(codes.begin(), codes.end(), fromLine,
                         [](const CodeLine& code, int line) { return code.Line < line; }) -
        codes.begin());
    if (takeFromLine && from < codes.size() && codes[from].Line == fromLine &&
        codes[from].Address == pc)
        return fromLine;
    for (std::size_t i = from; i-- > 0;)
        if (codes[i].Address == pc) return codes[i].Line;
    for (std::size_t i = from; i < codes.size() && codes[i].Line <= m.LineCount; ++i)
        if (codes[i].Address == pc) return codes[i].Line;
    return 0;
}

// Sets CurrentLine to the line of PC after an instruction on line `lastLine` (or, with
// locateOnly, with nothing executed). A program that has just ended (HLT) only steps the line
// on by one. Returns false when PC has no line: then CurrentLine is the line after `lastLine`.
bool TrackLine(MachineState& m, int lastLine, bool locateOnly, bool stepMode) {
    if (!m.Running && m.RuntimeErrorText.empty()) {
        m.CurrentLine = !locateOnly && lastLine < m.LineCount ? lastLine + 1 : lastLine;
        return true;
    }
    int found = m.AddressLine[m.PC];
    // One unsigned test covers no line, several lines, and a line past the program's end.
    if (static_cast<unsigned>(found - 1) >= static_cast<unsigned>(m.LineCount)) {
        // The line after the one just executed, where the search for a shared address starts.
        const int next = !locateOnly && lastLine < m.LineCount ? lastLine + 1 : lastLine;
        found = found == kSeveralLines
                    ? SearchSharedAddress(m, next, m.PC, !locateOnly && !stepMode)
                    : 0;
        if (found <= 0 || found > m.LineCount) {
            m.CurrentLine = next;
            return false;
        }
    }
    m.CurrentLine = found;
    return true;
}

// The line of the instruction at `address` that ran after `lineBefore`.
int LineOfExecuted(const MachineState& m, std::uint16_t address, int lineBefore) {
    const int entry = m.AddressLine[address];
    if (entry >= 1 && entry <= m.LineCount) return entry;
    if (entry == kSeveralLines) {
        const int next = lineBefore < m.LineCount ? lineBefore + 1 : lineBefore;
        if (const int found = SearchSharedAddress(m, next, address, true); found > 0) return found;
    }
    return lineBefore;
}

} // namespace

void PrepareLineMap(MachineState& m) {
    if (m.LineCount < 0) {
        m.LineCount = 0;
        m.AddressLine.clear();
    }
    if (m.AddressLine.size() != 0x10000) BuildAddressLines(m);
    if (m.CurrentLine < 0 || m.CurrentLine > m.LineCount) m.CurrentLine = 0;
}

void ExecuteInstruction(MachineState& m, const InstructionSet& table, MachineHost& host,
                        bool locateOnly) {
    PrepareLineMap(m);
    const int lastLine = m.CurrentLine;
    if (!locateOnly) {
        // The dump's rule as it stood when the instruction stored its bytes.
        const bool showStores = m.MonitorMemory || !m.Running || m.StepMode;
        DirtyRange written;
        Cpu(m, table, host).Step(written);
        if (showStores && !written.Empty()) host.MemoryWritten(written);
    }
    const bool running = m.Running;
    if (!TrackLine(m, lastLine, locateOnly, m.StepMode)) {
        // A shared address whose search found no line: the table and the line records
        // disagree, which a hand-edited state can do; the run cannot go on from there.
        if (!locateOnly && running) {
            m.RuntimeErrorText = kMissingHlt;
            m.Running = false;
        }
        return;
    }
    if (m.Running && (locateOnly || m.StepMode)) {
        if (const CodeLine* code = m.CodeLineAt(m.CurrentLine))
            host.SelectEditorRange(code->Start, code->Span() - 1);
    }
}

void SettleRunLine(MachineState& m, const RunResult& result, int lineBefore) {
    if (result.Executed == 0) return;
    // The first instruction of a run counts as on the line the run started from, as a step
    // from there does.
    const int lastLine =
        result.Executed == 1 ? lineBefore : LineOfExecuted(m, result.LastAddress, lineBefore);
    if (!TrackLine(m, lastLine, false, false) && m.Running) {
        m.RuntimeErrorText = kMissingHlt;
        m.Running = false;
    }
}

} // namespace corvane
