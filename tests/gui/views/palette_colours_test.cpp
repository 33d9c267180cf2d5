// The colours the program sets itself stay readable on light and dark desktops: every text it
// shows on a colour of its own keeps a clear contrast, and each mark stays visible against the
// plain background.
#include <cmath>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include "model/machine_state.h"
#include "views/code_editor.h"
#include "views/memory_grid_model.h"
#include "views/palette_colours.h"
#include "views/register_panel.h"

using namespace corvane;

namespace {

// A dark desktop palette of the usual kind: dark grey windows, near-black text areas.
QPalette DarkPalette() {
    // IsDarkPalette must report true for this palette. Every colour checked below picks its
    // variant from this palette, and the checks measure those colours against its Base, Text and
    // Window.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    return dark;
}

// A light palette whose text areas are not pure white.
QPalette LightPalette() {
    // Only four roles are set, so the others keep the default palette's colours. The
    // lightDesktopKeepsTheClassicColours test expects this palette to produce the fixed classic
    // colours.
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, QColor(250, 250, 250));
    light.setColor(QPalette::Text, Qt::black);
    return light;
}

// Readable text: the WCAG threshold for normal text.
constexpr double kReadable = 4.5;
// A background mark that can be told from the plain background, by its distance in RGB (a
// yellow tint hardly changes the brightness, so a contrast ratio would not see it).
constexpr double kVisibleMark = 24;

// Straight-line distance between two colours in RGB. It is 0 for equal colours and about 441.7 for
// black against white. For example, the classic address yellow (255,255,192) against the light
// Base (250,250,250) gives sqrt(25+25+3364), about 58.4, which is above kVisibleMark.
double Distance(const QColor& a, const QColor& b) {
    const double red = a.red() - b.red();
    const double green = a.green() - b.green();
    const double blue = a.blue() - b.blue();
    return std::sqrt(red * red + green * green + blue * blue);
}

} // namespace

// Checks the derived colours on several palettes, then checks that the memory grid model and the
// code editor actually hand those colours out, including after the application palette changes.
class PaletteColoursTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void everyColourIsReadable_data();
    void everyColourIsReadable();
    void widgetsUseThePaletteColours_data();
    void widgetsUseThePaletteColours();
    void lightDesktopKeepsTheClassicColours();
    void editorFollowsAPaletteSwitch();
};

// Runs after every test function and every data row. It puts back a default application palette,
// so a palette set by one test cannot leak into the next.
void PaletteColoursTest::cleanup() { QApplication::setPalette(QPalette()); }

// Supplies four palettes, each with the darkness IsDarkPalette must report. "fusion standard" is a
// light palette taken from a real style. "black base" pushes Base to pure black with dimmer text
// to reach the dark extreme.
void PaletteColoursTest::everyColourIsReadable_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << LightPalette() << false;
    QTest::newRow("dark") << DarkPalette() << true;
    // The style is only needed to produce its palette, and the unique_ptr deletes it when this
    // function returns.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    QTest::newRow("fusion standard") << fusion->standardPalette() << false;
    QPalette black = DarkPalette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, QColor(200, 200, 200));
    QTest::newRow("black base") << black << true;
}

void PaletteColoursTest::everyColourIsReadable() {
    QFETCH(QPalette, palette);
    QFETCH(bool, dark);
    // Checked first, because every colour below takes its light or dark variant from this
    // decision.
    QCOMPARE(IsDarkPalette(palette), dark);
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);

    const QColor dumpText = DumpText(palette);
    for (const QColor& background : {AddressBackground(palette), DataBackground(palette),
                                     BlankAddressBackground(palette), BlankDataBackground(palette)})
        QVERIFY2(ContrastRatio(dumpText, background) >= kReadable,
                 qPrintable(dumpText.name() + " on " + background.name()));
    QVERIFY(Distance(AddressBackground(palette), DataBackground(palette)) >= kVisibleMark);
    // Blank data cells need only 16 of distance from filled data cells, not the full kVisibleMark.
    QVERIFY(Distance(BlankDataBackground(palette), DataBackground(palette)) >= 16);
    QVERIFY(Distance(BlankAddressBackground(palette), AddressBackground(palette)) >= kVisibleMark);
    // A changed byte stays readable and stands out from the plain data cells; the pointer bars
    // stand out from both and from each other.
    QVERIFY(ContrastRatio(dumpText, ChangedDataBackground(palette)) >= kReadable);
    QVERIFY(Distance(ChangedDataBackground(palette), DataBackground(palette)) >= kVisibleMark);
    const QColor pointers[] = {PointerMarkColour(palette, PointerMark::PC),
                               PointerMarkColour(palette, PointerMark::SP),
                               PointerMarkColour(palette, PointerMark::HL)};
    // The index (i + 1) % 3 wraps around, so PC is compared with SP, SP with HL, and HL with PC.
    // That covers each pair once.
    for (int i = 0; i < 3; ++i) {
        // The pointer bars sit on data cells, so they need a contrast of 3 against plain cells and
        // 2 against changed cells.
        QVERIFY(ContrastRatio(pointers[i], DataBackground(palette)) >= 3);
        QVERIFY(ContrastRatio(pointers[i], ChangedDataBackground(palette)) >= 2);
        QVERIFY(Distance(pointers[i], pointers[(i + 1) % 3]) >= 80);
    }

    QVERIFY(ContrastRatio(text, CurrentLineBackground(palette)) >= kReadable);
    QVERIFY(Distance(CurrentLineBackground(palette), base) >= kVisibleMark);
    QVERIFY(ContrastRatio(text, LockedBackground(palette)) >= kReadable);
    QVERIFY(Distance(LockedBackground(palette), base) >= kVisibleMark);

    QVERIFY2(ContrastRatio(ChangedRegisterText(palette), base) >= kReadable,
             qPrintable(ChangedRegisterText(palette).name() + " on " + base.name()));
    // A changed register can be told from an unchanged one.
    QVERIFY(Distance(ChangedRegisterText(palette), text) >= 80);
    // Link text is drawn on the Window colour, not on Base, so it is measured against Window.
    QVERIFY(ContrastRatio(LinkText(palette), palette.color(QPalette::Window)) >= kReadable);
}

void PaletteColoursTest::widgetsUseThePaletteColours_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << LightPalette();
    QTest::newRow("dark") << DarkPalette();
}

// One memory column at 0xFFFE and four rows. The checks below expect row 0 to show a filled
// address and data cell, and row 3 a blank pair.
void PaletteColoursTest::widgetsUseThePaletteColours() {
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    MachineState m;
    m.MemColCount = 1;
    m.MemRowCount = 4;
    m.MemColAddress = {0xFFFE};
    MemoryGridModel model(m);
    model.Rebuild(true);
    // Reads the brush the model returns for a cell. Column 0 holds the address and column 1 the
    // data.
    auto background = [&](int row, int column) {
        return model.index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    QCOMPARE(background(0, 0), AddressBackground(palette));
    QCOMPARE(background(0, 1), DataBackground(palette));
    QCOMPARE(background(3, 0), BlankAddressBackground(palette));
    QCOMPARE(background(3, 1), BlankDataBackground(palette));
    QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), DumpText(palette));

    // The text gives the editor a line, so the current-line highlight exists as its first extra
    // selection. value(0) yields a default selection when the list is empty, so that case fails
    // the comparison rather than crashing.
    CodeEditor editor;
    editor.setPlainText("NOP");
    QCOMPARE(editor.extraSelections().value(0).format.background().color(),
             CurrentLineBackground(palette));
    // Locking replaces the editor's Base with LockedBackground, and unlocking must bring back the
    // application palette's Base.
    editor.setLocked(true);
    QCOMPARE(editor.palette().color(QPalette::Base), LockedBackground(palette));
    editor.setLocked(false);
    QCOMPARE(editor.palette().color(QPalette::Base), palette.color(QPalette::Base));
}

// Pins the exact colours the light palette must produce, not just readable ones.
void PaletteColoursTest::lightDesktopKeepsTheClassicColours() {
    const QPalette light = LightPalette();
    QCOMPARE(AddressBackground(light), QColor(255, 255, 192));
    QCOMPARE(CurrentLineBackground(light), QColor(255, 255, 208));
    QCOMPARE(LockedBackground(light), QColor(232, 232, 232));
    QCOMPARE(ChangedRegisterText(light), QColor(192, 0, 0));
    QCOMPARE(DumpText(light), QColor(Qt::black));
}

void PaletteColoursTest::editorFollowsAPaletteSwitch() {
    QApplication::setPalette(LightPalette());
    CodeEditor editor;
    editor.setPlainText("NOP");
    // After this lock round trip the editor is unlocked again, and its Base must still follow a
    // later palette change.
    editor.setLocked(true);
    editor.setLocked(false);
    CodeEditor locked;
    locked.setLocked(true);

    // The desktop turns dark while the editors exist.
    const QPalette dark = DarkPalette();
    QApplication::setPalette(dark);
    // The palette change reaches existing widgets through events. They are processed here so the
    // editors have reacted before they are inspected.
    QCoreApplication::processEvents();
    QCOMPARE(editor.extraSelections().value(0).format.background().color(),
             CurrentLineBackground(dark));
    QCOMPARE(editor.palette().color(QPalette::Base), dark.color(QPalette::Base));
    QCOMPARE(locked.palette().color(QPalette::Base), LockedBackground(dark));
}

QTEST_MAIN(PaletteColoursTest)
#include "palette_colours_test.moc"
