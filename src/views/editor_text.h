// Conversion between the editor's text (a line break is one character) and the CR LF text the
// assembler and the run logic work on (a line break is two characters), for whole texts and for
// single positions.
#pragma once

#include <string>
#include <string_view>

#include <QString>

class QTextDocument;

namespace corvane {

// '\n' and U+2029 become "\r\n"; every other UTF-16 unit becomes one byte (Latin-1, '?' above
// 0xFF), so that positions correspond one to one apart from line breaks.
std::string ToCrlfText(const QString& text);

// "\r\n" (and a lone '\n' or '\r') becomes one line break; bytes are read as Latin-1.
QString FromCrlfText(const std::string& crlf);

// CR LF, a lone LF and a lone CR each become one '\n', in one pass over the text.
QString UnifyLineBreaks(const QString& text);

// The core's single-byte text (messages, captions, printouts) as Qt text.
QString FromLatin1(std::string_view text);

// Position in `doc` -> position in its CR LF text (adds one for every line break before it).
int ToCrlfPosition(const QTextDocument& doc, int qtPosition);

// Position in the CR LF text -> position in `doc`. A position between CR and LF maps to the end
// of that line; positions past the end map to the end of the document.
int FromCrlfPosition(const QTextDocument& doc, int crlfPosition);

} // namespace corvane
