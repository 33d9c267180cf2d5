// The colours the program chooses itself, picked to suit the palette they are shown in: the
// long-standing light colours on a light desktop, and colours derived from the palette's own
// base and text colours on a dark one, so that every cell and mark stays readable.
#pragma once

#include <QColor>
#include <QPalette>

namespace corvane {

// True when the palette shows dark text areas (its Base colour is dark).
bool IsDarkPalette(const QPalette& palette);
// `from` moved the fraction `amount` (0 to 1) of the way to `to`.
QColor Mix(const QColor& from, const QColor& to, double amount);
// The contrast ratio of two colours, 1 (none) to 21 (black on white), by relative luminance.
double ContrastRatio(const QColor& first, const QColor& second);

// The memory dump: address cells (tinted yellow), data cells, the blank cells past FFFFh, and
// the text of every cell.
QColor AddressBackground(const QPalette& palette);
QColor DataBackground(const QPalette& palette);
QColor BlankAddressBackground(const QPalette& palette);
QColor BlankDataBackground(const QPalette& palette);
QColor DumpText(const QPalette& palette);
// A data cell whose byte the program changed between its last two stops.
QColor ChangedDataBackground(const QPalette& palette);
// The marks of the data cells PC, SP and HL point at, drawn over the cell's background.
enum class PointerMark { PC, SP, HL };
QColor PointerMarkColour(const QPalette& palette, PointerMark mark);

// The editor: the band behind the line with the caret, and the text area while it is locked.
QColor CurrentLineBackground(const QPalette& palette);
QColor LockedBackground(const QPalette& palette);

// A register whose value the last command changed.
QColor ChangedRegisterText(const QPalette& palette);

// The parts of a source line the editor colours, and the mark of a part the assembler rejects.
enum class SyntaxRole {
    Mnemonic,
    Register,
    Number,
    LabelDefinition,
    LabelReference,
    Directive,
    Comment,
    Rejected,
};
// The text colour of one part of a source line, readable on the palette's text area.
QColor SyntaxColour(const QPalette& palette, SyntaxRole role);

// A label that opens a link, on its window's background.
QColor LinkText(const QPalette& palette);

} // namespace corvane
