/*
 * Linux system desktop. A session is detected from environment variables, programs are started
 * with posix_spawnp in the process's own environment, and the clipboard is a string member. An
 * atomic pointer selects an installed desktop over the system one. OpenWithDesktop checks for a
 * session before it launches xdg-open with the target as its single argument.
 */
#include "platform/Desktop.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

bool IsSetAndNotEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

class SystemDesktopImpl final : public Desktop {
public:
    bool HasSession() override { return IsSetAndNotEmpty("DISPLAY") || IsSetAndNotEmpty("WAYLAND_DISPLAY"); }

    bool Launch(const std::vector<std::string>& argv) override
    {
        if (argv.empty())
            return false;
        // posix_spawnp takes a null-terminated array of char*; these pointers point into `argv`'s
        // strings, which outlive the call.
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        // The first entry is looked up on PATH; a nonzero result means nothing was started.
        if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
            return false;
        // An opener may run as long as the program it opened: it is reaped
        // off the main thread.
        std::thread([pid] {
            // Waiting reaps the child so that it does not linger as a zombie; the wait is retried
            // when a signal interrupts it.
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    }

    // Held in this object only, so other programs neither see nor set this text.
    void SetClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string ClipboardText() override { return clipboard_; }

private:
    std::string clipboard_;
};

std::atomic<Desktop*> installedDesktop{nullptr};

}  // namespace

Desktop& SystemDesktop()
{
    // Created on first use.
    static SystemDesktopImpl desktop;
    return desktop;
}

Desktop& CurrentDesktop()
{
    Desktop* desktop = installedDesktop.load(std::memory_order_acquire);
    return desktop ? *desktop : SystemDesktop();
}

void InstallDesktop(Desktop* desktop)
{
    installedDesktop.store(desktop, std::memory_order_release);
}

OpenOutcome OpenWithDesktop(const std::string& target)
{
    Desktop& desktop = CurrentDesktop();
    if (!desktop.HasSession())
        return OpenOutcome::NoSession;
    return desktop.Launch({"xdg-open", target}) ? OpenOutcome::Started : OpenOutcome::Failed;
}

}  // namespace platform
