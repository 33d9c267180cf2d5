#include "app/printing.h"

#include <algorithm>
#include <exception>

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include "views/editor_text.h"

namespace corvane {

namespace {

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

QString PrintOutcomeText(const PrintOutcome& outcome) {
    if (outcome.destination.isEmpty())
        return QStringLiteral("Nothing was printed: no printer is set up");
    if (!outcome.printed) return QStringLiteral("Printing to %1 failed").arg(outcome.destination);
    return (outcome.toFile ? QStringLiteral("Printed to file %1") : QStringLiteral("Printed to %1"))
        .arg(outcome.destination);
}

QRectF PrintArea(const QPrinter& printer) {
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter); // converts the margins and the minimum margins
    const QMarginsF own = layout.margins();
    const QMarginsF least = layout.minimumMargins();
    auto side = [](qreal printerMm, qreal minimumMm) {
        return std::max({kPrintMarginMm, printerMm, minimumMm});
    };
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF area =
        paper.adjusted(side(own.left(), least.left()), side(own.top(), least.top()),
                       -side(own.right(), least.right()), -side(own.bottom(), least.bottom()));
    // A painter's origin is the corner of the printer's page rectangle, unless it prints on the
    // full page.
    const QPointF origin =
        printer.fullPage() ? paper.topLeft() : layout.paintRect(QPageLayout::Millimeter).topLeft();
    const qreal toPixels = printer.resolution() / 25.4;
    const QRectF painterArea = area.translated(-origin);
    return {painterArea.topLeft() * toPixels, painterArea.size() * toPixels};
}

int LinesPerPage(QPrinter& printer) {
    const LineSlot slot = LineSlotOn(printer);
    if (slot.height <= 0) return 1;
    return std::max(1, static_cast<int>(PrintArea(printer).height() / slot.height));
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
    if (lines.empty()) return 0;
    try {
        QPainter painter;
        if (!painter.begin(&printer)) return 0;

        const QFont body = BodyFont();
        const QFont heading = HeadingFont();
        const LineSlot slot = LineSlotOn(printer);
        const QRectF area = PrintArea(printer);
        // A line too long for the page is cut at the margin, not at the edge of the sheet.
        painter.setClipRect(area);
        const auto pages = SplitIntoPages(lines, LinesPerPage(printer));
        for (std::size_t page = 0; page < pages.size(); ++page) {
            if (page > 0 && !printer.newPage()) {
                painter.end();
                return 0;
            }
            qreal baseline = area.top() + slot.ascent;
            for (const PrintLine& line : pages[page]) {
                painter.setFont(line.heading ? heading : body);
                painter.drawText(QPointF(area.left(), baseline), FromLatin1(line.text));
                baseline += slot.height;
            }
        }
        if (!painter.end()) return 0;
        return printer.printerState() == QPrinter::Error ? 0 : static_cast<int>(pages.size());
    } catch (const std::exception&) {
        // Printing is best effort: a failed job leaves the program as it was.
        return 0;
    }
}

PrintOutcome DefaultPrinterSink::Print(const std::vector<PrintLine>& lines) {
    PrintOutcome outcome;
    try {
        const QPrinterInfo target = QPrinterInfo::defaultPrinter();
        if (target.isNull()) return outcome;
        outcome.destination = target.printerName();
        QPrinter printer(target, QPrinter::HighResolution);
        if (!printer.isValid()) return outcome;
        if (!printer.outputFileName().isEmpty()) {
            outcome.destination = printer.outputFileName();
            outcome.toFile = true;
        }
        outcome.printed = PrintLinesOn(printer, lines) > 0;
    } catch (const std::exception&) {
        // As above: nothing changes, and the outcome says nothing was printed.
        outcome.printed = false;
    }
    return outcome;
}

} // namespace corvane
