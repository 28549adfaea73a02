#pragma once
// A file written through the operating system directly, without buffering, so
// that every failed write (a full disk, /dev/full, a file system gone
// read-only) is seen by the call that made it and raised as an error.

#include <cstddef>
#include <cstdint>
#include <string>

class TBinaryFile {
public:
    TBinaryFile() = default;
    TBinaryFile(const TBinaryFile&) = delete;
    TBinaryFile& operator=(const TBinaryFile&) = delete;
    ~TBinaryFile() { Abort(); }

    // Create the file, replacing an existing one.
    void Create(const std::string& path);
    // Open an existing file (creating it when missing) without truncating it,
    // positioned at its end.
    void OpenAppend(const std::string& path);

    bool IsOpen() const { return FHandle >= 0; }
    const std::string& Path() const { return FPath; }

    // Writes all bytes at the current position or raises.
    void Write(const void* data, std::size_t bytes);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    int64_t Position() const { return FPosition; }
    void Seek(int64_t position);

    // Closes the file; raises when the system reports a failure. The file is
    // closed afterwards either way.
    void Close();
    // Closes without reporting anything (after an error, or on destruction).
    void Abort() noexcept;

private:
    [[noreturn]] void Fail(const char* what, int err);

    int FHandle = -1;
    int64_t FPosition = 0;
    std::string FPath;
};
