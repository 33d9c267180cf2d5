#include "views/register_panel.h"

#include <QLabel>
#include <QLineEdit>

#include "model/machine_state.h"

namespace corvane {

RegisterPanel::RegisterPanel(MachineState& m, QWidget* parent) : QGroupBox(parent), m_(m) {}
void RegisterPanel::ShowRegisters() {}
void RegisterPanel::ShowFlags() {}
QLineEdit* RegisterPanel::txtReg(int index) const { return boxes_[static_cast<std::size_t>(index)]; }
QLabel* RegisterPanel::lblFlag(int index) const { return flags_[static_cast<std::size_t>(index)]; }
QLabel* RegisterPanel::lblFlagName(int index) const { return flagNames_[static_cast<std::size_t>(index)]; }
bool RegisterPanel::eventFilter(QObject* w, QEvent* e) { return QGroupBox::eventFilter(w, e); }
void RegisterPanel::commitBox(int) {}
void RegisterPanel::canonicalizeBox(int) {}
std::uint32_t RegisterPanel::boxValue(int) const { return 0; }
void RegisterPanel::setBoxText(int, const QString&) {}
void RegisterPanel::toggleFlag(int) {}

} // namespace corvane
