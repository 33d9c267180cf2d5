/*
 * Presents the 64K memory as a flat table of address/data column pairs. Each pair shows
 * consecutive addresses from its own start, one per row, and rows past FFFFh stay blank. The data
 * bytes are held in a cache that Rebuild, MemoryWritten and EmitChangedRuns compare against
 * memory, so that only the runs that really changed are signalled. MarkChangesSinceStop and
 * ClearChangeMarks keep a copy of memory from the last stop plus each byte's earlier value, which
 * drive the tint and the "Was" tooltip. ShowPointers records PC, SP and HL for the bars and
 * tooltips.
 */
#include "views/memory_grid_model.h"

#include <algorithm>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>

#include "model/hex_text.h"
#include "model/machine_state.h"
#include "views/palette_colours.h"

namespace corvane {

namespace {

// One entry per 16-bit address; the loops below index both m_was and Memory up to this size.
constexpr std::size_t kMemorySize = 0x10000;

} // namespace

// The stop copy starts as memory itself, so nothing counts as changed until memory differs from it
// at a stop; -1 in m_was means "unchanged".
MemoryGridModel::MemoryGridModel(const MachineState& machine, QObject* parent)
    : QAbstractTableModel(parent), m(machine),
      m_stopMemory(machine.Memory.begin(), machine.Memory.end()), m_was(kMemorySize, -1) {}

// A flat table: no index has children, so any valid parent has no rows.
int MemoryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int MemoryGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2 * m_pairs;
}

// Returns -1 for any cell outside the table or past FFFFh. For example, a pair starting at FFF0h
// gives FFFFh on row 15 and -1 on row 16, since 10000h is out of range.
std::int32_t MemoryGridModel::AddressAt(int modelRow, int pair) const {
    if (pair < 0 || pair >= m_pairs || modelRow < 0 || modelRow >= m_rows) return -1;
    const std::int64_t address =
        static_cast<std::int64_t>(m_start[static_cast<std::size_t>(pair)]) + modelRow;
    return address >= 0 && address <= 0xFFFF ? static_cast<std::int32_t>(address) : -1;
}

QVariant MemoryGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Columns come in pairs, address then data, so columns 4 and 5 both belong to pair 2.
    const int pair = index.column() / 2;
    const bool isData = IsDataColumn(index.column());
    const std::int32_t address = AddressAt(index.row(), pair);
    switch (role) {
    case Qt::DisplayRole:
        if (address < 0) return QString();
        if (isData)
            return QString::fromStdString(HexPad(m_cache[CacheIndex(pair, index.row())], 2));
        return QString::fromStdString(HexPad(static_cast<std::uint64_t>(address), 4));
    case Qt::BackgroundRole: {
        // The colours follow the program's palette, light or dark.
        const QPalette palette = QGuiApplication::palette();
        if (address < 0)
            return QBrush(isData ? BlankDataBackground(palette) : BlankAddressBackground(palette));
        // m_was holds -1 or the old byte 0..255, so any value of 0 or more marks a changed byte.
        if (isData && m_was[static_cast<std::size_t>(address)] >= 0)
            return QBrush(ChangedDataBackground(palette));
        return QBrush(isData ? DataBackground(palette) : AddressBackground(palette));
    }
    case Qt::ToolTipRole: {
        if (!isData || address < 0) return {};
        // Which registers point here, then the byte's value before the last stop.
        QStringList lines;
        const int pointers = PointersAt(address);
        QStringList names;
        if (pointers & kPointsPC) names << QStringLiteral("PC");
        if (pointers & kPointsSP) names << QStringLiteral("SP");
        if (pointers & kPointsHL) names << QStringLiteral("HL");
        if (!names.isEmpty()) lines << names.join(QStringLiteral(", "));
        const std::int16_t was = m_was[static_cast<std::size_t>(address)];
        if (was >= 0)
            lines << QStringLiteral("Was %1").arg(
                QString::fromStdString(HexPad(static_cast<std::uint64_t>(was), 2)));
        if (lines.isEmpty()) return {};
        return lines.join(QLatin1Char('\n'));
    }
    // A bitmask: a byte that PC and HL both point at gets both flags, and the delegate draws both
    // bars.
    case PointerRole: return isData && address >= 0 ? PointersAt(address) : 0;
    case ChangedRole:
        return isData && address >= 0 && m_was[static_cast<std::size_t>(address)] >= 0;
    case Qt::ForegroundRole: return QBrush(DumpText(QGuiApplication::palette()));
    case Qt::FontRole:
        // Only the address columns are bold; data cells use the view's own font.
        if (!isData) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant MemoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole)
        return IsDataColumn(section) ? QStringLiteral("Data") : QStringLiteral("Address");
    // The key to the data cells' marks.
    if (role == Qt::ToolTipRole && IsDataColumn(section))
        return QStringLiteral("Red: changed since the program last stopped\n"
                              "Bars: PC at the left, SP at the right, HL underneath");
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags MemoryGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are edited through the grid's own entry box, never through a delegate.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool MemoryGridModel::SizeDiffers() const {
    // Negative counts in the machine state count as zero, the same clamp that Rebuild applies.
    return m_pairs != std::max(m.MemColCount, 0) || m_rows != std::max(m.MemRowCount, 0);
}

void MemoryGridModel::Rebuild(bool layout) {
    // A change in shape needs a model reset, because views cannot be told about new rows or
    // columns through dataChanged.
    if (layout || SizeDiffers()) {
        beginResetModel();
        m_pairs = std::max(m.MemColCount, 0);
        m_rows = std::max(m.MemRowCount, 0);
        // Pairs with no entry in MemColAddress start at address 0.
        m_start.assign(static_cast<std::size_t>(m_pairs), 0);
        for (int k = 0; k < m_pairs && k < static_cast<int>(m.MemColAddress.size()); ++k)
            m_start[static_cast<std::size_t>(k)] = m.MemColAddress[static_cast<std::size_t>(k)];
        m_cache.assign(static_cast<std::size_t>(m_pairs) * static_cast<std::size_t>(m_rows), 0);
        for (int k = 0; k < m_pairs; ++k) {
            for (int r = 0; r < m_rows; ++r) {
                const std::int32_t address = AddressAt(r, k);
                if (address >= 0)
                    m_cache[CacheIndex(k, r)] = m.Memory[static_cast<std::size_t>(address)];
            }
        }
        endResetModel();
        return;
    }
    // Data only: every byte whose row has an address is read again from memory, at the
    // pair's current start address; rows past FFFFh keep what they show.
    for (int k = 0; k < m_pairs; ++k) {
        const std::int64_t start = k < static_cast<int>(m.MemColAddress.size())
                                       ? m.MemColAddress[static_cast<std::size_t>(k)]
                                       : m_start[static_cast<std::size_t>(k)];
        // A copy of this pair's cache slice, taken before the refresh, so that EmitChangedRuns can
        // find which rows differ afterwards.
        const std::vector<std::uint8_t> before(
            m_cache.begin() + static_cast<std::ptrdiff_t>(CacheIndex(k, 0)),
            m_cache.begin() + static_cast<std::ptrdiff_t>(CacheIndex(k + 1, 0)));
        for (int r = 0; r < m_rows; ++r) {
            const std::int64_t address = start + r;
            if (address >= 0 && address <= 0xFFFF)
                m_cache[CacheIndex(k, r)] = m.Memory[static_cast<std::size_t>(address)];
        }
        EmitChangedRuns(k, before);
    }
}

void MemoryGridModel::EmitChangedRuns(int pair, const std::vector<std::uint8_t>& before) {
    // Only the data column of the pair is signalled; the address texts do not change here.
    const int column = 2 * pair + 1;
    int r = 0;
    // Emits one signal per run of differing rows. For example, if rows 2 to 4 differ and row 5
    // matches, a single signal covers rows 2 to 4.
    while (r < m_rows) {
        if (before[static_cast<std::size_t>(r)] == m_cache[CacheIndex(pair, r)]) {
            ++r;
            continue;
        }
        const int first = r;
        while (r < m_rows && before[static_cast<std::size_t>(r)] != m_cache[CacheIndex(pair, r)])
            ++r;
        emit dataChanged(index(first, column), index(r - 1, column), {Qt::DisplayRole});
    }
}

int MemoryGridModel::PointersAt(std::int32_t address) const {
    return (address == m_pc ? kPointsPC : 0) | (address == m_sp ? kPointsSP : 0) |
           (address == m_hl ? kPointsHL : 0);
}

void MemoryGridModel::EmitAddressChanged(std::int32_t address, const QList<int>& roles) {
    // Negative addresses name no cell, so nothing is signalled for them.
    if (address < 0) return;
    // An address can appear in several pairs, so each pair whose rows cover it gets its own
    // signal. For example, with a start of 2000h, address 2005h is row 5.
    for (int k = 0; k < m_pairs; ++k) {
        const std::int64_t row =
            static_cast<std::int64_t>(address) - m_start[static_cast<std::size_t>(k)];
        if (row < 0 || row >= m_rows) continue;
        const QModelIndex cell = index(static_cast<int>(row), 2 * k + 1);
        emit dataChanged(cell, cell, roles);
    }
}

void MemoryGridModel::EmitAllDataChanged(const QList<int>& roles) {
    // One signal per data column covering all its rows; with no rows there is no valid range, so
    // nothing is sent.
    for (int k = 0; k < m_pairs && m_rows > 0; ++k)
        emit dataChanged(index(0, 2 * k + 1), index(m_rows - 1, 2 * k + 1), roles);
}

void MemoryGridModel::MarkChangesSinceStop() {
    // One pass over the whole memory per stop; the run itself records nothing for the marks.
    bool any = false;
    for (std::size_t a = 0; a < kMemorySize; ++a) {
        const std::uint8_t now = m.Memory[a];
        const bool changed = now != m_stopMemory[a];
        // For example, a byte that held 3Ch at the previous stop and holds 41h now gets m_was 3Ch,
        // shown as "Was 3C"; an equal byte gets -1.
        m_was[a] = changed ? static_cast<std::int16_t>(m_stopMemory[a]) : std::int16_t{-1};
        m_stopMemory[a] = now;
        any = any || changed;
    }
    // Also signals when the new pass found nothing but the last one marked bytes, so that the old
    // tints are redrawn away.
    if (any || m_anyMarked) EmitAllDataChanged({Qt::BackgroundRole, Qt::ToolTipRole, ChangedRole});
    m_anyMarked = any;
}

void MemoryGridModel::ClearChangeMarks() {
    // The baseline always moves to the present memory, even when no mark is shown, so the next
    // stop compares against this moment.
    std::copy(m.Memory.begin(), m.Memory.end(), m_stopMemory.begin());
    if (!m_anyMarked) return;
    std::fill(m_was.begin(), m_was.end(), std::int16_t{-1});
    m_anyMarked = false;
    EmitAllDataChanged({Qt::BackgroundRole, Qt::ToolTipRole, ChangedRole});
}

void MemoryGridModel::ShowPointers() {
    const std::int32_t before[] = {m_pc, m_sp, m_hl};
    m_pc = m.PC;
    m_sp = m.SP;
    m_hl = m.hl();
    const std::int32_t after[] = {m_pc, m_sp, m_hl};
    for (int i = 0; i < 3; ++i) {
        // Both the old and the new cell of a moved register are signalled, so the old bar
        // disappears and the new one is drawn.
        if (before[i] == after[i]) continue;
        EmitAddressChanged(before[i], {PointerRole, Qt::ToolTipRole});
        EmitAddressChanged(after[i], {PointerRole, Qt::ToolTipRole});
    }
}

void MemoryGridModel::MemoryWritten(const DirtyRange& written) {
    // An empty range can produce no valid row span, so the loop is skipped.
    if (written.Empty()) return;
    for (int k = 0; k < m_pairs; ++k) {
        // The rows of this pair whose addresses lie in the range, as the pair was laid out.
        const std::int64_t start = m_start[static_cast<std::size_t>(k)];
        // Clamps the written range to this pair's rows. For example, a start of 2000h, 16 rows and
        // a write of 1FF8h–2003h give first = 0 and last = 4, so rows 0 to 3 are checked.
        const int first =
            static_cast<int>(std::clamp<std::int64_t>(written.First - start, 0, m_rows));
        const int last =
            static_cast<int>(std::clamp<std::int64_t>(written.Last - start + 1, 0, m_rows));
        const int column = 2 * k + 1;
        int r = first;
        // Skips rows that are blank or already match; each run of differing bytes is copied into
        // the cache and signalled once.
        while (r < last) {
            const std::int32_t address = AddressAt(r, k);
            if (address < 0 ||
                m_cache[CacheIndex(k, r)] == m.Memory[static_cast<std::size_t>(address)]) {
                ++r;
                continue;
            }
            const int runStart = r;
            for (; r < last; ++r) {
                const std::int32_t at = AddressAt(r, k);
                if (at < 0) break;
                std::uint8_t& cell = m_cache[CacheIndex(k, r)];
                const std::uint8_t value = m.Memory[static_cast<std::size_t>(at)];
                // A run ends at the first byte that already matches, so a byte written with its
                // old value is not signalled again.
                if (cell == value) break;
                cell = value;
            }
            emit dataChanged(index(runStart, column), index(r - 1, column), {Qt::DisplayRole});
        }
    }
}

} // namespace corvane
