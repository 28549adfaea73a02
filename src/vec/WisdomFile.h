#pragma once
// The file measured plans are kept in, shared by every process of every run:
// the program, `--learn-fft` and the plan tool may all write it at once. A
// writer holds an exclusive lock on a lock file beside it, re-reads the file
// (so wisdom another writer stored in the meantime is kept), writes the
// merged wisdom to a temporary file in the same folder, syncs it and renames
// it over the old one (clearing temporary files a killed writer left).
// Readers take no lock: they see the old file or the
// new one, never a part.
//
// Both calls use FFTW's global wisdom; the caller makes sure no other thread
// of this process is planning meanwhile.

#include <string>

class TWisdomFile {
public:
    explicit TWisdomFile(std::string path) : FPath(std::move(path)) {}
    const std::string& Path() const { return FPath; }

    // Adds the file's wisdom to this process's; false when there is no file
    // or it is not wisdom of this FFTW.
    bool Import() const;
    // Merges this process's wisdom into the file as described above,
    // creating its folder. Raises with the reason on failure.
    void Store() const;

private:
    std::string FPath;
};
