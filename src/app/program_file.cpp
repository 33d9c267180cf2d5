#include "app/program_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "views/editor_text.h"

namespace corvane {

namespace {

// Why the editor should not take `text`, or an empty string. Line breaks are CR LF, LF or CR.
// This runs before the line breaks are unified: QString::replace slows down far more than in
// proportion to the number of replacements, and a text of millions of empty lines would take
// many seconds just to be refused.
QString CheckProgramShape(const QString& text) {
    qsizetype breaks = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        if (!atEnd && text[i] != u'\n' && text[i] != u'\r') continue;
        if (i - lineStart > kMaxProgramLineChars)
            return QStringLiteral("line %1 is longer than %2 characters, far too long for an 8085 "
                                  "program")
                .arg(breaks + 1)
                .arg(kMaxProgramLineChars);
        if (atEnd) break;
        ++breaks;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        lineStart = i + 1;
    }
    // The last line counts when it has text without a line break after it.
    const qsizetype lines = breaks + (lineStart < text.size() ? 1 : 0);
    if (lines > kMaxProgramLines)
        return QStringLiteral("it has more than %1 lines, far too many for an 8085 program")
            .arg(kMaxProgramLines);
    return {};
}

} // namespace

std::optional<ProgramText> ReadProgramFile(const QString& path, QString& error) {
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("it is a folder");
        return std::nullopt;
    }
    // A named pipe or a device would block the program while it waits for data that may never
    // come; only a regular file (or a link to one) is a program file.
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kProgramFileLimitBytes) {
        error = QStringLiteral("it is larger than 16 MB, far too large for an 8085 program");
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kProgramFileLimitBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > kProgramFileLimitBytes) {
        error = QStringLiteral("it is larger than 16 MB, far too large for an 8085 program");
        return std::nullopt;
    }
    if (bytes.contains('\0')) {
        error = QStringLiteral("it is not a text file (it contains NUL bytes)");
        return std::nullopt;
    }

    ProgramText program;
    QStringDecoder utf8(QStringDecoder::Utf8);
    program.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        program.text = QString::fromLatin1(bytes);
        program.latin1 = true;
    }
    error = CheckProgramShape(program.text);
    if (!error.isEmpty()) return std::nullopt;
    program.text = UnifyLineBreaks(program.text);
    return program;
}

QString ResolveOpenName(const QString& typed) {
    if (QFileInfo::exists(typed) || !QFileInfo(typed).suffix().isEmpty()) return typed;
    const QString withExtension = typed + QStringLiteral(".85");
    return QFileInfo::exists(withExtension) ? withExtension : typed;
}

QByteArray EncodeProgramText(const QString& text, bool latin1) {
    QString crlf = text;
    crlf.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const bool fitsLatin1 =
        std::all_of(crlf.cbegin(), crlf.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    return latin1 && fitsLatin1 ? crlf.toLatin1() : crlf.toUtf8();
}

bool WriteProgramFile(const QString& path, const QByteArray& bytes, QString& error) {
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails the write itself: QSaveFile does not notice a failed
    // flush of its buffer when it commits, and would replace the file with an empty one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // A file system that allocates late (a quota, a network disk) reports its failure here; the
    // new file must be on disk before it replaces the old one.
    if (::fsync(file.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace corvane
