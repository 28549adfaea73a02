/*
 * Chooses the timestamp stamped into written files.
 */
#include "files/FileTime.h"

#include <cerrno>
#include <cstdlib>

std::time_t FileTime() {
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed && *fixed) {
        errno = 0;
        char* end = nullptr;
        const long long t = std::strtoll(fixed, &end, 10);
        // Rejected when negative, overflowing or followed by other text: "12345" gives 12345,
        // "12x" falls back to now.
        if (errno == 0 && *end == '\0' && t >= 0) return static_cast<std::time_t>(t);
    }
    return std::time(nullptr);
}
