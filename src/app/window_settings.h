// What the desktop program remembers between sessions, read from and written to a QSettings
// store. Every value read is checked: a missing, damaged or impossible value is ignored and the
// program keeps its own default.
#pragma once

#include <optional>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

class QSettings;

namespace corvane {

struct DumpLayout;
struct RunControl;

// The longest list of File > Recent.
inline constexpr int kRecentFileLimit = 8;
// The most dump columns taken back from the settings (the dialog itself sets no limit, but no
// screen shows more).
inline constexpr int kRememberedColumnLimit = 256;

// `path` first, without an earlier copy of it, cut to kRecentFileLimit names.
QStringList WithRecentFile(QStringList recent, const QString& path);

// True when a window whose frame is `frame` can be reached on one of `screens` (their available
// areas): enough of its top edge, where the title bar is, lies on one screen.
bool IsOnAScreen(const QRect& frame, const QList<QRect>& screens);
// The available areas of the screens the program has now.
QList<QRect> AvailableScreenAreas();

// The main window's normal geometry and maximised state.
struct WindowPlace {
    std::optional<QRect> geometry;
    bool maximized = false;
};

void WriteWindowPlace(QSettings& settings, const QRect& normalGeometry, bool maximized);
WindowPlace ReadWindowPlace(const QSettings& settings);

void WriteEditorWidth(QSettings& settings, int width);
std::optional<int> ReadEditorWidth(const QSettings& settings);

// The dump's rows and column addresses. Reading changes `layout` only when the whole stored
// layout is valid: 1 to 1023 rows, at most kRememberedColumnLimit distinct addresses 0 to FFFFh.
void WriteDumpLayout(QSettings& settings, const DumpLayout& layout);
bool ReadDumpLayout(const QSettings& settings, DumpLayout& layout);

// The simulation window's controls: the two "Monitor" check boxes, each read only when it is a
// true/false value, and the animation's speed, read only when it is "fastest" or a whole number
// of instructions per second within the spin box's range.
void WriteSimulationControls(QSettings& settings, const RunControl& run);
void ReadSimulationControls(const QSettings& settings, RunControl& run);

// The editor's margin columns and zoom.
struct EditorView {
    bool showAddresses = false;
    bool showTStates = false;
    int zoomLevel = 0;
};

// Reading changes each part of `view` whose stored value is valid: true/false for a column, a
// zoom level within the editor's limits.
void WriteEditorView(QSettings& settings, const EditorView& view);
void ReadEditorView(const QSettings& settings, EditorView& view);

void WriteLastFolder(QSettings& settings, const QString& folder);
// The folder, when it still exists.
QString ReadLastFolder(const QSettings& settings);

void WriteRecentFiles(QSettings& settings, const QStringList& recent);
QStringList ReadRecentFiles(const QSettings& settings);

void WriteSimulationPosition(QSettings& settings, const QPoint& position);
std::optional<QPoint> ReadSimulationPosition(const QSettings& settings);

} // namespace corvane
