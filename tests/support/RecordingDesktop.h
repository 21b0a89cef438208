#pragma once
// A desktop that tests watch: it records every program it is asked to start,
// starting none, and keeps the clipboard text. Installed for its lifetime
// (the previous desktop comes back afterwards).

#include <string>
#include <vector>

#include "platform/Desktop.h"

class RecordingDesktop final : public platform::Desktop {
public:
    RecordingDesktop() : previous_(&platform::CurrentDesktop()) { platform::InstallDesktop(this); }
    ~RecordingDesktop() override { platform::InstallDesktop(previous_); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    bool HasSession() override { return session; }
    bool Launch(const std::vector<std::string>& argv) override
    {
        launched.push_back(argv);
        return launches;
    }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string ClipboardText() override { return clipboard; }

    bool session = true;
    bool launches = true;  // what Launch answers
    std::vector<std::vector<std::string>> launched;
    std::string clipboard;

private:
    platform::Desktop* previous_;
};
