/*
 * Creates a uniquely named folder in the system temporary folder with mkdtemp and reads, writes
 * and checks files by name inside it; the destructor removes the folder and all it holds. If
 * mkdtemp fails the path stays empty, so the destructor removes nothing.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

TempDir::TempDir()
{
    const std::string base = std::filesystem::temp_directory_path().string() + "/corvanta-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (mkdtemp(name.data()))
        path_ = std::string(name.data()) + "/";
}

TempDir::~TempDir()
{
    if (!path_.empty()) {
        // Errors are swallowed so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void TempDir::WriteFile(const std::string& name, const std::string& contents) const
{
    std::filesystem::path file(path_ + name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

std::string TempDir::ReadFile(const std::string& name) const
{
    std::ifstream in(path_ + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::Exists(const std::string& name) const
{
    return std::filesystem::exists(path_ + name);
}
