# The Debian package. `cpack --config CPackConfig.cmake` in a configured
# tree (scripts/package does it) stages what `cmake --install` lays out under
# /usr, lets DebianFiles.cmake add what Debian asks of a package (the
# copyright file, the changelog, compressed manual pages, the documents in
# /usr/share/doc/harkon3) and packs it. The version is the project's; the
# dependencies are read from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME harkon3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Harkon3 developers")
set(CPACK_PACKAGE_CONTACT "The Harkon3 developers <harkon3@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spectrum analyser for impulse-hammer measurements")
set(CPACK_PACKAGE_DESCRIPTION
    "Harkon3 turns a computer's sound card into a spectrum analyser for impulse
(hammer) measurements. It records a block when the signal crosses the
trigger level, cuts the force signal off after a marker placed on the time
chart, and averages the windowed, zero-padded spectra of successive strikes.
With a hammer and a response sensor on the two inputs it measures the
frequency response function, its coherence and the structure's modes.
Recorded WAV files can be analysed again from the command line, and a
built-in simulated hammer lets it run without a sound card.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/harkon3/harkon3")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # harkon3_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The staging tree's folders get 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake)
# What DebianFiles.cmake needs to know of the tree.
set(CPACK_HK_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_HK_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_HK_MANDIR ${CMAKE_INSTALL_MANDIR})
include(CPack)
