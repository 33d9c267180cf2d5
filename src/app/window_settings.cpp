/*
 * Stores the desktop program's remembered values in QSettings under fixed keys, with one Write and
 * one Read function per group. Small readers in the anonymous namespace turn a stored value into
 * an optional result, so a missing or malformed value simply gives no answer. Rectangles and
 * points are written as space-separated numbers, and the readers check shape and range before use.
 * Structured reads change only what passed: ReadDumpLayout all or nothing, the others field by
 * field, leaving the caller's defaults otherwise. The screen and recent-file helpers work on plain
 * lists and need no settings store.
 */
#include "app/window_settings.h"

#include <algorithm>
#include <set>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "model/machine_state.h"
#include "views/code_editor.h"

namespace corvane {

namespace {

// The part before the slash is a QSettings group, so the keys fall into window, memory,
// simulation, editor and files sections.
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kMaximizedKey = QStringLiteral("window/maximized");
const QString kEditorWidthKey = QStringLiteral("window/editorWidth");
const QString kRowsKey = QStringLiteral("memory/rows");
const QString kColumnsKey = QStringLiteral("memory/columns");
const QString kMonitorMemoryKey = QStringLiteral("simulation/monitorMemory");
const QString kMonitorRegistersKey = QStringLiteral("simulation/monitorRegisters");
const QString kAnimationSpeedKey = QStringLiteral("simulation/animationSpeed");
// Written instead of a number when the speed is kFastestAnimation, and matched on reading after
// trimming and lowercasing.
const QString kFastestText = QStringLiteral("fastest");
const QString kSimulationPositionKey = QStringLiteral("simulation/position");
const QString kShowAddressesKey = QStringLiteral("editor/addresses");
const QString kShowTStatesKey = QStringLiteral("editor/tstates");
const QString kZoomKey = QStringLiteral("editor/zoom");
const QString kLastFolderKey = QStringLiteral("files/lastFolder");
const QString kRecentKey = QStringLiteral("files/recent");

// The part of a window's top edge that must lie on a screen for the window to be kept where it
// was: enough to grab the title bar.
constexpr int kReachableEdge = 100;
// Height of the strip along the frame's top that must lie on one screen; a shorter frame uses its
// own height.
constexpr int kReachableDepth = 24;
// Window sizes beyond any real screen are damage, not a choice.
constexpr int kLargestWindowSide = 100000;

// A true/false value as QSettings stores it; anything else is no answer.
std::optional<bool> ReadBool(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    // A value that arrives as a bool is used directly.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // Any other value is compared as text, so " TRUE " gives true, while "yes" or a missing key
    // (empty text) gives no answer.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return std::nullopt;
}

std::optional<int> ReadInt(const QSettings& settings, const QString& key) {
    bool ok = false;
    // A missing key becomes empty text, which fails toInt; so do "12px" and numbers beyond the int
    // range.
    const int value = settings.value(key).toString().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Four numbers, "x y width height", so that the file shows them plainly.
std::optional<QRect> ReadRect(const QSettings& settings, const QString& key) {
    // SkipEmptyParts tolerates doubled spaces, so "10  20 800 600" still reads; any other count of
    // parts gives no answer.
    const QStringList parts = settings.value(key).toString().split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    int numbers[4];
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        numbers[k] = parts[k].toInt(&ok);
        // Position as well as size must lie within plus or minus kLargestWindowSide.
        if (!ok || std::abs(numbers[k]) > kLargestWindowSide) return std::nullopt;
    }
    // A stored "0 0 0 0" or a negative size gives no rectangle.
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QString RectText(const QRect& rect) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

QStringList WithRecentFile(QStringList recent, const QString& path) {
    // Removing every earlier copy keeps one entry per name, e.g. [a, b, c] with b gives [b, a, c];
    // matching is exact, so a different spelling counts as another name. Trimming drops the oldest
    // names from the end.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentFileLimit) recent.removeLast();
    return recent;
}

bool IsOnAScreen(const QRect& frame, const QList<QRect>& screens) {
    // The overlap must come from one screen: two screens each holding half of the strip do not
    // count.
    const QRect topEdge(frame.left(), frame.top(), frame.width(),
                        std::min(kReachableDepth, frame.height()));
    // E.g. an 800-wide frame at x = -750 on a screen starting at 0 shares 50 pixels and is
    // rejected; at x = -700 it shares 100 and is kept. A frame narrower than 100 must lie wholly
    // on the screen across its width.
    const int needed = std::min(kReachableEdge, frame.width());
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect shared = screen.intersected(topEdge);
        // Requiring the full strip height rejects a frame whose top lies above the screen's
        // available area.
        return shared.width() >= needed && shared.height() >= topEdge.height();
    });
}

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    // availableGeometry leaves out task bars and docks, so a top edge beneath one does not count
    // as reachable.
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

void WriteWindowPlace(QSettings& settings, const QRect& normalGeometry, bool maximized) {
    settings.setValue(kGeometryKey, RectText(normalGeometry));
    settings.setValue(kMaximizedKey, maximized);
}

WindowPlace ReadWindowPlace(const QSettings& settings) {
    WindowPlace place;
    place.geometry = ReadRect(settings, kGeometryKey);
    // A missing or unreadable flag means not maximised, whereas the geometry stays optional.
    place.maximized = ReadBool(settings, kMaximizedKey).value_or(false);
    return place;
}

void WriteEditorWidth(QSettings& settings, int width) { settings.setValue(kEditorWidthKey, width); }

std::optional<int> ReadEditorWidth(const QSettings& settings) {
    const std::optional<int> width = ReadInt(settings, kEditorWidthKey);
    // Zero, negative or absurd widths give no answer, leaving the caller's own width.
    if (!width || *width <= 0 || *width > kLargestWindowSide) return std::nullopt;
    return width;
}

void WriteDumpLayout(QSettings& settings, const DumpLayout& layout) {
    settings.setValue(kRowsKey, layout.MemRowCount);
    QStringList columns;
    // Stops at the shorter of MemColCount and the vector, so the two may disagree without reading
    // past the end; each address is four upper-case hex digits, e.g. 0x2a0 becomes 02A0.
    for (int k = 0; k < layout.MemColCount && k < static_cast<int>(layout.MemColAddress.size());
         ++k)
        columns << QStringLiteral("%1")
                       .arg(layout.MemColAddress[static_cast<std::size_t>(k)], 4, 16,
                            QLatin1Char('0'))
                       .toUpper();
    // An empty list is stored as a blank, which reads back as no columns.
    settings.setValue(kColumnsKey, columns.join(' '));
}

bool ReadDumpLayout(const QSettings& settings, DumpLayout& layout) {
    const std::optional<int> rows = ReadInt(settings, kRowsKey);
    // A missing columns key rejects the layout, while an empty value is valid and means no
    // columns.
    if (!rows || *rows < 1 || *rows > 1023 || !settings.contains(kColumnsKey)) return false;
    const QStringList parts = settings.value(kColumnsKey).toString().split(' ', Qt::SkipEmptyParts);
    if (parts.size() > kRememberedColumnLimit) return false;
    std::vector<std::int32_t> addresses;
    std::set<std::int32_t> seen;
    for (const QString& part : parts) {
        bool ok = false;
        const int address = part.toInt(&ok, 16);
        // Each part must be hex, at most four characters, within 0 to FFFFh, so "-1" and "10000"
        // fail.
        if (!ok || part.size() > 4 || address < 0 || address > 0xFFFF) return false;
        // A repeated address rejects the whole layout rather than being dropped.
        if (!seen.insert(address).second) return false;
        addresses.push_back(address);
    }
    // Only reached once every part has passed, so a rejected store leaves the caller's layout
    // untouched.
    layout.MemRowCount = *rows;
    layout.MemColCount = static_cast<int>(addresses.size());
    layout.MemColAddress = std::move(addresses);
    layout.MemGridDirty = true;
    return true;
}

void WriteSimulationControls(QSettings& settings, const RunControl& run) {
    settings.setValue(kMonitorMemoryKey, run.MonitorMemory);
    settings.setValue(kMonitorRegistersKey, run.MonitorRegisters);
    // The fastest setting goes out as the word; any other speed as its number, unchecked here.
    if (run.AnimationSpeed == kFastestAnimation)
        settings.setValue(kAnimationSpeedKey, kFastestText);
    else
        settings.setValue(kAnimationSpeedKey, run.AnimationSpeed);
}

void ReadSimulationControls(const QSettings& settings, RunControl& run) {
    // Each check box changes only when its value reads as true or false.
    if (const auto memory = ReadBool(settings, kMonitorMemoryKey)) run.MonitorMemory = *memory;
    if (const auto registers = ReadBool(settings, kMonitorRegistersKey))
        run.MonitorRegisters = *registers;
    // The word is tried first; otherwise no number, or one outside kMinAnimationSpeed to
    // kMaxAnimationSpeed, keeps the current speed.
    if (settings.value(kAnimationSpeedKey).toString().trimmed().toLower() == kFastestText)
        run.AnimationSpeed = kFastestAnimation;
    else if (const auto speed = ReadInt(settings, kAnimationSpeedKey))
        if (*speed >= kMinAnimationSpeed && *speed <= kMaxAnimationSpeed)
            run.AnimationSpeed = *speed;
}

void WriteEditorView(QSettings& settings, const EditorView& view) {
    settings.setValue(kShowAddressesKey, view.showAddresses);
    settings.setValue(kShowTStatesKey, view.showTStates);
    settings.setValue(kZoomKey, view.zoomLevel);
}

void ReadEditorView(const QSettings& settings, EditorView& view) {
    if (const auto addresses = ReadBool(settings, kShowAddressesKey))
        view.showAddresses = *addresses;
    if (const auto tstates = ReadBool(settings, kShowTStatesKey)) view.showTStates = *tstates;
    const std::optional<int> zoom = ReadInt(settings, kZoomKey);
    // A zoom outside kMinZoomLevel to kMaxZoomLevel keeps the view's current level.
    if (zoom && *zoom >= kMinZoomLevel && *zoom <= kMaxZoomLevel) view.zoomLevel = *zoom;
}

void WriteLastFolder(QSettings& settings, const QString& folder) {
    settings.setValue(kLastFolderKey, folder);
}

QString ReadLastFolder(const QSettings& settings) {
    const QString folder = settings.value(kLastFolderKey).toString();
    // A folder that no longer exists, or a path naming a file, gives empty text.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void WriteRecentFiles(QSettings& settings, const QStringList& recent) {
    settings.setValue(kRecentKey, recent);
}

QStringList ReadRecentFiles(const QSettings& settings) {
    QStringList recent;
    // Relative names and repeats are skipped, keeping the first copy; the files themselves need
    // not exist.
    for (const QString& path : settings.value(kRecentKey).toStringList())
        // The list holds absolute names only; anything else is damage.
        if (QFileInfo(path).isAbsolute() && !recent.contains(path)) recent << path;
    while (recent.size() > kRecentFileLimit) recent.removeLast();
    return recent;
}

void WriteSimulationPosition(QSettings& settings, const QPoint& position) {
    // Written as "x y" text, unchecked here.
    settings.setValue(kSimulationPositionKey,
                      QStringLiteral("%1 %2").arg(position.x()).arg(position.y()));
}

std::optional<QPoint> ReadSimulationPosition(const QSettings& settings) {
    const QStringList parts =
        settings.value(kSimulationPositionKey).toString().split(' ', Qt::SkipEmptyParts);
    // Needs exactly two integers within plus or minus kLargestWindowSide, e.g. "120 -40" gives
    // (120, -40), while "120,40" is a single part and gives no answer.
    if (parts.size() != 2) return std::nullopt;
    bool okX = false;
    bool okY = false;
    const int x = parts[0].toInt(&okX);
    const int y = parts[1].toInt(&okY);
    if (!okX || !okY || std::abs(x) > kLargestWindowSide || std::abs(y) > kLargestWindowSide)
        return std::nullopt;
    return QPoint(x, y);
}

} // namespace corvane
