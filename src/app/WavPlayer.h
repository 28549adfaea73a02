#pragma once
// TWavPlayer: plays a sound file on the default output device and returns
// when it has ended. Any failure (unreadable file, no output device) is
// silent: an alert that cannot sound must never disturb a measurement.

#include <string>

class TWavPlayer {
public:
    // True when the whole file was played.
    static bool PlayFile(const std::string& path);
};
