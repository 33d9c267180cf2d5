/*
 * Builds the two candidate paths for a data file around a program directory and picks the first
 * that is present on disk.
 */
#include "model/data_files.h"

#include <filesystem>
#include <system_error>

namespace corvane {

std::vector<std::string> DataFilePlaces(const std::string& programDirectory,
                                        std::string_view fileName) {
    const std::string beside = programDirectory + "/" + std::string(fileName);
    const std::filesystem::path shared =
        (std::filesystem::path(programDirectory) / ".." / "share" / "corvane" / fileName)
            .lexically_normal();
    return {beside, shared.string()};
}

std::string FirstExistingPlace(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        std::error_code error;
        // The error_code overload makes a path that cannot be examined count as missing instead of
        // throwing.
        if (std::filesystem::exists(place, error)) return place;
    }
    return {};
}

} // namespace corvane
