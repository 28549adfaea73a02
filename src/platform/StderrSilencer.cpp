/*
 * Swaps descriptor 2 for /dev/null on construction and puts the saved copy back on destruction.
 */
#include "platform/StderrSilencer.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

TStderrSilencer::TStderrSilencer() {
    // Flushing first sends already buffered text to the old stderr.
    std::fflush(stderr);
    int null = ::open("/dev/null", O_WRONLY);
    if (null < 0) return;
    FSaved = ::dup(2);
    if (FSaved >= 0) ::dup2(null, 2);
    ::close(null);
}

TStderrSilencer::~TStderrSilencer() {
    if (FSaved < 0) return;
    std::fflush(stderr);
    ::dup2(FSaved, 2);
    ::close(FSaved);
}
