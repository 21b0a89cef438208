/*
 * Exercises the resource manager end to end. Packages written by PackageWriter into per-test
 * temporary files are mounted either under a plain prefix or under a virtual file system root.
 * They are then reached by prefixed name through FindResource or the script functions on
 * QORVResourceMgr, as files through VfsOpen and the scripts' io and DIVAFileSystem functions, and
 * as text dumped to resources.txt. The fixture builds file names from the process id and the test
 * name and records every package path it writes. Scripts run in the engine's main Lua state
 * through Run, which returns an empty string when the chunk raises no error.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "data/QORVFileBlob.h"
#include "data/QORVResourceMgr.h"
#include "data/ResourcePackage.h"
#include "support/EngineFixture.h"
#include "support/PackageWriter.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "support/ZipFixture.h"
#include "vfs/VfsFile.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Returns the bytes of a resource as text, or "<no blob>" when the pointer is null or the resource
// is not a QORVFileBlob, so a failed lookup shows up as a readable mismatch.
std::string BlobText(QORVResource* resource)
{
    QORVFileBlob* blob = resource ? resource->CastTo<QORVFileBlob>() : nullptr;
    if (blob == nullptr)
        return "<no blob>";
    // The data is not treated as terminated, so exactly Size() bytes are copied.
    return std::string(reinterpret_cast<const char*>(blob->Data()), blob->Size());
}

// Gives each test its own file name base and removes every package file written through it once
// the test ends.
class ResourceMgrTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The process id and the test name keep the files of concurrent test processes and of
        // different tests apart, e.g. "resmgr_1234_EmptyPackageOpens" under the gtest temp dir.
        base = testing::TempDir() + "resmgr_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override
    {
        // The engine, with its manager and mounts, is torn down before the package files are
        // deleted.
        EngineTest::TearDown();
        // Every recorded path is removed, including one whose write failed, because WritePackage
        // records the path before returning it.
        for (const std::string& path : written)
            PackageWriter::RemoveFiles(path, 4);
    }

    // Writes a package of blobs named `names` whose texts are `prefix` + name.
    std::string WritePackage(const std::string& suffix, const std::vector<std::string>& names,
                             const std::string& prefix)
    {
        // Each name gets a blob of its own, so the package has one entry per name, numbered in the
        // order of names.
        PackageWriter writer;
        for (const std::string& name : names)
            writer.AddName(name, writer.AddBlob(prefix + name));
        const std::string path = base + suffix;
        // EXPECT rather than ASSERT because the helper returns a value; a failed write fails the
        // test but the path is still returned and recorded.
        EXPECT_TRUE(writer.Write(path));
        written.push_back(path);
        return path;
    }

    // The manager the engine registered, shared by every call within one test.
    QORVResourceMgr* Manager() { return Registry<QORVResourceMgr>(); }

    // A mount root of the file system that lies on no disk.
    std::string Root() const { return "/corvanta-packages-" + std::to_string(::getpid()); }

    // A file's bytes read through the file system, or "<missing>".
    static std::string ReadFile(const std::string& path)
    {
        VfsFile* file = VfsOpen(path.c_str(), "rb");
        if (file == nullptr)
            return "<missing>";
        std::string text;
        char buffer[256];
        // Reads 256-byte chunks until VfsRead returns 0, so a file of any length is collected
        // whole.
        for (size_t n; (n = VfsRead(buffer, 1, sizeof buffer, file)) != 0;)
            text.append(buffer, n);
        VfsClose(file);
        return text;
    }

    // The resource in a global of the main state.
    QORVResource* Global(const char* name)
    {
        lua_getglobal(L(), name);
        QORVResource* resource = LuaStackView(L()).GetObject<QORVResource>(-1, false);
        // Popping the global leaves the Lua stack as it was before the call.
        lua_pop(L(), 1);
        return resource;
    }

    std::string base;
    std::vector<std::string> written;
};

TEST_F(ResourceMgrTest, ScriptMountsAPackageAndGetsABlobByPrefixedName)
{
    const std::string path = WritePackage(".pkg", {"a.txt", "dir/b.txt"}, "text of ");
    // Names resolve only with the mount prefix: "dir/b.txt" without "data/", a missing name and a
    // call with no argument all return no values. Two lookups of one name give the same userdata,
    // and getClassName reports the blob's class even though no global QORVFileBlob table exists.
    const std::string code = "mounted = QORVResourceMgr.MountPackage('" + path + "', 'data')\n"
                             "blob = QORVResourceMgr.GetResource('data/dir/b.txt')\n"
                             "again = QORVResourceMgr.GetResource('data/dir/b.txt')\n"
                             "assert(mounted == true and type(blob) == 'userdata' and again == blob)\n"
                             "assert(blob:getClassName() == 'QORVFileBlob' and QORVFileBlob == nil)\n"
                             "assert(select('#', QORVResourceMgr.GetResource('dir/b.txt')) == 0)\n"
                             "assert(select('#', QORVResourceMgr.GetResource('data/none')) == 0)\n"
                             "assert(select('#', QORVResourceMgr.GetResource()) == 0)\n";
    ASSERT_EQ(Run(code), "");
    EXPECT_EQ(BlobText(Global("blob")), "text of dir/b.txt");
    // The object a script holds is the same object FindResource returns on the C++ side.
    EXPECT_EQ(Global("blob"), Manager()->FindResource("data/dir/b.txt"));
    EXPECT_STREQ(Global("blob")->ClassName(), "QORVFileBlob");
}

TEST_F(ResourceMgrTest, APathMountsOnceWhateverTheMountPoint)
{
    const std::string path = WritePackage(".pkg", {"a"}, "");
    EXPECT_TRUE(Manager()->MountPackage(path.c_str(), "one"));
    // Mounting an already mounted path again still reports success but adds no package: the count
    // stays 1 and the entries answer only under the first mount point, "one".
    EXPECT_TRUE(Manager()->MountPackage(path.c_str(), "two"));
    EXPECT_EQ(Manager()->PackageCount(), 1u);
    EXPECT_NE(Manager()->FindResource("one/a"), nullptr);
    EXPECT_EQ(Manager()->FindResource("two/a"), nullptr);
    // A null package path or a null mount point is refused.
    EXPECT_FALSE(Manager()->MountPackage(nullptr, "one"));
    EXPECT_FALSE(Manager()->MountPackage(path.c_str(), nullptr));
}

TEST_F(ResourceMgrTest, AFailedMountMountsNothingAndSaysSo)
{
    const std::string missing = base + ".missing";
    StdoutCapture capture;
    // The script receives false rather than an error, which is why Run is expected to return an
    // empty string.
    const std::string error = Run("assert(QORVResourceMgr.MountPackage('" + missing + "', 'data') == false)");
    const std::string printed = capture.Finish();
    EXPECT_EQ(error, "");
    EXPECT_EQ(Manager()->PackageCount(), 0u);
    // A failed mount leaves no mount directory behind for its mount point.
    EXPECT_EQ(Manager()->MountDirectory("data"), nullptr);
    // The failure is printed as a banner: a line break, 80 stars, the message naming path and
    // mount point, 80 stars and a blank line.
    const std::string stars(80, '*');
    EXPECT_NE(printed.find("\n" + stars + "\nFailed to mount package " + missing + " to data\n" + stars + "\n\n"),
              std::string::npos)
        << printed;
}

TEST_F(ResourceMgrTest, GetResourceAsksPackagesInMountOrder)
{
    const std::string first = WritePackage(".first", {"same", "only-first"}, "first ");
    const std::string second = WritePackage(".second", {"same", "only-second"}, "second ");
    ASSERT_TRUE(Manager()->MountPackage(first.c_str(), "data"));
    ASSERT_TRUE(Manager()->MountPackage(second.c_str(), "data"));
    // Both packages hold "same" and the first one mounted answers, while the second still provides
    // the names the first lacks.
    EXPECT_EQ(BlobText(Manager()->FindResource("data/same")), "first same");
    EXPECT_EQ(BlobText(Manager()->FindResource("data/only-second")), "second only-second");
    // Repeated script lookups of the duplicated name return one object.
    ASSERT_EQ(Run("assert(QORVResourceMgr.GetResource('data/same') == QORVResourceMgr.GetResource('data/same'))"), "");
}

TEST_F(ResourceMgrTest, MissingNameLogsFileNotFound)
{
    const std::string path = WritePackage(".pkg", {"a"}, "");
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), "data"));
    struct Case {
        const char* call;
        const char* logged;
    };
    // The log repeats the name asked for, even an unprefixed one; a non-string argument such as 42
    // is logged as "nil".
    const Case cases[] = {
        {"QORVResourceMgr.GetResource('a')", "File not found: a"},
        {"QORVResourceMgr.GetResource('data/b')", "File not found: data/b"},
        {"QORVResourceMgr.GetResource(42)", "File not found: nil"},
    };
    for (const Case& c : cases) {
        StdoutCapture capture;
        const std::string error = Run(c.call);
        const std::string printed = capture.Finish();
        // A miss is only logged, with a line of 64 dashes above it and a stack traceback below,
        // and never raises an error in the script.
        EXPECT_EQ(error, "") << c.call;
        EXPECT_NE(printed.find(std::string(64, '-') + "\n" + c.logged + "\nstack traceback:"), std::string::npos)
            << c.call << ": " << printed;
    }
}

TEST_F(ResourceMgrTest, ScriptsLoadUnloadAndClearResources)
{
    const std::string path = WritePackage(".pkg", {"a", "b"}, "");
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), "data"));
    // Entries are numbered in the order WritePackage added them, so slot 0 is "a" and slot 1 is
    // "b".
    ResourcePackage* package = Manager()->Package(0);

    ASSERT_EQ(Run("QORVResourceMgr.LoadResource('data/a') QORVResourceMgr.LoadResource('data/b')"), "");
    ASSERT_NE(package->LoadedResource(0), nullptr);
    ASSERT_NE(package->LoadedResource(1), nullptr);

    // Unloading one name clears only that name's slot.
    ASSERT_EQ(Run("QORVResourceMgr.UnloadResource('data/a')"), "");
    EXPECT_EQ(package->LoadedResource(0), nullptr);
    EXPECT_NE(package->LoadedResource(1), nullptr);

    // A script's reference does not keep a resource loaded; another object's hold does.
    ASSERT_EQ(Run("kept = QORVResourceMgr.GetResource('data/a')"), "");
    // The weak reference watches "a", which only the script's global keeps; the strong reference
    // holds "b" from C++.
    WeakObjectRef dropped(package->LoadedResource(0));
    StrongRef<QORVResource> held(package->LoadedResource(1));
    // Once the global is cleared and collected, ClearResources drops "a" and its object is
    // destroyed, while "b" stays loaded as the very object the strong reference holds.
    ASSERT_EQ(Run("kept = nil collectgarbage() QORVResourceMgr.ClearResources() collectgarbage()"), "");
    EXPECT_EQ(package->LoadedResource(0), nullptr);
    EXPECT_FALSE(dropped.IsValid());
    EXPECT_EQ(package->LoadedResource(1), held.Get());
}

TEST_F(ResourceMgrTest, ResourceStaysValidForAScriptAfterUnload)
{
    const std::string path = WritePackage(".pkg", {"a"}, "bytes of ");
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), "data"));
    // After an unload, the next lookup builds a new object while the old one, still held by a
    // global, keeps readable bytes.
    ASSERT_EQ(Run("old = QORVResourceMgr.GetResource('data/a')\n"
                  "QORVResourceMgr.UnloadResource('data/a')\n"
                  "collectgarbage()\n"
                  "new = QORVResourceMgr.GetResource('data/a')\n"
                  "assert(old ~= new)"),
              "");
    EXPECT_EQ(BlobText(Global("old")), "bytes of a");
    EXPECT_EQ(BlobText(Global("new")), "bytes of a");
}

// Cycles through the lowercase letters, so character i is 'a' + i % 26; in 100 characters position
// 5 is 'f' and the last ten are positions 90 to 99.
std::string Alphabet(size_t n)
{
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text.push_back(char('a' + i % 26));
    return text;
}

TEST_F(ResourceMgrTest, ScriptReadsPackageFilesThroughTheFileSystem)
{
    PackageWriter writer;
    writer.AddName("blob.bin", writer.AddBlob(Alphabet(100)));
    // A TEXT entry is stored as given, without a blob header, so dofile can run it directly.
    writer.AddName("scripts/main.lua", writer.AddEntry("return 6 * 7\n", PackageWriter::Tag("TEXT")));
    const std::string path = base + ".pkg";
    ASSERT_TRUE(writer.Write(path));
    written.push_back(path);
    // The chunk takes the mount root and the expected payload as its two arguments. Seeking 10
    // before the end lands on 90, so read(100) returns only the last 10 bytes and the next read
    // gives nil; after reading 3 bytes from 5 the position is 8, and a seek to -1 fails with nil,
    // leaving it there. Package files open only for reading, so a 'w' open returns nil.
    const std::string code =
        "local root, payload = ...\n"
        "assert(QORVResourceMgr.MountPackage('" + path + "', root))\n"
        "local f = assert(io.open(root .. '/blob.bin', 'rb'))\n"
        "assert(f:read('*a') == payload)\n"
        "assert(f:seek('end', -10) == 90 and f:read(100) == payload:sub(91))\n"
        "assert(f:read(1) == nil)\n"
        "assert(f:seek('set', 5) == 5 and f:read(3) == 'fgh')\n"
        "assert(f:seek('set', -1) == nil and f:seek('cur') == 8)\n"
        "f:close()\n"
        "assert(dofile(root .. '/scripts/main.lua') == 42)\n"
        "assert(DIVAFileSystem.checkFileExists(root .. '/blob.bin'))\n"
        "assert(DIVAFileSystem.checkPathExists(root .. '/scripts'))\n"
        "assert(not DIVAFileSystem.checkFileExists(root .. '/scripts'))\n"
        "assert(not DIVAFileSystem.checkFileExists(root .. '/none.bin'))\n"
        "assert(io.open(root .. '/blob.bin', 'w') == nil)\n"
        "assert(io.open(root .. '/none.bin', 'r') == nil)\n";
    lua_State* state = L();
    ASSERT_EQ(luaL_loadstring(state, code.c_str()), 0);
    lua_pushstring(state, (Root() + "/data").c_str());
    lua_pushstring(state, Alphabet(100).c_str());
    // On failure the error message left on the stack top is printed.
    ASSERT_EQ(lua_pcall(state, 2, 0, 0), 0) << lua_tostring(state, -1);

    VfsStatRecord file;
    // Stat reports the blob's payload size, 100, not the size of its entry with the header.
    ASSERT_EQ(VfsStat((Root() + "/data/blob.bin").c_str(), file), 0);
    EXPECT_EQ(file.exists, 1);
    EXPECT_EQ(file.isDirectory, 0);
    EXPECT_EQ(file.size, 100u);
    VfsStatRecord directory;
    // "scripts" has no entry of its own; it exists only as the directory part of
    // "scripts/main.lua".
    ASSERT_EQ(VfsStat((Root() + "/data/scripts").c_str(), directory), 0);
    EXPECT_EQ(directory.exists, 1);
    EXPECT_EQ(directory.isDirectory, 1);
}

TEST_F(ResourceMgrTest, PackageFilesKeepTheirReadsInsideTheirRange)
{
    PackageWriter writer;
    writer.AddName("first", writer.AddBlob("0123456789"));
    writer.AddName("second", writer.AddBlob("abcdefghij"));
    const std::string path = base + ".pkg";
    ASSERT_TRUE(writer.Write(path));
    written.push_back(path);
    // Mounted directly at the virtual root, so "first" and "second" are neighbouring files from
    // one package.
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), Root().c_str()));
    VfsFile* file = VfsOpen((Root() + "/first").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    struct Step {
        long offset;
        int whence;
        int result;
        long position;  // after the step
        const char* read;  // then read up to 20 bytes
    };
    const Step steps[] = {
        {0, SEEK_SET, 0, 0, "0123456789"},
        {-3, SEEK_END, 0, 7, "789"},
        {5, SEEK_END, 0, 15, ""},  // past the end: allowed, reads nothing
        {-16, SEEK_CUR, -1, 15, ""},  // before the start: refused
        {2, SEEK_SET, 0, 2, "23456789"},
        {1, 7, -1, 10, ""},  // unknown whence
    };
    // Each step seeks, checks the result and position, then asks for 20 bytes; reads stop at the
    // 10 bytes of "first" even though "second" follows it, and EOF is set after every step.
    // Seeking -16 from 15 would reach -1, so it fails and the position stays 15; reading 8 bytes
    // from 2 ends at 10, where the unknown whence leaves it.
    for (const Step& step : steps) {
        EXPECT_EQ(VfsSeek(file, step.offset, step.whence), step.result) << step.offset;
        EXPECT_EQ(VfsTell(file), step.position) << step.offset;
        char buffer[20];
        const size_t got = VfsRead(buffer, 1, sizeof buffer, file);
        EXPECT_EQ(std::string(buffer, got), step.read) << step.offset;
        EXPECT_NE(VfsEof(file), 0);
    }
    // Pushing back moves the position without storing the byte; never before the start.
    EXPECT_EQ(VfsSeek(file, 1, SEEK_SET), 0);
    EXPECT_EQ(VfsUngetc('x', file), 'x');
    EXPECT_EQ(VfsTell(file), 0);
    // At position 0 the second push-back has nothing to step back over.
    EXPECT_EQ(VfsUngetc('x', file), -1);
    EXPECT_EQ(VfsGetc(file), '0');
    VfsClose(file);
}

TEST_F(ResourceMgrTest, ALaterPackageShowsItsFileAndAnEarlierOneGivesTheResource)
{
    const std::string first = WritePackage(".first", {"same", "only-first"}, "first ");
    const std::string second = WritePackage(".second", {"same", "only-second"}, "second ");
    const std::string mount = Root() + "/data";
    ASSERT_TRUE(Manager()->MountPackage(first.c_str(), mount.c_str()));
    ASSERT_TRUE(Manager()->MountPackage(second.c_str(), mount.c_str()));
    // Through the file system the later mount wins for "same" while names found in only one
    // package still appear; name lookup keeps answering from the earlier package.
    EXPECT_EQ(ReadFile(mount + "/same"), "second same");
    EXPECT_EQ(ReadFile(mount + "/only-first"), "first only-first");
    EXPECT_EQ(ReadFile(mount + "/only-second"), "second only-second");
    EXPECT_EQ(BlobText(Manager()->FindResource((mount + "/same").c_str())), "first same");
}

TEST_F(ResourceMgrTest, SpellingsOfOneMountPathShareOneDirectory)
{
    const std::string a = WritePackage(".a", {"a.txt"}, "A ");
    const std::string b = WritePackage(".b", {"b.txt"}, "B ");
    const std::string c = WritePackage(".c", {"c.txt"}, "C ");
    const std::string root = Root();
    // The three mount points differ in case, separator, trailing separator and "x/.." and "."
    // parts, yet they resolve to one directory, which MountDirectory also finds under "/DATA/".
    ASSERT_TRUE(Manager()->MountPackage(a.c_str(), (root + "/Data").c_str()));
    ASSERT_TRUE(Manager()->MountPackage(b.c_str(), (root + "\\data\\").c_str()));
    ASSERT_TRUE(Manager()->MountPackage(c.c_str(), (root + "/x/../DATA/.").c_str()));
    PackageMountDirectory* directory = Manager()->MountDirectory((root + "/data").c_str());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(Manager()->MountDirectory((root + "/DATA/").c_str()), directory);
    EXPECT_EQ(ReadFile(root + "/data/a.txt"), "A a.txt");
    EXPECT_EQ(ReadFile(root + "/data/b.txt"), "B b.txt");
    EXPECT_EQ(ReadFile(root + "/data/c.txt"), "C c.txt");
    // Each package keeps its own prefix for lookups by name.
    EXPECT_EQ(BlobText(Manager()->FindResource((root + "/Data/a.txt").c_str())), "A a.txt");
    // "/data/" differs from package a's prefix "/Data/" in case, so the name lookup misses
    // although the file view finds the file.
    EXPECT_EQ(Manager()->FindResource((root + "/data/a.txt").c_str()), nullptr);
}

TEST_F(ResourceMgrTest, AnArchiveMountedOverAPackageMountIsNeverMistakenForIt)
{
    TempDir temp;
    // A zip holding one stored file, mounted below as an archive.
    ASSERT_TRUE(ZipBuilder().Stored("zipped.txt", "from the zip").Build().WriteTo(temp / "over.zip"));
    const std::string first = WritePackage(".first", {"first.txt"}, "");
    const std::string second = WritePackage(".second", {"second.txt"}, "");
    const std::string third = WritePackage(".third", {"third.txt"}, "");
    const std::string mount = Root() + "/data";
    ASSERT_TRUE(Manager()->MountPackage(first.c_str(), mount.c_str()));

    // A script mounts a zip archive at another spelling of the mount point.
    ASSERT_EQ(Run("assert(DIVAFileSystem.mountVirtualDirectory('" + Root() + "/DATA/', '" + (temp / "over.zip") +
                  "'))"),
              "");
    // The archive replaces the package directory at the same normalized point: the manager no
    // longer reports it and the file view shows only the zip's file, yet the package stays mounted
    // for name lookups.
    EXPECT_EQ(Manager()->MountDirectory(mount.c_str()), nullptr);
    EXPECT_EQ(ReadFile(mount + "/zipped.txt"), "from the zip");
    EXPECT_EQ(ReadFile(mount + "/first.txt"), "<missing>");
    // The package was written with an empty prefix, so the blob's text is just its name.
    EXPECT_EQ(BlobText(Manager()->FindResource((mount + "/first.txt").c_str())), "first.txt");

    // The next package at that mount point gets a directory of its own again.
    ASSERT_TRUE(Manager()->MountPackage(second.c_str(), mount.c_str()));
    ASSERT_NE(Manager()->MountDirectory(mount.c_str()), nullptr);
    EXPECT_EQ(ReadFile(mount + "/second.txt"), "second.txt");
    // The new package directory hides the zip's file again.
    EXPECT_EQ(ReadFile(mount + "/zipped.txt"), "<missing>");

    // Unmounting from a script ends that one too.
    ASSERT_EQ(Run("assert(DIVAFileSystem.mountVirtualDirectory('" + mount + "'))"), "");
    EXPECT_EQ(Manager()->MountDirectory(mount.c_str()), nullptr);
    // After the unmount, the next package gets a fresh directory at the same point.
    ASSERT_TRUE(Manager()->MountPackage(third.c_str(), mount.c_str()));
    EXPECT_EQ(ReadFile(mount + "/third.txt"), "third.txt");
}

TEST_F(ResourceMgrTest, TheManagerUnmountsOnlyItsOwnDirectoriesWhenItEnds)
{
    TempDir temp;
    ASSERT_TRUE(ZipBuilder().Stored("zipped.txt", "zip").Build().WriteTo(temp / "other.zip"));
    const std::string path = WritePackage(".pkg", {"a"}, "");
    const std::string packageMount = Root() + "/packages";
    const std::string zipMount = Root() + "/zip";
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), packageMount.c_str()));
    ASSERT_EQ(VirtualFileSystem::Instance().MountVirtualDirectory(zipMount.c_str(), (temp / "other.zip").c_str()), 0);

    // Deleting the context ends the manager; contextId_ then holds a fresh context for the rest of
    // the test.
    DeleteEngineContext(contextId_);
    contextId_ = NewEngineContext();
    // The package directory is gone from the file system, while the zip mounted directly through
    // VirtualFileSystem stays readable.
    EXPECT_EQ(ReadFile(packageMount + "/a"), "<missing>");
    EXPECT_FALSE(VirtualFileSystem::Instance().IsMountedPath((packageMount + "/").c_str()));
    EXPECT_EQ(ReadFile(zipMount + "/zipped.txt"), "zip");
    // The zip mount is removed here by hand because ending the manager left it in place.
    VirtualFileSystem::Instance().MountArchive(zipMount.c_str(), nullptr);
}

TEST_F(ResourceMgrTest, DumpToLogWritesEveryPackageToResourcesTxt)
{
    TempDir temp;
    const std::string saved = VirtualFileSystem::Instance().GetWorkingDirectory();
    // resources.txt goes to the working directory, so the test points it at a temporary directory
    // and restores the original at the end.
    ASSERT_EQ(VirtualFileSystem::Instance().SetWorkingDirectory(temp.Path().c_str()), 0);

    StdoutCapture emptyLog;
    // With no packages the file is still created, empty.
    Manager()->DumpToLog();
    const std::string emptyLogText = emptyLog.Finish();
    EXPECT_TRUE(temp.Exists("resources.txt"));
    EXPECT_EQ(temp.ReadFile("resources.txt"), "");
    EXPECT_NE(emptyLogText.find("QORVResourceMgr::DumpToLog() - Dumped to resources.txt"), std::string::npos)
        << emptyLogText;

    const std::string first = WritePackage(".first", {"b", "a"}, "");
    const std::string second = WritePackage(".second", {"c"}, "");
    ASSERT_TRUE(Manager()->MountPackage(first.c_str(), "one"));
    ASSERT_TRUE(Manager()->MountPackage(second.c_str(), "two"));
    // Sections follow mount order, each headed "==== prefix ====" and ended by a TOTAL LOADED line
    // of loaded over entries. Each size of 13 is the 12-byte blob header plus the one byte of
    // text, since with an empty text prefix the text is just the one-letter name.
    ASSERT_EQ(Run("QORVResourceMgr.LoadResource('one/a') QORVResourceMgr.DumpToLog()"), "");
    const std::string dump = temp.ReadFile("resources.txt");
    const size_t one = dump.find("==== one/ ====\n\n[ a ] = { loaded = YES, slab = 0, size = 13, offset = ");
    const size_t two = dump.find("==== two/ ====\n\n[ c ] = { loaded = NO, slab = 0, size = 13, offset = ");
    EXPECT_NE(one, std::string::npos) << dump;
    EXPECT_NE(two, std::string::npos) << dump;
    EXPECT_LT(one, two);
    // "a" comes right after the header although "b" was added first, so names are listed in name
    // order.
    EXPECT_NE(dump.find("\n[ b ] = { loaded = NO, slab = 0, size = 13, offset = "), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nTOTAL LOADED: 1 / 2\n\n==== two/"), std::string::npos) << dump;
    // The last section ends the file: the 22 characters "\nTOTAL LOADED: 0 / 1\n\n".
    EXPECT_EQ(dump.substr(dump.size() - 22), "\nTOTAL LOADED: 0 / 1\n\n");

    // The working directory inside a mount cannot be written: the failure is logged.
    ASSERT_EQ(VirtualFileSystem::Instance().SetWorkingDirectory("one"), 0);
    StdoutCapture failedLog;
    Manager()->DumpToLog();
    const std::string failedLogText = failedLog.Finish();
    EXPECT_NE(failedLogText.find("QORVResourceMgr::DumpToLog() - Failed to open resources.txt"), std::string::npos)
        << failedLogText;
    // Restores the working directory so later tests start from it.
    VirtualFileSystem::Instance().SetWorkingDirectory(saved.c_str());
}

}  // namespace
