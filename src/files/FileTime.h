#pragma once
// The time written into files as their creation date (the WAV's ICRD, the
// .avC's date text, the universal files' headers). It is now, unless
// SOURCE_DATE_EPOCH holds a whole number of seconds since 1970: then that,
// so that a run can write the same bytes on any day (the reproducible-build
// convention; the batch records rely on it).

#include <ctime>

std::time_t FileTime();
