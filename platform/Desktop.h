#pragma once
// What the user's desktop does for the engine: open a URL or a folder in the
// session's preferred program, and hold clipboard text. The system desktop
// serves until another is installed; a windowed host installs one with a real
// clipboard, tests a recording one.

#include <string>
#include <vector>

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;
    // True when a graphical session is there to show what is opened.
    virtual bool HasSession() = 0;
    // Starts argv[0], looked up on PATH, with the other entries as its
    // arguments, each passed unchanged as one argument: no shell reads them.
    // Does not wait for the program. False when it could not be started.
    virtual bool Launch(const std::vector<std::string>& argv) = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string ClipboardText() = 0;
};

// The system's: a session when DISPLAY or WAYLAND_DISPLAY is set and not
// empty; a clipboard kept inside the process.
Desktop& SystemDesktop();
Desktop& CurrentDesktop();
// Null puts the system desktop back.
void InstallDesktop(Desktop* desktop);

enum class OpenOutcome { Started, NoSession, Failed };

// Hands the text to "xdg-open" as its one argument on the current desktop;
// without a session nothing is started.
OpenOutcome OpenWithDesktop(const std::string& target);

}  // namespace platform
