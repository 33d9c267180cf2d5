// Where the programs find their data files (InstSet.Dat, readme.rtf). In the build tree they
// sit beside the executables in build/bin/; an installed copy keeps them in share/corvane/ under
// the same prefix as bin/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The places to look for `fileName`, in order: beside the executable in `programDirectory`,
// then in ../share/corvane/ relative to it. The second is written without the "..", so that a
// message naming it is readable.
std::vector<std::string> DataFilePlaces(const std::string& programDirectory,
                                        std::string_view fileName);

// The first of `places` that exists, or an empty string when none does.
std::string FirstExistingPlace(const std::vector<std::string>& places);

} // namespace corvane
