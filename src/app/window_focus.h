// Getting the keyboard back for a window after a modal window came and went.
#pragma once

class QWidget;

namespace corvane {

// Makes `window` the window that receives the keyboard when the toolkit believes a hidden
// window still has it (or that none has). Does nothing while the focus is where it belongs.
void ReclaimKeyboard(QWidget& window);

} // namespace corvane
