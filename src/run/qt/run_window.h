// frmRun, the simulation window: the message list, the two monitoring check boxes and the one
// button, whose action and caption follow the simulation's phase. It performs no simulation itself:
// each time it is shown it calls the simulation it was given, after it has become visible.
#pragma once

#include <functional>
#include <optional>

#include <QPoint>
#include <QRect>

#include <QDialog>

#include "model/machine_state.h"
#include "run/run_host.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace corvane {

class RunWindow : public QDialog {
    Q_OBJECT

public:
    RunWindow(MachineState& m, QWidget* parent = nullptr);

    // What one activation performs (the main window passes Simulate with its host), and what
    // follows every activation's work, whichever it was.
    void setSimulation(std::function<void()> simulation);
    void setAfterSimulation(std::function<void()> after);

    // Shows the window modally and returns when it is hidden again; the activation performs
    // `work` when given, the simulation otherwise. The first display centres it over its
    // parent; later ones keep the position the user left it at.
    void RunModal(std::function<void()> work = {});
    // The editor's area on the screen, which an animation's window keeps clear of while the user
    // has not placed the window themselves: the lines it lights must stay in view.
    void setEditorArea(std::function<QRect()> area);
    // Opens the window with its inside's top left at `position` from now on, as if the user had
    // left it there: the place remembered from an earlier session.
    void PlaceAt(const QPoint& position);
    // Where the user left the window (its inside's top left), once they have moved it away from
    // where it first opened.
    std::optional<QPoint> userPosition() const;

    void ClearProgressList();
    void AppendProgressLine(const QString& line);
    void setRunPhase(RunPhase phase);
    void setMonitorChecks(bool memory, bool registers);
    // The animation's speed: instructions per second, or kFastestAnimation.
    void setAnimationSpeed(int speed);
    void HideWindow();

    QListWidget* lstProgress() const { return m_lstProgress; }
    QPushButton* btnStop() const { return m_btnStop; }
    QCheckBox* chkMonitorMem() const { return m_chkMonitorMem; }
    QCheckBox* chkMonitorReg() const { return m_chkMonitorReg; }
    // The animation's speed; shown only while the activation animates.
    QSpinBox* spnSpeed() const { return m_spnSpeed; }
    QCheckBox* chkFastest() const { return m_chkFastest; }
    // True while the activation's simulation is being performed.
    bool isSimulating() const { return m_simulating; }

    // The close box and Escape act exactly as the button.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // F9 pauses a run, as it does outside the window.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void btnStop_Click();
    void PerformSimulation();
    void CentreOverParent();
    // Moves the window, where the screen has room, beside the editor rather than over it.
    void PlaceBesideEditor();
    // The speed the two controls say, written to the machine state at once.
    void ApplySpeed();

    MachineState& m;
    std::function<void()> m_simulation;
    std::function<void()> m_afterSimulation;
    std::function<QRect()> m_editorArea;
    // The current activation's own work, when it has one.
    std::function<void()> m_work;
    QLabel* m_lblCompilerMessages = nullptr;
    QListWidget* m_lstProgress = nullptr;
    QCheckBox* m_chkMonitorMem = nullptr;
    QCheckBox* m_chkMonitorReg = nullptr;
    QPushButton* m_btnStop = nullptr;
    QWidget* m_speedRow = nullptr;
    QSpinBox* m_spnSpeed = nullptr;
    QCheckBox* m_chkFastest = nullptr;
    RunPhase m_phase = RunPhase::Compiling;
    bool m_positioned = false;
    // Where the window's inside was put before the user could move it.
    QPoint m_placedAt;
    bool m_userPlaced = false;
    // Where the window's inside was when it was last hidden.
    QPoint m_hiddenAt;
    bool m_activationPending = false;
    bool m_simulating = false;
    bool m_hiding = false;
};

} // namespace corvane
