#include "vfs/MountableArchive.h"

namespace {

std::string WithoutLeadingSlash(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? path.substr(1) : path;
}

}  // namespace

std::pair<std::string, std::string> SplitFirstDirectory(const std::string& path)
{
    const std::string p = WithoutLeadingSlash(path);
    const size_t first = p.find('/');
    if (first == std::string::npos)
        return {};
    const size_t last = p.rfind('/');
    return {p.substr(0, first + 1), p.substr(first + 1, last - first)};
}

std::pair<std::string, std::string> SplitDirectoryAndName(const std::string& path)
{
    const std::string p = WithoutLeadingSlash(path);
    const size_t last = p.rfind('/');
    if (last == std::string::npos)
        return {std::string(), p};
    return {p.substr(0, last + 1), p.substr(last + 1)};
}

ArchiveDirectory* ArchiveDirectory::FindSubDir(const std::string& path)
{
    ArchiveDirectory* node = this;
    std::string rest = path;
    for (;;) {
        auto [first, remainder] = SplitFirstDirectory(rest);
        if (first.empty())
            return node;
        auto child = node->children.find(first);
        if (child == node->children.end())
            return nullptr;
        node = child->second.get();
        if (remainder.empty())
            return node;
        rest = remainder;
    }
}

ArchiveDirectory& ArchiveDirectory::AffirmSubDir(const std::string& path)
{
    ArchiveDirectory* node = this;
    std::string rest = path;
    for (;;) {
        auto [first, remainder] = SplitFirstDirectory(rest);
        if (first.empty())
            return *node;
        std::unique_ptr<ArchiveDirectory>& child = node->children[first];
        if (!child)
            child = std::make_unique<ArchiveDirectory>(first);
        node = child.get();
        if (remainder.empty())
            return *node;
        rest = remainder;
    }
}

ArchiveEntry* ArchiveDirectory::FindEntry(const std::string& entryName) const
{
    auto it = files.find(entryName);
    if (it == files.end() || it->second.empty())
        return nullptr;
    return it->second.front().get();
}

std::unique_ptr<ArchiveEntry> ArchiveDirectory::RemoveEntryOf(const std::string& entryName,
                                                              const void* owner)
{
    auto it = files.find(entryName);
    if (it == files.end())
        return nullptr;
    auto& list = it->second;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if ((*entry)->owner == owner) {
            std::unique_ptr<ArchiveEntry> removed = std::move(*entry);
            list.erase(entry);
            return removed;
        }
    }
    return nullptr;
}

void ArchiveDirectory::Clear()
{
    children.clear();
    files.clear();
}

MountableArchive::~MountableArchive()
{
    root.Clear();
}

void MountableArchive::AddEntry(std::unique_ptr<ArchiveEntry> entry, const std::string& path,
                                const void* owner)
{
    auto [directory, name] = SplitDirectoryAndName(path);
    ArchiveDirectory& node = root.AffirmSubDir(directory);
    entry->name = name;
    entry->owner = owner;
    node.files[name].push_front(std::move(entry));
}

std::unique_ptr<ArchiveEntry> MountableArchive::RemoveEntry(const std::string& path, const void* owner)
{
    auto [directory, name] = SplitDirectoryAndName(path);
    ArchiveDirectory* node = root.FindSubDir(directory);
    return node ? node->RemoveEntryOf(name, owner) : nullptr;
}

ArchiveEntry* MountableArchive::FindEntry(const std::string& path)
{
    auto [directory, name] = SplitDirectoryAndName(path);
    ArchiveDirectory* node = root.FindSubDir(directory);
    return node ? node->FindEntry(name) : nullptr;
}
