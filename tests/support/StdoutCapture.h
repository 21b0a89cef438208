#pragma once
// Captures what the process writes to standard output (stdio and raw fd 1)
// between construction and Finish. Keep the window tight: a test failure
// reported inside it would be captured too.

#include <cstdio>
#include <string>

#include <unistd.h>

class StdoutCapture {
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = ::dup(1);
        if (file_)
            ::dup2(::fileno(file_), 1);
    }
    ~StdoutCapture() { Finish(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string Finish()
    {
        if (saved_ < 0)
            return text_;
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
        saved_ = -1;
        if (file_) {
            std::rewind(file_);
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
                text_.append(buffer, n);
            std::fclose(file_);
            file_ = nullptr;
        }
        return text_;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
    std::string text_;
};

// What `action` printed to standard output.
template <class F>
std::string PrintedBy(F action)
{
    StdoutCapture capture;
    action();
    return capture.Finish();
}
