/*
 * Tests the resource manager with packages of blobs that PackageWriter writes to disk. The fixture
 * names files after the process id and the test, records every path it writes and removes those
 * files in TearDown after the engine is torn down. Tests drive the manager from C++ and from Lua
 * scripts, checking how mounting treats repeated and missing paths, the order in which mounted
 * packages are asked, what failures print, and when loaded resources are released.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "divacore/DIVALogMgr.h"
#include "qorv/QORVFileBlob.h"
#include "qorv/QORVResourceMgr.h"
#include "qorv/ResourcePackage.h"
#include "support/EngineFixture.h"
#include "support/PackageWriter.h"

namespace {

std::string BlobText(QORVResource* resource)
{
    // CastTo gives null for a resource that is not a QORVFileBlob; either null case yields
    // readable text for a failing comparison.
    QORVFileBlob* blob = resource ? resource->CastTo<QORVFileBlob>() : nullptr;
    if (blob == nullptr)
        return "<no blob>";
    // The bytes are taken by Size() rather than up to a terminating NUL.
    return std::string(reinterpret_cast<const char*>(blob->Data()), blob->Size());
}

class ResourceMgrTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The process id and test name keep separate tests and parallel runs from sharing files.
        base = testing::TempDir() + "resmgr_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        for (const std::string& path : written)
            PackageWriter::RemoveFiles(path, 4);
    }

    // Writes a package of blobs named `names` whose texts are `prefix` + name.
    std::string WritePackage(const std::string& suffix, const std::vector<std::string>& names,
                             const std::string& prefix)
    {
        PackageWriter writer;
        for (const std::string& name : names)
            writer.AddName(name, writer.AddBlob(prefix + name));
        const std::string path = base + suffix;
        EXPECT_TRUE(writer.Write(path));
        written.push_back(path);
        return path;
    }

    QORVResourceMgr* Manager() { return Registry<QORVResourceMgr>(); }

    // The resource in a global of the main state.
    QORVResource* Global(const char* name)
    {
        lua_getglobal(L(), name);
        QORVResource* resource = LuaStackView(L()).GetObject<QORVResource>(-1, false);
        // Pops the global so the stack is left as it was found.
        lua_pop(L(), 1);
        return resource;
    }

    std::string base;
    std::vector<std::string> written;
};

// True when the log manager writes to standard output in this build.
bool LogIsLive()
{
    // Logs a probe and checks whether anything reached stdout; tests that expect printed text skip
    // or relax when nothing did.
    testing::internal::CaptureStdout();
    LogText(nullptr, "probe");
    return !testing::internal::GetCapturedStdout().empty();
}

TEST_F(ResourceMgrTest, ScriptMountsAPackageAndGetsABlobByPrefixedName)
{
    const std::string path = WritePackage(".pkg", {"a.txt", "dir/b.txt"}, "text of ");
    // The same name gives the same userdata twice; a name without the mount point, an unknown name
    // and a missing argument each return no values at all, not nil.
    const std::string code = "mounted = QORVResourceMgr.MountPackage('" + path + "', 'data')\n"
                             "blob = QORVResourceMgr.GetResource('data/dir/b.txt')\n"
                             "again = QORVResourceMgr.GetResource('data/dir/b.txt')\n"
                             "assert(mounted == true and type(blob) == 'userdata' and again == blob)\n"
                             "assert(select('#', QORVResourceMgr.GetResource('dir/b.txt')) == 0)\n"
                             "assert(select('#', QORVResourceMgr.GetResource('data/none')) == 0)\n"
                             "assert(select('#', QORVResourceMgr.GetResource()) == 0)\n";
    ASSERT_EQ(Run(code), "");
    EXPECT_EQ(BlobText(Global("blob")), "text of dir/b.txt");
    // Script and C++ see one and the same object.
    EXPECT_EQ(Global("blob"), Manager()->FindResource("data/dir/b.txt"));
    EXPECT_STREQ(Global("blob")->ClassName(), "QORVFileBlob");
}

TEST_F(ResourceMgrTest, APathMountsOnceWhateverTheMountPoint)
{
    const std::string path = WritePackage(".pkg", {"a"}, "");
    // The second mount of the same path succeeds without adding a package, and the first mount
    // point stays in use.
    EXPECT_TRUE(Manager()->MountPackage(path.c_str(), "one"));
    EXPECT_TRUE(Manager()->MountPackage(path.c_str(), "two"));
    EXPECT_EQ(Manager()->PackageCount(), 1u);
    EXPECT_NE(Manager()->FindResource("one/a"), nullptr);
    EXPECT_EQ(Manager()->FindResource("two/a"), nullptr);
    // A null path or a null mount point is refused.
    EXPECT_FALSE(Manager()->MountPackage(nullptr, "one"));
    EXPECT_FALSE(Manager()->MountPackage(path.c_str(), nullptr));
}

TEST_F(ResourceMgrTest, AFailedMountMountsNothingAndSaysSo)
{
    const std::string missing = base + ".missing";
    // Probed before the capture starts, since LogIsLive runs its own capture.
    const bool live = LogIsLive();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("assert(QORVResourceMgr.MountPackage('" + missing + "', 'data') == false)"), "");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Manager()->PackageCount(), 0u);
    if (live) {
        const std::string stars(80, '*');
        // The message sits between two lines of 80 stars, with a blank line after.
        EXPECT_NE(printed.find("\n" + stars + "\nFailed to mount package " + missing + " to data\n" + stars + "\n\n"),
                  std::string::npos)
            << printed;
    }
}

TEST_F(ResourceMgrTest, GetResourceAsksPackagesInMountOrder)
{
    const std::string first = WritePackage(".first", {"same", "only-first"}, "first ");
    const std::string second = WritePackage(".second", {"same", "only-second"}, "second ");
    ASSERT_TRUE(Manager()->MountPackage(first.c_str(), "data"));
    ASSERT_TRUE(Manager()->MountPackage(second.c_str(), "data"));
    // The first mounted package answers for "same"; names found only in the second are still
    // served.
    EXPECT_EQ(BlobText(Manager()->FindResource("data/same")), "first same");
    EXPECT_EQ(BlobText(Manager()->FindResource("data/only-second")), "second only-second");
    ASSERT_EQ(Run("assert(QORVResourceMgr.GetResource('data/same') == QORVResourceMgr.GetResource('data/same'))"), "");
}

TEST_F(ResourceMgrTest, MissingNameLogsFileNotFound)
{
    if (!LogIsLive())
        GTEST_SKIP() << "no log manager in this build";
    const std::string path = WritePackage(".pkg", {"a"}, "");
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), "data"));
    struct Case {
        const char* call;
        const char* logged;
    };
    // A non-string argument is logged as "nil".
    const Case cases[] = {
        {"QORVResourceMgr.GetResource('a')", "File not found: a"},
        {"QORVResourceMgr.GetResource('data/b')", "File not found: data/b"},
        {"QORVResourceMgr.GetResource(42)", "File not found: nil"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run(c.call), "");
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(c.logged), std::string::npos) << c.call << ": " << printed;
    }
}

TEST_F(ResourceMgrTest, ScriptsLoadUnloadAndClearResources)
{
    const std::string path = WritePackage(".pkg", {"a", "b"}, "");
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), "data"));
    // The only package; its entries are indexed in the order they were added, "a" at 0 and "b" at
    // 1.
    ResourcePackage* package = Manager()->Package(0);

    ASSERT_EQ(Run("QORVResourceMgr.LoadResource('data/a') QORVResourceMgr.LoadResource('data/b')"), "");
    ASSERT_NE(package->LoadedResource(0), nullptr);
    ASSERT_NE(package->LoadedResource(1), nullptr);

    ASSERT_EQ(Run("QORVResourceMgr.UnloadResource('data/a')"), "");
    EXPECT_EQ(package->LoadedResource(0), nullptr);
    EXPECT_NE(package->LoadedResource(1), nullptr);

    // A script's reference does not keep a resource loaded; another object's hold does.
    ASSERT_EQ(Run("kept = QORVResourceMgr.GetResource('data/a')"), "");
    // The weak reference does not hold resource 0, while the strong reference holds resource 1.
    WeakObjectRef dropped(package->LoadedResource(0));
    StrongRef<QORVResource> held(package->LoadedResource(1));
    // Collecting before ClearResources frees the script's userdata, so only the strong reference
    // keeps a resource loaded.
    ASSERT_EQ(Run("kept = nil collectgarbage() QORVResourceMgr.ClearResources() collectgarbage()"), "");
    EXPECT_EQ(package->LoadedResource(0), nullptr);
    EXPECT_FALSE(dropped.IsValid());
    EXPECT_EQ(package->LoadedResource(1), held.Get());
}

TEST_F(ResourceMgrTest, ResourceStaysValidForAScriptAfterUnload)
{
    const std::string path = WritePackage(".pkg", {"a"}, "bytes of ");
    ASSERT_TRUE(Manager()->MountPackage(path.c_str(), "data"));
    // The old userdata keeps its object alive after the unload; GetResource then loads a new
    // object, so the two differ yet read the same bytes.
    ASSERT_EQ(Run("old = QORVResourceMgr.GetResource('data/a')\n"
                  "QORVResourceMgr.UnloadResource('data/a')\n"
                  "collectgarbage()\n"
                  "new = QORVResourceMgr.GetResource('data/a')\n"
                  "assert(old ~= new)"),
              "");
    EXPECT_EQ(BlobText(Global("old")), "bytes of a");
    EXPECT_EQ(BlobText(Global("new")), "bytes of a");
}

}  // namespace
