/*
 * Keeps an archive's entries in a tree of ArchiveDirectory nodes keyed by component names that end
 * in '/'. AddEntry splits a path into directory and name, creates missing nodes with AffirmSubDir
 * and files the entry at the front of that name's list. FindEntry and RemoveEntry walk only
 * existing nodes with FindSubDir and never create any. Entries filed under one name shadow each
 * other, newest first, and each carries an owner so that RemoveEntry takes out only that owner's
 * entry.
 */
#include "vfs/MountableArchive.h"

#include <vector>

namespace {

std::string WithoutLeadingSlash(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? path.substr(1) : path;
}

// The directory components of a path, each with its '/', peeled off as
// repeated SplitFirstDirectory calls would (one '/' skipped before each),
// without copying the rest of the path at every level.
class ComponentWalk {
public:
    // last_ bounds the walk: the text after the final '/' is a file name and never becomes a
    // component.
    explicit ComponentWalk(const std::string& path) : path_(path), last_(path.rfind('/')) {}

    bool Next(std::string& component)
    {
        if (last_ == std::string::npos)
            return false;
        // For /a/b/c.txt, last_ is 4: the leading '/' is skipped, a/ is returned and pos_ becomes
        // 3. Then b/ is returned with pos_ 5, which is past last_, so the walk ends.
        if (pos_ <= last_ && path_[pos_] == '/')
            ++pos_;
        if (pos_ > last_)
            return false;
        const size_t slash = path_.find('/', pos_);
        component.assign(path_, pos_, slash - pos_ + 1);
        pos_ = slash + 1;
        return true;
    }

private:
    const std::string& path_;
    const size_t last_;
    size_t pos_ = 0;
};

}  // namespace

uint32_t ArchiveStream::ReadLine(char* buffer, uint32_t count)
{
    uint32_t stored = 0;
    // Stops when count bytes are stored or when Read yields fewer than one byte; the line feed is
    // kept and no terminator is added.
    while (stored < count && Read(buffer + stored, 1) == 1) {
        if (buffer[stored++] == '\n')
            break;
    }
    return stored;
}

std::pair<std::string, std::string> SplitFirstDirectory(const std::string& path)
{
    const std::string p = WithoutLeadingSlash(path);
    const size_t first = p.find('/');
    if (first == std::string::npos)
        return {};
    const size_t last = p.rfind('/');
    // For a/b/c.txt, first is 1 and last is 3, so the pair is a/ and the 2 characters from index
    // 2, b/.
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
    ComponentWalk walk(path);
    std::string component;
    while (walk.Next(component)) {
        auto child = node->children.find(component);
        if (child == node->children.end())
            return nullptr;
        node = child->second.get();
    }
    return node;
}

ArchiveDirectory& ArchiveDirectory::AffirmSubDir(const std::string& path)
{
    ArchiveDirectory* node = this;
    ComponentWalk walk(path);
    std::string component;
    while (walk.Next(component)) {
        // operator[] inserts an empty slot for an unseen component, and the slot is filled at
        // once, so each step of the walk lands on a real node.
        std::unique_ptr<ArchiveDirectory>& child = node->children[component];
        if (!child)
            child = std::make_unique<ArchiveDirectory>(component);
        node = child.get();
    }
    return *node;
}

ArchiveEntry* ArchiveDirectory::FindEntry(const std::string& entryName) const
{
    auto it = files.find(entryName);
    // RemoveEntryOf can leave a name with an empty list, which counts as no entry.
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
    // Scanning from the front removes the newest entry of that owner, and an older entry it
    // shadowed becomes findable again.
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if ((*entry)->owner == owner) {
            std::unique_ptr<ArchiveEntry> removed = std::move(*entry);
            list.erase(entry);
            return removed;
        }
    }
    return nullptr;
}

// Nodes are taken apart one at a time, so however deep a tree an archive's
// names make, destroying it never recurses.
void ArchiveDirectory::Clear()
{
    std::vector<std::unique_ptr<ArchiveDirectory>> pending;
    for (auto& entry : children)
        pending.push_back(std::move(entry.second));
    children.clear();
    files.clear();
    while (!pending.empty()) {
        std::unique_ptr<ArchiveDirectory> node = std::move(pending.back());
        pending.pop_back();
        // Each node's children are moved out before the node is destroyed, so its own destructor,
        // which calls Clear, has no children to descend into.
        for (auto& entry : node->children)
            pending.push_back(std::move(entry.second));
        node->children.clear();
    }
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
