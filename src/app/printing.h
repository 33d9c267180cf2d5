// Printing of the program's printouts. The main window hands a printout's lines to a PrintSink;
// the real sink prints them on the system's default printer without any dialog, and tests put a
// recording sink in its place.
#pragma once

#include <vector>

#include <QRectF>
#include <QString>

#include "model/printout.h"

class QPrinter;

namespace corvane {

// What became of one print job, for the status bar.
struct PrintOutcome {
    bool printed = false;
    // The printer's name, or the file a printer set to print to a file wrote; empty when there
    // was no printer to print on.
    QString destination;
    bool toFile = false;
};

// "Printed to NAME", "Printed to file PATH", or why nothing was printed.
QString PrintOutcomeText(const PrintOutcome& outcome);

class PrintSink {
public:
    virtual ~PrintSink() = default;
    // One call is one print job.
    virtual PrintOutcome Print(const std::vector<PrintLine>& lines) = 0;
};

// Prints on QPrinterInfo::defaultPrinter() in "Courier New" (or another fixed-pitch font where
// that one is missing), at the printer's default page size, headings in bold. No failure (no
// printer, an invalid printer, a job that cannot start or be drawn) shows a dialog; the outcome
// says what happened.
class DefaultPrinterSink : public PrintSink {
public:
    PrintOutcome Print(const std::vector<PrintLine>& lines) override;
};

// The clear margin on every side of the paper. Printers cannot print right up to the edge of
// the sheet; a margin the printer itself needs is kept where it is wider.
constexpr qreal kPrintMarginMm = 15.0;

// The rectangle the lines are printed in, in the coordinates a QPainter on `printer` uses: the
// paper less kPrintMarginMm, or less the printer's own margins where those are wider.
QRectF PrintArea(const QPrinter& printer);

// Splits the lines into pages of `linesPerPage` lines each (at least one line per page, so a
// page too small for a single line still makes progress); the last page holds the rest. No
// lines give no pages.
std::vector<std::vector<PrintLine>> SplitIntoPages(const std::vector<PrintLine>& lines,
                                                   int linesPerPage);

// How many printed lines fit on one page of `printer` (at least one): the height of its
// PrintArea over the taller of the body and heading fonts' line spacing.
int LinesPerPage(QPrinter& printer);

// Prints the lines as one job on `printer` (a system printer, or a QPrinter writing a PDF file):
// one text line under the other from the top of the PrintArea, LinesPerPage lines to a
// page, so a new page starts only when the next line would run past the bottom. Returns the
// number of pages printed; 0 when there are no lines, or when the job could not be started, a
// page could not be begun or the job failed. Never throws.
int PrintLinesOn(QPrinter& printer, const std::vector<PrintLine>& lines);

} // namespace corvane
