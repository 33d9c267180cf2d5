// The program's face on screen: its logo, and the labels the splash and the About box are made
// of, one of them styled as a link to a web or mail address.
#pragma once

#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace corvane {

// The program's logo (an SVG resource) drawn at `side` x `side` device-independent pixels, in as
// many device pixels as the sharpest screen has; the window icons, the splash and the About box
// show the same picture.
QPixmap LogoPixmap(int side);

// A label with its object name.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text);

// Underlined, blue and with a pointing hand, as a link reads.
void StyleAsLink(QLabel* label);

} // namespace corvane
