#include "views/editor_text.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextDocument>

namespace corvane {

std::string ToCrlfText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) + 64);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == u'\n' || unit == QChar::ParagraphSeparator) {
            out += "\r\n";
        } else {
            // One byte per UTF-16 unit keeps every position one to one with the editor's.
            out += unit <= 0xFF ? static_cast<char>(unit) : '?';
        }
    }
    return out;
}

QString FromCrlfText(const std::string& crlf) {
    QString out;
    out.reserve(static_cast<qsizetype>(crlf.size()));
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        const char ch = crlf[i];
        if (ch == '\r') {
            if (i + 1 < crlf.size() && crlf[i + 1] == '\n') ++i;
            out += QChar(u'\n');
        } else {
            out += QChar(static_cast<char16_t>(static_cast<unsigned char>(ch)));
        }
    }
    return out;
}

QString UnifyLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            out += QChar(u'\n');
        } else {
            out += ch;
        }
    }
    return out;
}

QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int ToCrlfPosition(const QTextDocument& doc, int qtPosition) {
    // The document's last position is the block separator after the text; it is not text.
    const int end = std::max(doc.characterCount() - 1, 0);
    const int position = std::clamp(qtPosition, 0, end);
    // Block n starts after n line breaks, each one character longer in CR LF text.
    return position + doc.findBlock(position).blockNumber();
}

int FromCrlfPosition(const QTextDocument& doc, int crlfPosition) {
    if (crlfPosition <= 0) return 0;
    // Block n starts at CR LF position block.position() + n, which grows with n: find the last
    // block that starts at or before crlfPosition by bisection over block numbers.
    int low = 0;
    int high = std::min(doc.blockCount() - 1, doc.findBlock(crlfPosition).blockNumber());
    if (high < 0) high = doc.blockCount() - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (doc.findBlockByNumber(mid).position() + mid <= crlfPosition)
            low = mid;
        else
            high = mid - 1;
    }
    const QTextBlock block = doc.findBlockByNumber(low);
    const int offset = crlfPosition - (block.position() + low);
    // An offset past the line's text lies between CR and LF (or past the end): the line's end.
    return block.position() + std::min(offset, block.length() - 1);
}

} // namespace corvane
