#pragma once
// TStderrSilencer: sends the process's stderr to /dev/null for its lifetime.
// The audio library's back ends print probe diagnostics that mean nothing to
// the user.

class TStderrSilencer {
public:
    TStderrSilencer();
    ~TStderrSilencer();
    TStderrSilencer(const TStderrSilencer&) = delete;
    TStderrSilencer& operator=(const TStderrSilencer&) = delete;

private:
    int FSaved = -1;
};
