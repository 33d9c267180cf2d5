// Printing: the split of a printout into pages, a real print job written to a PDF file (so the
// page breaks happen in a real printer's layout), and the silence of the default-printer sink
// where there is no printer.
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/printing.h"
#include "model/machine_state.h"
#include "model/printout.h"

using namespace corvane;

namespace {

std::vector<PrintLine> NumberedLines(int count) {
    std::vector<PrintLine> lines;
    for (int i = 0; i < count; ++i) lines.push_back({"line " + std::to_string(i), i % 7 == 0});
    return lines;
}

// Qt writes one "/Type /Page" object per page of a PDF (the page tree is "/Type /Pages").
int PdfPageCount(const QString& path) {
    QFile file(path);
    // Returns -1 when the file cannot be opened, which never equals an expected page count, so the
    // comparison fails.
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    // The negative lookahead rejects "/Pages" and any longer name that starts with "Page", so only
    // single page objects are counted. Reading the bytes as Latin-1 keeps each byte as one
    // character for matching.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Describes each visible top-level widget by its class and object name, so snapshots taken before
// and after an action show whether any window or dialog appeared.
QStringList VisibleTopLevels() {
    QStringList names;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            names << widget->metaObject()->className() + (":" + widget->objectName());
    return names;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies rows to the slot of
// the same name through QFETCH.
class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    void splitIntoPages_data();
    void splitIntoPages();
    void printJobBreaksPagesOnlyWhenThePageIsFull();
    void defaultPrinterSinkIsSilentWithoutAPrinter();
    void printAreaKeepsClearOfTheEdges_data();
    void printAreaKeepsClearOfTheEdges();
    void outcomeTexts_data();
    void outcomeTexts();
};

// The rows cover empty input, exact pages and partial pages. They also cover page sizes of zero or
// below, where each line is expected on a page of its own: 3 lines at size 0 give pages of 1, 1,
// 1.
void PrintingTest::splitIntoPages_data() {
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("linesPerPage");
    QTest::addColumn<QList<int>>("pageSizes");

    QTest::newRow("no lines, no pages") << 0 << 10 << QList<int>{};
    QTest::newRow("fewer than a page") << 5 << 10 << QList<int>{5};
    QTest::newRow("exactly one page") << 10 << 10 << QList<int>{10};
    QTest::newRow("one line over") << 11 << 10 << QList<int>{10, 1};
    QTest::newRow("several pages and a rest") << 25 << 10 << QList<int>{10, 10, 5};
    QTest::newRow("page too small for a line") << 3 << 0 << QList<int>{1, 1, 1};
    QTest::newRow("negative page size") << 2 << -4 << QList<int>{1, 1};
}

void PrintingTest::splitIntoPages() {
    QFETCH(int, lineCount);
    QFETCH(int, linesPerPage);
    QFETCH(QList<int>, pageSizes);

    const std::vector<PrintLine> lines = NumberedLines(lineCount);
    // Each page is expected to fill to linesPerPage before the next one starts, so 25 lines at 10
    // per page give 10, 10 and 5.
    const auto pages = SplitIntoPages(lines, linesPerPage);

    QList<int> sizes;
    std::vector<PrintLine> joined;
    for (const auto& page : pages) {
        sizes << static_cast<int>(page.size());
        // Joining the pages back together lets the test confirm that splitting drops, duplicates
        // and reorders no line.
        joined.insert(joined.end(), page.begin(), page.end());
    }
    QCOMPARE(sizes, pageSizes);
    // Every line once, in order, with its heading mark.
    QCOMPARE(joined.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QCOMPARE(joined[i].text, lines[i].text);
        QCOMPARE(joined[i].heading, lines[i].heading);
    }
}

void PrintingTest::printJobBreaksPagesOnlyWhenThePageIsFull() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A high-resolution PDF printer gives a real page layout on any machine. The output file name
    // set for each job below sends each job to its own PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const int linesPerPage = LinesPerPage(printer);
    // A page of the default paper in the default font holds a good many lines.
    QVERIFY2(linesPerPage > 20, qPrintable(QString::number(linesPerPage)));

    // The register and memory printout (three headings in it) repeated until it needs several
    // pages, and a job of exactly one full page: headings start no page of their own.
    MachineState m;
    InitMachineState(m);
    // Three memory columns of 64 rows make one printout long enough that five copies span several
    // pages.
    m.MemColCount = 3;
    m.MemRowCount = 64;
    m.MemColAddress = {0x1000, 0x2000, 0x3000};
    const std::vector<PrintLine> printout = MachineStatePrintout(m);
    std::vector<PrintLine> longPrintout;
    for (int copy = 0; copy < 5; ++copy)
        longPrintout.insert(longPrintout.end(), printout.begin(), printout.end());
    const std::vector<PrintLine> fullPage = NumberedLines(linesPerPage);
    const std::vector<PrintLine> oneOver = NumberedLines(linesPerPage + 1);

    // The jobs hold references to local vectors that outlive the loop. The long job expects the
    // ceiling of its line count over linesPerPage: 250 lines at 60 per page give (250 + 59) / 60 =
    // 5 pages, which shows that no heading forced an early break.
    const struct {
        const char* name;
        const std::vector<PrintLine>& lines;
        int pages;
    } jobs[] = {
        {"full", fullPage, 1},
        {"over", oneOver, 2},
        {"long", longPrintout,
         static_cast<int>((longPrintout.size() + static_cast<std::size_t>(linesPerPage) - 1) /
                          static_cast<std::size_t>(linesPerPage))},
    };
    for (const auto& job : jobs) {
        const QString path = dir.filePath(QString::fromLatin1(job.name) + ".pdf");
        printer.setOutputFileName(path);
        // Both the count the print job returns and the pages actually written to the PDF must
        // match, so the printing code's own count cannot drift from its output.
        QCOMPARE(PrintLinesOn(printer, job.lines), job.pages);
        QCOMPARE(PdfPageCount(path), job.pages);
    }

    // An empty job must report zero pages; its file is not inspected.
    QCOMPARE(PrintLinesOn(printer, {}), 0);
}

void PrintingTest::defaultPrinterSinkIsSilentWithoutAPrinter() {
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("This machine has a default printer; the test would print on it.");

    MachineState m;
    InitMachineState(m);
    m.MemColCount = 1;
    m.MemRowCount = 4;
    m.MemColAddress = {0xFFFE};
    // This snapshot is taken before printing, so any dialog the sink opens shows up as a
    // difference afterwards.
    const QStringList before = VisibleTopLevels();

    DefaultPrinterSink sink;
    const PrintOutcome state = sink.Print(MachineStatePrintout(m));
    const PrintOutcome program = sink.Print(ProgramPrintout("", "MVI A,12H\r\nHLT\r\n"));
    // Handling pending events lets any window queued for display become visible before the second
    // snapshot.
    QCoreApplication::processEvents();
    // Both the machine-state printout and a program printout must fail quietly with the no-printer
    // text.
    for (const PrintOutcome& outcome : {state, program}) {
        QVERIFY(!outcome.printed);
        QCOMPARE(PrintOutcomeText(outcome),
                 QStringLiteral("Nothing was printed: no printer is set up"));
    }

    QCOMPARE(VisibleTopLevels(), before);
    // Besides having no new visible window, no modal dialog may be left open.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// The rows expect 15 mm on each side when the printer margin is 0 or 4 mm, on either paper, and
// also with full page set. With a 22 mm printer margin they expect 22 mm.
void PrintingTest::printAreaKeepsClearOfTheEdges_data() {
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<qreal>("printerMarginMm"); // the margin the printer is set to
    QTest::addColumn<bool>("fullPage");
    QTest::addColumn<qreal>("expectedMm"); // the clear margin on each side
    QTest::newRow("A4, no printer margin") << QPageSize::A4 << 0.0 << false << 15.0;
    QTest::newRow("A4, 4 mm printer margin") << QPageSize::A4 << 4.0 << false << 15.0;
    QTest::newRow("Letter, 4 mm printer margin") << QPageSize::Letter << 4.0 << false << 15.0;
    QTest::newRow("A4, full page") << QPageSize::A4 << 0.0 << true << 15.0;
    QTest::newRow("A4, wider printer margin kept") << QPageSize::A4 << 22.0 << false << 22.0;
}

void PrintingTest::printAreaKeepsClearOfTheEdges() {
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(qreal, printerMarginMm);
    QFETCH(bool, fullPage);
    QFETCH(qreal, expectedMm);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(paper));
    // setPageMargins returns false when the margins are rejected, and checking it keeps a row from
    // silently running on the default margins.
    QVERIFY(printer.setPageMargins(
        QMarginsF(printerMarginMm, printerMarginMm, printerMarginMm, printerMarginMm),
        QPageLayout::Millimeter));
    printer.setFullPage(fullPage);

    // Where the painter's origin lies on the paper, and the paper, in millimetres.
    const QPageLayout layout = printer.pageLayout();
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    // With full page on, painter coordinates start at the sheet's corner; otherwise they start at
    // the corner of the paint rectangle inside the printer margins.
    const QPointF origin =
        fullPage ? sheet.topLeft() : layout.paintRect(QPageLayout::Millimeter).topLeft();
    const QRectF area = PrintArea(printer);
    // PrintArea is in device pixels relative to the painter origin. Dividing by dots per
    // millimetre maps it onto the sheet; a resolution of 1200 dpi, for example, gives about 47.24
    // pixels per millimetre.
    const qreal pixelsPerMm = printer.resolution() / 25.4;
    const QRectF onSheet(origin + area.topLeft() / pixelsPerMm, area.size() / pixelsPerMm);
    // A tolerance of 0.05 mm absorbs rounding between pixels and millimetres.
    const qreal tolerance = 0.05;
    QVERIFY2(qAbs(onSheet.left() - sheet.left() - expectedMm) < tolerance,
             qPrintable(QString::number(onSheet.left())));
    QVERIFY2(qAbs(onSheet.top() - sheet.top() - expectedMm) < tolerance,
             qPrintable(QString::number(onSheet.top())));
    QVERIFY2(qAbs(sheet.right() - onSheet.right() - expectedMm) < tolerance,
             qPrintable(QString::number(sheet.right() - onSheet.right())));
    QVERIFY2(qAbs(sheet.bottom() - onSheet.bottom() - expectedMm) < tolerance,
             qPrintable(QString::number(sheet.bottom() - onSheet.bottom())));
    // The page holds as many lines as fit between the top and bottom margins.
    QFont font(QStringLiteral("Courier New"));
    // The typewriter style hint makes Qt fall back to a fixed-pitch font when the named family is
    // absent.
    font.setStyleHint(QFont::TypeWriter);
    // Metrics taken against the printer use its resolution, so the line spacing is in the same
    // device pixels as the print area.
    const QFontMetricsF body(font, &printer);
    // With these two checks an area 100 high with spacing 10 accepts 9 or 10 lines: 10 × 10 ≤ 100,
    // and (8 + 2) × 10 > 100 fails, so 8 is rejected.
    QVERIFY(LinesPerPage(printer) * body.lineSpacing() <= area.height());
    QVERIFY((LinesPerPage(printer) + 2) * body.lineSpacing() > area.height());
}

// The rows cover a printer, a file, a failed job, and an empty destination that was not printed,
// which yields the no-printer text.
void PrintingTest::outcomeTexts_data() {
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QString>("text");
    QTest::newRow("printer") << true << "HP_LaserJet" << false << "Printed to HP_LaserJet";
    QTest::newRow("file") << true << "/home/me/out.pdf" << true
                          << "Printed to file /home/me/out.pdf";
    QTest::newRow("failed") << false << "HP_LaserJet" << false << "Printing to HP_LaserJet failed";
    QTest::newRow("no printer") << false << "" << false
                                << "Nothing was printed: no printer is set up";
}

void PrintingTest::outcomeTexts() {
    QFETCH(bool, printed);
    QFETCH(QString, destination);
    QFETCH(bool, toFile);
    QFETCH(QString, text);
    // PrintOutcome is built by aggregate initialisation in the order printed, destination, toFile.
    QCOMPARE(PrintOutcomeText({printed, destination, toFile}), text);
}

QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
