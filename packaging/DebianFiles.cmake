# Run by CPack on the staged tree, before it packs the Debian package: what
# Debian asks of a package beyond what `cmake --install` lays out. The
# documents go to /usr/share/doc/harkon3 (the package's name) with the
# copyright file, which states the licence in Debian's machine-readable form
# and points at the system's copy of the GPL, and the changelog; the
# changelog and the manual pages are compressed.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

# The changelog's newest entry names the version being packed, so a new
# version number cannot go out without an entry saying what changed.
file(STRINGS "${CPACK_HK_PACKAGING_DIR}/changelog" newest LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${CPACK_PACKAGE_VERSION}")
if(NOT newest MATCHES "^${CPACK_PACKAGE_NAME} \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry must be for version "
                      "${CPACK_PACKAGE_VERSION} (the project's version), not: ${newest}")
endif()

if(NOT "${root}/${CPACK_HK_DOCDIR}" STREQUAL "${doc}" AND EXISTS "${root}/${CPACK_HK_DOCDIR}")
  file(REMOVE_RECURSE "${doc}")
  file(RENAME "${root}/${CPACK_HK_DOCDIR}" "${doc}")
endif()
# The full text of the GPL is on every Debian system already; the copyright
# file names it.
file(REMOVE "${doc}/LICENSE")
file(COPY_FILE "${CPACK_HK_PACKAGING_DIR}/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_HK_PACKAGING_DIR}/changelog" "${doc}/changelog")

file(GLOB pages "${root}/${CPACK_HK_MANDIR}/man*/*")
list(FILTER pages EXCLUDE REGEX "\\.gz$")
# -n: no name or time stamp inside, so the same files give the same package.
foreach(f IN LISTS pages ITEMS "${doc}/changelog")
  execute_process(COMMAND gzip -9nf "${f}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${f} failed")
  endif()
endforeach()
# Copied files keep the checkout's modes, which follow the umask.
file(CHMOD "${doc}/copyright" "${doc}/changelog.gz"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
