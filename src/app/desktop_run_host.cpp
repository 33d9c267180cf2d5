/*
 * Carries out the run logic's requests on the main window's widgets, each call forwarded to the
 * editor, register panel, memory grid, status labels or simulation window held in RunViews, so
 * setViews must come before any call. Yield throttles event processing to once per 4 ms, and Wait
 * and RunInSimulationWindow reset that clock.
 */
#include "app/desktop_run_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include "run/qt/run_window.h"
#include "views/code_editor.h"
#include "views/editor_text.h"
#include "views/memory_grid.h"
#include "views/register_panel.h"

namespace corvane {

namespace {

// A continuous run yields by its own clock every few milliseconds, the assembler every 100
// lines; events wait for the interval either way.
constexpr std::chrono::milliseconds kEventProcessingInterval{4};

} // namespace

DesktopRunHost::DesktopRunHost(MachineState& machine) : m(machine) {}

void DesktopRunHost::ShowRegisters(bool duringRun) {
    m_views.registers->ShowRegisters(!duringRun);
    m_views.memory->ShowPointers();
    // During a run the T-state panel is left alone and refreshed only once the run stops.
    if (!duringRun) m_views.statusPanel2->setText(QString::fromStdString(TStateText(m)));
}

void DesktopRunHost::RebuildMemoryGrid() { m_views.memory->RebuildMemoryGrid(); }

void DesktopRunHost::MemoryWritten(const DirtyRange& written) {
    m_views.memory->MemoryWritten(written);
}

void DesktopRunHost::MarkChangesSinceStop() { m_views.memory->MarkChangesSinceStop(); }

void DesktopRunHost::ClearChangeMarks() { m_views.memory->ClearChangeMarks(); }

void DesktopRunHost::Yield() {
    const auto now = std::chrono::steady_clock::now();
    // With the last processing at time 0, yields at 1 ms and 3 ms return at once and one at 5 ms
    // processes events.
    if (now - m_lastEventProcessing < kEventProcessingInterval) return;
    QCoreApplication::processEvents();
    // The time is taken after processing, so time spent handling events does not count towards the
    // next interval.
    m_lastEventProcessing = std::chrono::steady_clock::now();
}

std::string DesktopRunHost::EditorText() { return m_views.editor->crlfText(); }

void DesktopRunHost::AppendEditorLineBreak() { m_views.editor->AppendLineBreak(); }

void DesktopRunHost::SelectEditorRange(int start, int length) {
    m_views.editor->SelectCrlfRange(start, length);
}

void DesktopRunHost::ShowCompileError(int start, int /*end*/, std::string_view text) {
    CodeEditor& editor = *m_views.editor;
    // An empty message clears the error mark and reports a freshly loaded program, so the editor's
    // margin can be refilled.
    if (text.empty()) {
        editor.ClearErrorMark();
        if (m_views.programLoaded) m_views.programLoaded();
        return;
    }
    // The start offset counts CRLF line breaks, so it is converted to a document position before
    // its line is found.
    const int position = FromCrlfPosition(*editor.document(), start);
    editor.MarkErrorLine(editor.document()->findBlock(position).blockNumber(), FromLatin1(text));
}

void DesktopRunHost::ClearEditorSelection() { m_views.editor->ClearSelectionKeepCaret(); }

void DesktopRunHost::SetEditorReadOnly(bool readOnly) {
    m_views.editor->setLocked(readOnly);
    // The status-bar indicator is shown exactly while the editor is locked.
    m_views.lockIndicator->setVisible(readOnly);
}

void DesktopRunHost::AppendProgress(std::string_view line) {
    m_views.runWindow()->AppendProgressLine(FromLatin1(line));
}

void DesktopRunHost::SetStatusText(std::string_view text) {
    m_views.statusPanel1->setText(FromLatin1(text));
}

void DesktopRunHost::SetTStateText(std::string_view text) {
    m_views.statusPanel2->setText(FromLatin1(text));
}

void DesktopRunHost::ClearProgress() { m_views.runWindow()->ClearProgressList(); }

void DesktopRunHost::SetRunPhase(RunPhase phase) { m_views.runWindow()->setRunPhase(phase); }

void DesktopRunHost::SetMonitorChecks(bool memory, bool registers) {
    m_views.runWindow()->setMonitorChecks(memory, registers);
}

void DesktopRunHost::HideSimulationWindow() { m_views.runWindow()->HideWindow(); }

// Shows the window with nothing to run.
void DesktopRunHost::ShowSimulationWindow() { RunInSimulationWindow({}); }

void DesktopRunHost::RunInSimulationWindow(const std::function<void()>& work) {
    // The first yield of the simulation processes events, so its first messages show at once.
    m_lastEventProcessing = {};
    m_views.runWindow()->RunModal(work);
    // Runs only after RunModal returns, once the simulation window is closed.
    m_views.returnToEditor();
}

void DesktopRunHost::Wait(double seconds) {
    if (seconds <= 0) {
        QCoreApplication::processEvents();
    } else {
        // Asleep in an event loop until the timer, so that the wait costs no processor time and
        // the windows stay live.
        QEventLoop loop;
        // Rounded to whole milliseconds: 0.0126 s gives 13.1, cut to 13 ms.
        QTimer::singleShot(static_cast<int>(seconds * 1000.0 + 0.5), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    // Counts the wait as event processing, so the next Yield does not process again at once.
    m_lastEventProcessing = std::chrono::steady_clock::now();
}

void DesktopRunHost::Beep() { QApplication::beep(); }

void DesktopRunHost::ShowMessage(std::string_view text, std::string_view title) {
    m_views.showMessage(
        {QMessageBox::Information, FromLatin1(title), FromLatin1(text), QMessageBox::Ok});
}

void DesktopRunHost::InsertAfterEditorSelection(const std::string& crlfText) {
    // The text arrives with CRLF line breaks and is converted to the editor's own before
    // insertion.
    m_views.editor->InsertAfterSelection(FromCrlfText(crlfText));
    m_views.editor->setFocus();
}

} // namespace corvane
