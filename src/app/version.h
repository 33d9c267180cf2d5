// The product's name, version text and contact addresses, shown by the splash and the About box.
#pragma once

#include <QString>

#if !defined(CORVANE_VERSION_MAJOR) || !defined(CORVANE_VERSION_MINOR) ||                          \
    !defined(CORVANE_VERSION_PATCH)
#error "The build defines CORVANE_VERSION_MAJOR, _MINOR and _PATCH from the project version."
#endif

namespace corvane {

inline constexpr const char* kProductName = "Corvane";
inline constexpr const char* kWebAddress = "https://corvane.example.org";
inline constexpr const char* kMailAddress = "corvane@example.org";

// "Version " followed by major.minor.patch, each in decimal without padding.
inline QString VersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(CORVANE_VERSION_MAJOR)
        .arg(CORVANE_VERSION_MINOR)
        .arg(CORVANE_VERSION_PATCH);
}

} // namespace corvane
