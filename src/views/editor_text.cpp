#include "views/editor_text.h"

#include <QTextDocument>

namespace corvane {

std::string ToCrlfText(const QString&) { return {}; }
QString FromCrlfText(const std::string&) { return {}; }
int ToCrlfPosition(const QTextDocument&, int qtPosition) { return qtPosition; }
int FromCrlfPosition(const QTextDocument&, int crlfPosition) { return crlfPosition; }

} // namespace corvane
