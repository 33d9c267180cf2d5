# The Debian package, made by `cpack -G DEB` in the build directory (scripts/package.sh):
# build/corvane_VERSION-1_ARCH.deb, holding what `cmake --install` installs, under /usr.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane <corvane@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://corvane.example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IDE and simulator for the Intel 8085")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvane is a desktop IDE and simulator for the Intel 8085, for students and teachers of
microprocessor courses: type or open an 8085 program, assemble it into a simulated 64 KiB
machine, run it with pause and breakpoints or step it line by line, and watch and edit the
registers, the flags, the T-state count and memory. corvane-cli runs programs without a window,
for checking them in batch.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane <corvane@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library packages come from dpkg-shlibdeps; Qt's platform plugins (loaded at run time, so
# invisible to it) are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CORVANE_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# The desktop database, the MIME database and the icon cache are refreshed by the triggers of
# desktop-file-utils, shared-mime-info and hicolor-icon-theme; the package needs no scripts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, hicolor-icon-theme, desktop-file-utils")

include(CPack)
