/*
 * Each test checks its temporary folder exists, starts the virtual file system and records the
 * working directory; TearDown removes the mounts, restores the directory and shuts down, in that
 * order.
 */
#include "support/VfsFixture.h"

#include "vfs/VfsFile.h"
#include "vfs/VirtualFileSystem.h"

void VfsTest::SetUp()
{
    // An empty path means mkdtemp failed.
    ASSERT_FALSE(temp.Path().empty());
    VfsStartup();
    originalDirectory_ = VirtualFileSystem::Instance().GetWorkingDirectory();
}

void VfsTest::TearDown()
{
    VirtualFileSystem::Instance().Cleanup();
    VirtualFileSystem::Instance().SetWorkingDirectory(originalDirectory_.c_str());
    VfsShutdown();
}

void VfsTest::MountZip(const ZipImage& image, const std::string& name, const std::string& mountPoint)
{
    ASSERT_TRUE(image.WriteTo(temp / name));
    ASSERT_EQ(VirtualFileSystem::Instance().MountVirtualDirectory(mountPoint.c_str(), (temp / name).c_str()), 0);
}

std::string VfsTest::ReadAll(const std::string& path)
{
    // A file that cannot be opened yields a marker distinct from an empty file's text.
    VfsFile* f = VfsOpen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string text;
    char buffer[1000];
    size_t n;
    // Reads in 1000-byte chunks until VfsRead returns 0.
    while ((n = VfsRead(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    VfsClose(f);
    return text;
}
