#include "app/printing.h"

#include <algorithm>
#include <exception>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

namespace corvane {

namespace {

// The printouts hold the program's single-byte text, as the editor and program files do.
QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Only the family is chosen; the size stays the default one. The style hint lets a fixed-pitch
// font stand in where Courier New is not installed.
QFont BodyFont() {
    QFont body(QStringLiteral("Courier New"));
    body.setStyleHint(QFont::TypeWriter);
    return body;
}

QFont HeadingFont() {
    QFont heading = BodyFont();
    heading.setBold(true);
    return heading;
}

// Bold and regular lines take the same slot, so the rows stay evenly spaced.
struct LineSlot {
    qreal height = 0;
    qreal ascent = 0;
};

LineSlot LineSlotOn(QPrinter& printer) {
    const QFontMetricsF body(BodyFont(), &printer);
    const QFontMetricsF heading(HeadingFont(), &printer);
    return {std::max(body.lineSpacing(), heading.lineSpacing()),
            std::max(body.ascent(), heading.ascent())};
}

} // namespace

int LinesPerPage(QPrinter& printer) {
    const LineSlot slot = LineSlotOn(printer);
    if (slot.height <= 0)
        return 1;
    return std::max(1, static_cast<int>(printer.height() / slot.height));
}

std::vector<std::vector<PrintLine>> SplitIntoPages(const std::vector<PrintLine>& lines,
                                                   int linesPerPage) {
    const std::size_t perPage = static_cast<std::size_t>(std::max(linesPerPage, 1));
    std::vector<std::vector<PrintLine>> pages;
    for (std::size_t first = 0; first < lines.size(); first += perPage) {
        const std::size_t last = std::min(first + perPage, lines.size());
        pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(first),
                           lines.begin() + static_cast<std::ptrdiff_t>(last));
    }
    return pages;
}

int PrintLinesOn(QPrinter& printer, const std::vector<PrintLine>& lines) {
    if (lines.empty())
        return 0;
    try {
        QPainter painter;
        if (!painter.begin(&printer))
            return 0;

        const QFont body = BodyFont();
        const QFont heading = HeadingFont();
        const LineSlot slot = LineSlotOn(printer);
        const auto pages = SplitIntoPages(lines, LinesPerPage(printer));
        for (std::size_t page = 0; page < pages.size(); ++page) {
            if (page > 0 && !printer.newPage()) {
                painter.end();
                return 0;
            }
            qreal baseline = slot.ascent;
            for (const PrintLine& line : pages[page]) {
                painter.setFont(line.heading ? heading : body);
                painter.drawText(QPointF(0, baseline), Latin1(line.text));
                baseline += slot.height;
            }
        }
        if (!painter.end())
            return 0;
        return printer.printerState() == QPrinter::Error ? 0 : static_cast<int>(pages.size());
    } catch (const std::exception&) {
        // Printing is best effort: a failed job leaves the program as it was.
        return 0;
    }
}

void DefaultPrinterSink::Print(const std::vector<PrintLine>& lines) {
    try {
        const QPrinterInfo target = QPrinterInfo::defaultPrinter();
        if (target.isNull())
            return;
        QPrinter printer(target, QPrinter::HighResolution);
        if (!printer.isValid())
            return;
        PrintLinesOn(printer, lines);
    } catch (const std::exception&) {
        // As above: nothing is reported and nothing changes.
    }
}

} // namespace corvane
