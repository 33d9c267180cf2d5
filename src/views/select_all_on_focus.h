// Input boxes whose text is selected whenever they gain the focus, so that typing replaces the
// old value: the register boxes, the dump's entry box and the dialogs' boxes.
#pragma once

class QLineEdit;

namespace corvane {

void SelectAllOnFocus(QLineEdit* box);

} // namespace corvane
