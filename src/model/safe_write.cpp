/*
 * Replaces a file through a temporary file beside it. The steps are: create it with mkstemp, give
 * it the old permissions, write it, fsync and close it, rename it over the target, then fsync the
 * folder. Every failure up to the rename unlinks the temporary file.
 */
#include "model/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace corvane {

namespace {

bool Fail(const std::string& path, const std::string& reason, std::string& errorText) {
    errorText = "Cannot write " + path + ": " + reason;
    return false;
}

// Writes all of `bytes`, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& errorText) {
    namespace fs = std::filesystem;
    if (path.empty()) return Fail(path, "no file name", errorText);
    const fs::path target(path);
    std::error_code ec;
    // If the check itself fails, is_directory returns false and the write goes on; a real error
    // then shows at mkstemp or rename.
    if (fs::is_directory(target, ec)) return Fail(path, "it is a folder", errorText);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // The temporary file is placed in the target's folder so that rename stays within one file
    // system and replaces the target in one step.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return Fail(path, std::strerror(errno), errorText);
    const std::string temporary(name.data());
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Fail(path, std::strerror(error), errorText);
    };

    // mkstemp makes the file private; give it the old file's permissions, or 0644 for a new one.
    struct stat old {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    if (!WriteAll(fd, bytes)) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    // The descriptor is gone after close even when close fails. So this path unlinks directly
    // instead of calling abandon, which would close it a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fail(path, std::strerror(error), errorText);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fail(path, std::strerror(error), errorText);
    }
    // The rename itself is on disk only once the folder is.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace corvane
