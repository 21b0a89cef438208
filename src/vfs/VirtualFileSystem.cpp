/*
 * Turns any path into a normalised absolute form against a working directory guarded by mutex_,
 * and keeps the archive mounts in a singly linked list, newest first. FindMount picks the longest
 * mount path that prefixes a path, so a nested mount shadows the one around it. FindNextMountUnder
 * walks the mounts that lie below a directory. MountArchive unlinks any mount at the same path
 * before pushing the new one, so that path ends up with one mount. SetWorkingDirectory moves only
 * the virtual directory inside a mount and changes the process's directory elsewhere; the free
 * functions at the end forward to the single instance.
 */
#include "vfs/VirtualFileSystem.h"

#include <cctype>
#include <cerrno>

#include "platform/DiskFiles.h"
#include "vfs/ZipArchive.h"

namespace {

// Drive paths keep their root: the '/' before the last component is searched
// from the output's end down to its first character, which counts only when
// it is itself a '/' (a rooted path).
void DropLastComponent(std::string& out)
{
    // Example: in "/a/b/" the last '/' is at 4 and the one before it at 2, so the result is "/a/".
    // Neither "/" nor a relative "a/" has an earlier '/', so both stay as they are and ".." never
    // climbs above the root.
    const size_t last = out.find_last_of('/');
    if (last == std::string::npos || last < 1)
        return;
    const size_t previous = out.find_last_of('/', last - 1);
    if (previous == std::string::npos)
        return;
    out.resize(previous + 1);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

size_t CountSlashesFrom(const std::string& text, size_t from)
{
    size_t count = 0;
    for (size_t i = from; i < text.size(); ++i)
        count += text[i] == '/';
    return count;
}

}  // namespace

std::string NormalizeSeparators(const std::string& path)
{
    std::string out = path;
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    return out;
}

// "." and ".." count only as whole components: a name such as abc. or v1..2
// is an ordinary name.
std::string NormalizeFilePath(const std::string& path)
{
    // Example: "/a/./b/../c" copies "/a/", skips "./" and copies "b/". The ".." then cuts "/a/b/"
    // back to "/a/", and "c" follows, giving "/a/c". A leading ".." with nothing to drop is simply
    // removed, so "../x" gives "x".
    const std::string s = NormalizeSeparators(path);
    const size_t len = s.size();
    std::string out;
    out.reserve(len);
    size_t i = 0;
    while (i < len) {
        const char c = s[i];
        const bool startsComponent = i == 0 || s[i - 1] == '/';
        if (c != '.' || !startsComponent) {
            out += c;
            ++i;
            continue;
        }
        const char next = i + 1 < len ? s[i + 1] : '\0';
        if (next == '/' || next == '\0') {
            i += next == '/' ? 2 : 1;
            continue;
        }
        const char after = i + 2 < len ? s[i + 2] : '\0';
        // Names that only begin with a dot, such as ".x" or "..x", are copied one character at a
        // time, because their later characters are not at a component start.
        if (next != '.' || (after != '/' && after != '\0')) {
            out += c;
            ++i;
            continue;
        }
        DropLastComponent(out);
        i += 2;
        if (i < len && s[i] == '/')
            ++i;
    }
    return out;
}

std::string NormalizeDirPath(const std::string& path)
{
    std::string out = NormalizeFilePath(path);
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

// Example: a "/Data/pak/" against b "/data/Pak/x.txt" gives 10. Against b "/data/pak", b ends
// where a has its final '/', which also gives 10. Against "/data/pakfile/" the match stops inside
// the name, so only "/data/" counts and the result is 6.
size_t MatchPathPrefix(const std::string& a, const std::string& b)
{
    size_t result = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool bEnded = i >= b.size();
        if (!bEnded && std::tolower(static_cast<unsigned char>(a[i])) !=
                           std::tolower(static_cast<unsigned char>(b[i])))
            break;
        if (a[i] == '/')
            result = i + 1;
        if (bEnded)
            break;
    }
    return result;
}

std::string DirectoryPartOf(const std::string& path)
{
    const std::string s = NormalizeSeparators(path);
    const size_t last = s.rfind('/');
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

bool IsAbsolutePath(const char* path)
{
    // Only the first two characters are inspected, so "C:" counts as absolute on any platform; a
    // null path is not absolute.
    return path && (path[0] == '/' || path[0] == '\\' || (path[0] != '\0' && path[1] == ':'));
}

void VirtualMount::Init(const std::string& absoluteDirPath)
{
    mountPath = absoluteDirPath;
    std::string trimmed = mountPath;
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool VirtualMount::LocalPath(const std::string& absolutePath, std::string& local) const
{
    if (!archive)
        return false;
    // Only lengths are compared here, so absolutePath must begin with mountPath, as a FindMount
    // match ensures. A path no longer than the mount point maps to the archive root.
    const size_t n = mountPath.size();
    if (n >= absolutePath.size()) {
        local.clear();
        return true;
    }
    std::string rest = absolutePath.substr(n);
    if (!archive->root.FindSubDir(rest))
        return false;
    local = std::move(rest);
    return true;
}

VirtualFileSystem& VirtualFileSystem::Instance()
{
    static VirtualFileSystem instance;
    return instance;
}

void VirtualFileSystem::Init()
{
    std::string cwd;
    if (!platform::GetCurrentDir(cwd))
        cwd = "/";
    std::lock_guard<std::mutex> lock(mutex_);
    workingDirectory_ = NormalizeDirPath(cwd);
}

void VirtualFileSystem::Cleanup()
{
    // Unlinked one by one so a long list never recurses deeply.
    while (mounts_) {
        std::unique_ptr<VirtualMount> head = std::move(mounts_);
        mounts_ = std::move(head->next);
    }
}

std::string VirtualFileSystem::GetWorkingDirectory() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return workingDirectory_;
}

int VirtualFileSystem::SetWorkingDirectory(const char* path)
{
    // The path is resolved before taking the lock: GetAbsoluteDirPath locks mutex_ itself through
    // GetWorkingDirectory, and std::mutex is not recursive.
    const std::string d = GetAbsoluteDirPath(path);
    std::lock_guard<std::mutex> lock(mutex_);
    if (VirtualMount* m = FindMount(d)) {
        if (!m->archive)
            return -1;
        // The mount point itself is always accepted; a directory below it must exist in the
        // archive's tree.
        if (d.size() > m->mountPath.size() && !m->archive->root.FindSubDir(d.substr(m->mountPath.size())))
            return -1;
        workingDirectory_ = d;
        return 0;
    }
    const int result = platform::ChangeDir(d.c_str());
    if (result == 0)
        workingDirectory_ = d;
    return result;
}

std::string VirtualFileSystem::GetAbsoluteDirPath(const char* path) const
{
    if (!path)
        return "/";
    if (IsAbsolutePath(path))
        return NormalizeDirPath(path);
    return NormalizeDirPath(GetWorkingDirectory() + path);
}

std::string VirtualFileSystem::GetAbsoluteFilePath(const char* path) const
{
    if (!path)
        return "/";
    if (IsAbsolutePath(path))
        return NormalizeFilePath(path);
    return NormalizeFilePath(GetWorkingDirectory() + path);
}

std::string VirtualFileSystem::GetRelativePath(const char* path) const
{
    if (!path)
        return std::string();
    const std::string a = GetAbsoluteFilePath(path);
    const std::string w = GetWorkingDirectory();
    // Example: with working directory "/a/b/" and path "/a/c/d.txt", the shared prefix is "/a/" (n
    // = 3). One '/' remains in "b/", giving "../c/d.txt". When nothing is shared, as with another
    // drive, the input comes back with only its separators normalised.
    const size_t n = MatchPathPrefix(a, w);
    if (n == 0)
        return NormalizeSeparators(path);
    std::string result;
    for (size_t k = CountSlashesFrom(w, n); k > 0; --k)
        result += "../";
    return result + a.substr(n);
}

int VirtualFileSystem::CreateDirectories(const char* path)
{
    if (!path)
        return -1;
    const std::string d = GetAbsoluteDirPath(path);
    if (IsMountedPath(d.c_str()) || d.size() > 260)
        return -1;
    // The drive prefix and the leading '/' are skipped so the root is never passed to MakeDir.
    // Example: "C:/a/b/" creates "C:/a" and then "C:/a/b", and a folder that already exists
    // (EEXIST) does not stop the walk.
    size_t start = d.size() >= 2 && d[1] == ':' ? 2 : 0;
    if (start < d.size() && d[start] == '/')
        ++start;
    for (size_t i = start; i < d.size(); ++i) {
        if (d[i] != '/')
            continue;
        const std::string folder = d.substr(0, i);
        if (platform::MakeDir(folder.c_str()) != 0 && errno != EEXIST)
            return -1;
    }
    return 0;
}

VirtualMount* VirtualFileSystem::FindMount(const std::string& path) const
{
    VirtualMount* best = nullptr;
    size_t bestLength = 0;
    for (VirtualMount* m = mounts_.get(); m; m = m->next.get()) {
        const size_t n = MatchPathPrefix(m->mountPath, path);
        // Only mounts whose whole path matches qualify, and the longest match wins.
        if (n == m->mountPath.size() && (!best || n > bestLength)) {
            best = m;
            bestLength = n;
        }
    }
    return best;
}

VirtualMount* VirtualFileSystem::FindNextMountUnder(const std::string& path, const VirtualMount* after) const
{
    VirtualMount* m = after ? after->next.get() : mounts_.get();
    for (; m; m = m->next.get()) {
        const size_t n = MatchPathPrefix(m->mountPath, path);
        // A mount lies below path when path is matched to its end and the mount path goes on;
        // "/data/pak/" lies below "/data/". Passing the previous result as after continues the
        // walk.
        if (n < m->mountPath.size() && n == path.size())
            return m;
    }
    return nullptr;
}

bool VirtualFileSystem::IsMountedPath(const char* path) const
{
    return path && FindMount(path) != nullptr;
}

int VirtualFileSystem::MountVirtualDirectory(const char* path, const char* archiveFile)
{
    std::unique_ptr<MountableArchive> archive;
    if (archiveFile) {
        auto zip = std::make_unique<ZipArchive>();
        if (zip->Open(GetAbsoluteFilePath(archiveFile)) != 0)
            return -1;
        archive = std::move(zip);
    }
    return MountArchive(path, std::move(archive));
}

int VirtualFileSystem::MountArchive(const char* path, std::unique_ptr<MountableArchive> archive)
{
    if (!path)
        return -1;
    const std::string d = GetAbsoluteDirPath(path);
    // Walking a pointer to each link lets the head and inner nodes be unlinked the same way. Every
    // mount equal to d, ignoring case, is removed before the null check, which is how a null
    // archive unmounts.
    std::unique_ptr<VirtualMount>* link = &mounts_;
    while (*link) {
        if (EqualIgnoringCase((*link)->mountPath, d)) {
            std::unique_ptr<VirtualMount> removed = std::move(*link);
            *link = std::move(removed->next);
        } else {
            link = &(*link)->next;
        }
    }
    if (!archive)
        return 0;
    auto mount = std::make_unique<VirtualMount>();
    mount->Init(d);
    mount->archive = std::move(archive);
    mount->next = std::move(mounts_);
    mounts_ = std::move(mount);
    return 0;
}

std::string AbsoluteDirectoryPathOf(const char* path)
{
    return VirtualFileSystem::Instance().GetAbsoluteDirPath(path);
}

std::string AbsoluteFilePathOf(const char* path)
{
    return VirtualFileSystem::Instance().GetAbsoluteFilePath(path);
}

std::string CurrentDirectoryPath()
{
    return VirtualFileSystem::Instance().GetWorkingDirectory();
}

std::string RelativePathOf(const char* path)
{
    return VirtualFileSystem::Instance().GetRelativePath(path);
}
