#include "app/program_file.h"

#include <QFile>
#include <QFileInfo>

namespace corvane {

std::string ToCrlfLineEnds(std::string_view text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            crlf += "\r\n";
        } else if (c == '\n') {
            crlf += "\r\n";
        } else {
            crlf += c;
        }
    }
    return crlf;
}

std::optional<std::string> ReadProgramFile(const QString& path, QString& error) {
    if (QFileInfo(path).isDir()) {
        error = "it is a folder";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    return ToCrlfLineEnds(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace corvane
