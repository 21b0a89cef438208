/*
 * Tests ResourcePackage on its own. PackageWriter builds a main file plus numbered slab files, and
 * OpenFiles writes them under a per-test path and opens a fresh package at a mount point. The
 * tests look resources up by prefixed name or index, walk entries with a visitor and dump the
 * tables. Lookups build a resource on first use and cache it per entry, which LoadedResource
 * exposes, while StrongRef holders keep objects alive past unload. The final tests damage the
 * tables of a three-slab package and check that Open either fails with a LoadError reason or
 * exposes only ranges inside the files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "data/QORVFileBlob.h"
#include "data/ResourcePackage.h"
#include "gfx/QORVTexture.h"
#include "support/EngineFixture.h"
#include "support/PackageWriter.h"
#include "vfs/VfsFile.h"

namespace {

// Returns Size() bytes of a blob resource as text, or "<no blob>" for null or any other class.
std::string BlobText(QORVResource* resource)
{
    QORVFileBlob* blob = resource ? resource->CastTo<QORVFileBlob>() : nullptr;
    if (blob == nullptr)
        return "<no blob>";
    return std::string(reinterpret_cast<const char*>(blob->Data()), blob->Size());
}

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// One visited entry, with the cursor and length of the stream handed to the visitor and the bytes
// actually readable from it.
struct RecordedFile {
    std::string name;
    uint32_t offset;
    uint32_t size;
    uint32_t cursor;
    std::string bytes;
    uint32_t slabLength;
};

class RecordingVisitor : public PackageEntryVisitor {
public:
    void VisitEntry(const std::string& name, const MMapStream& stream, uint32_t offset, uint32_t size) override
    {
        // Reading from a copy leaves the given stream's cursor alone; bytes is shrunk to what
        // ReadBytes returned, so a short read shows as a size mismatch.
        MMapStream copy = stream;
        RecordedFile file{name, offset, size, copy.GetCursor(), std::string(size, '\0'), copy.GetLength()};
        file.bytes.resize(copy.ReadBytes(file.bytes.data(), size));
        files.push_back(file);
    }
    std::vector<RecordedFile> files;
};

class ResourcePackageTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path = testing::TempDir() + "package_" + std::to_string(::getpid()) + "_" + info->name();
    }
    void TearDown() override
    {
        package.Reset();
        PackageWriter::RemoveFiles(path, 20);
        EngineTest::TearDown();
    }

    bool OpenFiles(const std::vector<std::string>& files, const char* mountPoint = "data")
    {
        // Files left by an earlier open in the same test are removed first, so a case that drops a
        // slab file really finds it missing.
        PackageWriter::RemoveFiles(path, 20);
        EXPECT_TRUE(PackageWriter::WriteFiles(path, files));
        package.Reset(new ResourcePackage());
        return package->Open(path.c_str(), mountPoint);
    }
    bool Open(const PackageWriter& writer, const char* mountPoint = "data")
    {
        return OpenFiles(writer.Build(), mountPoint);
    }

    // The package's dump section, written through the file system.
    std::string Dump()
    {
        // The dump is written through the file system, read back with stdio and then deleted.
        const std::string dumpPath = path + ".txt";
        VfsFile* file = VfsOpen(dumpPath.c_str(), "w");
        EXPECT_NE(file, nullptr);
        package->WriteDump(file);
        VfsClose(file);
        std::string text;
        if (FILE* in = std::fopen(dumpPath.c_str(), "rb")) {
            char buffer[512];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) != 0;)
                text.append(buffer, n);
            std::fclose(in);
        }
        std::remove(dumpPath.c_str());
        return text;
    }

    std::string path;
    StrongRef<ResourcePackage> package;
};

TEST_F(ResourcePackageTest, SingleFilePackageLoadsBlobsInPlaceByPrefixedName)
{
    PackageWriter writer;
    const uint32_t hello = writer.AddBlob("hello");
    writer.AddName("a/b.txt", hello);
    writer.AddName("empty", writer.AddBlob(""));
    ASSERT_TRUE(Open(writer)) << package->LoadError();
    // Everything lies in the main file, so there is one slab, and the mount point gains a trailing
    // "/" as its prefix.
    EXPECT_EQ(package->SlabCount(), 1u);
    EXPECT_EQ(package->MountPrefix(), "data/");
    // Nothing is loaded until the first lookup.
    EXPECT_EQ(package->LoadedResource(hello), nullptr);

    QORVResource* resource = package->GetResource("data/a/b.txt");
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->ClassName(), "QORVFileBlob");
    EXPECT_EQ(BlobText(resource), "hello");
    EXPECT_EQ(resource->Name(), "a/b.txt");
    // The resource's start and its entry stream's cursor both equal the entry's offset in the
    // package.
    EXPECT_EQ(resource->Start(), writer.OffsetOf(hello));
    EXPECT_EQ(resource->EntryStream().GetCursor(), writer.OffsetOf(hello));
    EXPECT_EQ(package->GetResource("data/a/b.txt"), resource);
    EXPECT_EQ(package->GetResourceByIndex(hello), resource);
    // Index 2 is past the two entries.
    EXPECT_EQ(package->GetResourceByIndex(2), nullptr);

    QORVResource* empty = package->GetResource("data/empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->CastTo<QORVFileBlob>()->Size(), 0u);

    // The package reports itself as the script class it uses.
    EXPECT_STREQ(package->ClassName(), "QORVResource");
    EXPECT_NE(package->CastTo<QORVResource>(), nullptr);
}

TEST_F(ResourcePackageTest, NamesMatchTheWholeMountPrefixCaseSensitively)
{
    PackageWriter writer;
    writer.AddName("a.txt", writer.AddBlob("A"));
    writer.AddName("", writer.AddBlob("unnamed"));
    ASSERT_TRUE(Open(writer));
    struct Case {
        const char* name;
        const char* expected;  // null: no resource
    };
    // Only names beginning with the exact prefix "data/" match: "a.txt", "DATA/a.txt" and
    // "datax/a.txt" miss, "data/" alone reaches the entry with the empty name, "data" without the
    // separator misses, and a null name gives null.
    const Case cases[] = {
        {"data/a.txt", "A"}, {"a.txt", nullptr},      {"DATA/a.txt", nullptr},   {"datax/a.txt", nullptr},
        {"data/", "unnamed"}, {"data", nullptr},      {"data/missing", nullptr}, {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        QORVResource* resource = package->GetResource(c.name);
        if (c.expected)
            EXPECT_EQ(BlobText(resource), c.expected) << (c.name ? c.name : "null");
        else
            EXPECT_EQ(resource, nullptr) << (c.name ? c.name : "null");
    }
}

TEST_F(ResourcePackageTest, LoadAndUnloadSkipThePrefixWithoutComparingIt)
{
    PackageWriter writer;
    writer.AddName("a.txt", writer.AddBlob("A"));
    // LoadResource and UnloadResource drop as many characters as the prefix has, 5 for "data/",
    // without checking them: "dat" is too short and "a.txt" leaves an empty name, so neither loads
    // entry 0, while "xxxx/a.txt" leaves "a.txt" and does.
    ASSERT_TRUE(Open(writer));
    package->LoadResource("dat");
    package->LoadResource("a.txt");
    EXPECT_EQ(package->LoadedResource(0), nullptr);
    package->LoadResource("xxxx/a.txt");
    ASSERT_NE(package->LoadedResource(0), nullptr);
    // GetResource does compare the prefix, so the same name finds nothing.
    EXPECT_EQ(package->GetResource("xxxx/a.txt"), nullptr);
    package->UnloadResource("yyyy/a.txt");
    // The unload likewise ignores what the first five characters hold.
    EXPECT_EQ(package->LoadedResource(0), nullptr);
}

TEST_F(ResourcePackageTest, TwoNamesShareOneObjectNamedByTheFirstInOrder)
{
    PackageWriter writer;
    const uint32_t index = writer.AddBlob("shared");
    writer.AddName("zeta", index);
    writer.AddName("alpha", index);
    writer.AddName("alpha", writer.AddBlob("other"));  // a repeated name keeps the last index
    ASSERT_TRUE(Open(writer));
    // "alpha" was moved to entry 1 by the repeat, so "zeta" alone names entry 0, giving both its
    // entry name and its resource's Name().
    EXPECT_EQ(package->GetResource("data/zeta"), package->GetResourceByIndex(index));
    EXPECT_EQ(BlobText(package->GetResource("data/alpha")), "other");
    EXPECT_EQ(package->EntryName(index), "zeta");
    EXPECT_EQ(package->EntryName(1), "alpha");
    EXPECT_EQ(package->GetResourceByIndex(index)->Name(), "zeta");
}

TEST_F(ResourcePackageTest, UnloadForgetsAResourceThatOthersStillHold)
{
    PackageWriter writer;
    writer.AddName("a", writer.AddBlob("kept bytes"));
    ASSERT_TRUE(Open(writer));
    StrongRef<QORVResource> held(package->GetResource("data/a"));
    package->UnloadResource("data/a");
    // Unloading clears the slot even though another reference still holds the object.
    EXPECT_EQ(package->LoadedResource(0), nullptr);
    EXPECT_EQ(BlobText(held.Get()), "kept bytes");
    QORVResource* fresh = package->GetResource("data/a");
    ASSERT_NE(fresh, nullptr);
    // The next lookup builds a new object instead of reusing the held one.
    EXPECT_NE(fresh, held.Get());

    // The blob's bytes stay mapped after the package itself is gone.
    package.Reset();
    EXPECT_EQ(BlobText(held.Get()), "kept bytes");
}

TEST_F(ResourcePackageTest, ReleaseUnusedKeepsOnlyResourcesHeldElsewhere)
{
    PackageWriter writer;
    writer.AddName("held", writer.AddBlob("1"));
    writer.AddName("free", writer.AddBlob("2"));
    ASSERT_TRUE(Open(writer));
    StrongRef<QORVResource> held(package->GetResource("data/held"));
    // "free" is watched only weakly, so nothing outside the package holds it.
    WeakObjectRef unused(package->GetResource("data/free"));
    ASSERT_TRUE(unused.IsValid());
    package->ReleaseUnused();
    EXPECT_EQ(package->LoadedResource(0), held.Get());
    EXPECT_EQ(package->LoadedResource(1), nullptr);
    EXPECT_FALSE(unused.IsValid());
}

// The header, not the table, picks the class; the classes of the graphics and
// animation subsystems refuse to load until their readers exist.
TEST_F(ResourcePackageTest, HeaderTagPicksTheClassAndBadResourcesStayUnloaded)
{
    // A blob whose first byte is changed, so its magic no longer matches.
    std::string noMagic = PackageWriter::Blob("xyz");
    noMagic[0] = 'X';
    std::string overlong = PackageWriter::Blob("0123456789");
    PackageWriter::PatchU32(overlong, 8, 11);  // one byte more than the entry holds
    std::string huge = PackageWriter::Blob("0123");
    // The same length field set to all bits.
    PackageWriter::PatchU32(huge, 8, 0xFFFFFFFFu);
    struct Case {
        const char* label;
        std::string bytes;
        uint32_t tableTag;
        const char* loaded;  // the blob's text, or null for none
    };
    const uint32_t blobTag = PackageWriter::Tag("BLOB");
    // A BLOB header loads as a blob even under a TEX1 table tag, while an animation header under a
    // blob table tag stays unloaded, as do the graphics and animation tags, an unknown tag, broken
    // magic, payload lengths past the entry and a plain file shorter than a header.
    const std::vector<Case> cases = {
        {"blob", PackageWriter::Blob("payload"), blobTag, "payload"},
        {"blob header under another table tag", PackageWriter::Blob("as blob"), PackageWriter::Tag("TEX1"), "as blob"},
        {"animation header under a blob table tag", PackageWriter::Resource("ANM1", "body"), blobTag, nullptr},
        {"surface", PackageWriter::Resource("SRF1", "body"), PackageWriter::Tag("SRF1"), nullptr},
        {"build", PackageWriter::Resource("BLD1", "body"), PackageWriter::Tag("BLD1"), nullptr},
        {"keyframes", PackageWriter::Resource("XANM", "body"), PackageWriter::Tag("XANM"), nullptr},
        {"model", PackageWriter::Resource("MDL1", "body"), PackageWriter::Tag("MDL1"), nullptr},
        {"unknown tag", PackageWriter::Resource("ABCD", "body"), PackageWriter::Tag("ABCD"), nullptr},
        {"no magic", noMagic, blobTag, nullptr},
        {"payload longer than the entry", overlong, blobTag, nullptr},
        {"payload length near 4 GB", huge, blobTag, nullptr},
        {"plain file shorter than a header", "print", PackageWriter::Tag("TEXT"), nullptr},
    };
    PackageWriter writer;
    // A TEX1 cut short still loads (its missing words read as 0) and names
    // no surface.
    writer.AddName("texture", writer.AddEntry(PackageWriter::Resource("TEX1", "body"), PackageWriter::Tag("TEX1")));
    for (const Case& c : cases) {
        writer.AddName(c.label, writer.AddEntry(c.bytes, c.tableTag));
        // A sound blob right behind each entry shares its view: a loader that
        // reads past its entry would find a header there.
        writer.AddEntry(PackageWriter::Blob("neighbour"), blobTag);
    }
    ASSERT_TRUE(Open(writer)) << package->LoadError();
    for (const Case& c : cases) {
        // Each case is named by its label under the "data/" prefix.
        QORVResource* resource = package->GetResource(("data/" + std::string(c.label)).c_str());
        if (c.loaded)
            EXPECT_EQ(BlobText(resource), c.loaded) << c.label;
        else
            EXPECT_EQ(resource, nullptr) << c.label;
    }
    // The short TEX1 entry loads as a QORVTexture.
    auto* texture = dynamic_cast<QORVTexture*>(package->GetResource("data/texture"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Surface(), nullptr);
}

TEST_F(ResourcePackageTest, FileViewShowsBlobsWithoutTheirHeader)
{
    const std::string payload = Repeat('p', 100);
    PackageWriter writer;
    const uint32_t blob = writer.AddBlob(payload);
    const uint32_t script = writer.AddEntry("print('hi')", PackageWriter::Tag("TEXT"));
    writer.AddName("scripts/main.lua", script);
    writer.AddName("blob.bin", blob);
    writer.AddName("another/blob.bin", blob);
    ASSERT_TRUE(Open(writer));
    // 112 is the 100-byte payload plus the 12-byte header that the offsets below skip.
    ASSERT_EQ(PackageWriter::Blob(payload).size(), 112u);

    RecordingVisitor visitor;
    package->ForEachEntry(visitor);
    ASSERT_EQ(visitor.files.size(), 3u);
    EXPECT_EQ(visitor.files[0].name, "another/blob.bin");
    EXPECT_EQ(visitor.files[1].name, "blob.bin");
    EXPECT_EQ(visitor.files[2].name, "scripts/main.lua");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(visitor.files[i].size, 100u);
        // For blob entries the visitor sees only the payload: offset and stream cursor start 12
        // bytes into the entry, and the size is 100.
        EXPECT_EQ(visitor.files[i].offset, writer.OffsetOf(blob) + 12);
        EXPECT_EQ(visitor.files[i].cursor, writer.OffsetOf(blob) + 12);
        EXPECT_EQ(visitor.files[i].bytes, payload);
    }
    // The TEXT entry has no header, so it is shown whole from its own offset.
    EXPECT_EQ(visitor.files[2].offset, writer.OffsetOf(script));
    EXPECT_EQ(visitor.files[2].bytes, "print('hi')");
}

TEST_F(ResourcePackageTest, DumpListsNamesInOrderWithLoadState)
{
    PackageWriter writer;
    writer.AddName("b.bin", writer.AddBlob("bb"));
    writer.AddName("a.bin", writer.AddBlob("a"));
    writer.AddEntry(PackageWriter::Blob("unnamed"), PackageWriter::Tag("BLOB"));
    ASSERT_TRUE(Open(writer, "pkg"));
    package->GetResource("pkg/b.bin");
    const std::string text = Dump();
    // Named entries are listed in name order with load state, slab, entry size (12-byte header
    // plus 2 or 1 payload bytes gives 14 and 13) and offset; the unnamed third entry is not listed
    // but counts in the total of 3.
    const std::string expected = "==== pkg/ ====\n\n"
                                 "[ a.bin ] = { loaded = NO, slab = 0, size = 13, offset = " +
                                 std::to_string(writer.OffsetOf(1)) +
                                 " }\n"
                                 "[ b.bin ] = { loaded = YES, slab = 0, size = 14, offset = " +
                                 std::to_string(writer.OffsetOf(0)) +
                                 " }\n"
                                 "\nTOTAL LOADED: 1 / 3\n\n";
    EXPECT_EQ(text, expected);
}

TEST_F(ResourcePackageTest, EmptyPackageOpens)
{
    PackageWriter writer;
    // A mount point already ending in "/" still gets another, giving "void//".
    ASSERT_TRUE(Open(writer, "void/")) << package->LoadError();
    EXPECT_EQ(package->MountPrefix(), "void//");
    EXPECT_EQ(package->EntryCount(), 0u);
    // An empty package still dumps its header and a total of 0 / 0.
    EXPECT_EQ(Dump(), "==== void// ====\n\n\nTOTAL LOADED: 0 / 0\n\n");
}

TEST(ResourcePackageSlabPath, SlabNumbersAreLowerCaseHexOfAtLeastThreeDigits)
{
    // A main path of 300 characters.
    const std::string longPath = "/" + Repeat('d', 299);
    struct Case {
        std::string main;
        uint32_t slab;
        std::string expected;
    };
    // Slab numbers print as lowercase hex padded to three digits and grow past three when needed:
    // 10 gives "00a", 4096 gives "1000". For the 300-character path the result is its first 223
    // characters plus ".002", 227 in all.
    const Case cases[] = {
        {"pack", 1, "pack.001"},
        {"pack", 10, "pack.00a"},
        {"pack", 0xabc, "pack.abc"},
        {"pack", 4096, "pack.1000"},
        {longPath, 2, longPath.substr(0, 223) + ".002"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcePackage::SlabPath(c.main, c.slab), c.expected) << c.slab;
}

TEST_F(ResourcePackageTest, SlabFilesNumberedInHexOpen)
{
    PackageWriter writer;
    // One blob in each of slabs 0 to 10, then a second, larger blob in slab 10.
    for (uint32_t slab = 0; slab <= 10; ++slab)
        writer.AddName("slab" + std::to_string(slab), writer.AddBlob("in slab " + std::to_string(slab), slab));
    writer.AddName("second in 10", writer.AddBlob(Repeat('x', 5000), 10));
    ASSERT_TRUE(Open(writer)) << package->LoadError();
    // Slabs 0 to 10 make 11; slab 0 is the main file and slabs 1 to 10 open as ".001" to ".00a".
    EXPECT_EQ(package->SlabCount(), 11u);
    for (uint32_t slab = 0; slab <= 10; ++slab) {
        const std::string name = "data/slab" + std::to_string(slab);
        EXPECT_EQ(BlobText(package->GetResource(name.c_str())), "in slab " + std::to_string(slab));
    }
    EXPECT_EQ(BlobText(package->GetResource("data/second in 10")), Repeat('x', 5000));
}

// A sound package of three slabs that each corruption below starts from.
PackageWriter ThreeSlabWriter()
{
    // Entry 0 lies in slab 0, entries 1 and 2 in slab 1 and entry 3 in slab 2; "one-b" is a TEXT
    // entry without a blob header.
    PackageWriter writer;
    writer.AddName("zero", writer.AddBlob("slab zero"));
    writer.AddName("one", writer.AddBlob("slab one", 1));
    writer.AddName("one-b", writer.AddEntry("plain", PackageWriter::Tag("TEXT"), 1));
    writer.AddName("two", writer.AddBlob("slab two", 2));
    return writer;
}

TEST_F(ResourcePackageTest, CorruptPackagesAreRefusedWithAReason)
{
    const PackageWriter writer = ThreeSlabWriter();
    // Byte offset of the name table within the main file.
    const size_t names = writer.NameTableAt();
    using Patch = std::function<void(std::vector<std::string>&)>;
    // Builds a patch overwriting one 32-bit field of an entry in the main file; the cases use
    // fields 0, 4 and 8, labelled as the entry's slab, size and offset.
    auto entryField = [](uint32_t index, size_t field, uint32_t value) {
        return [=](std::vector<std::string>& f) { PackageWriter::PatchU32(f[0], PackageWriter::EntryAt(index) + field, value); };
    };
    struct Case {
        const char* label;
        Patch patch;
        const char* reason;
    };
    // The main header needs at least 20 bytes, with the slab count at byte 12 and the entry count
    // at byte 16; a count of 4 is refused because the last entry lies in slab 2.
    const std::vector<Case> cases = {
        {"file shorter than the header", [](auto& f) { f[0].resize(19); }, "too few for the package header"},
        {"slab count 0", [](auto& f) { PackageWriter::PatchU32(f[0], 12, 0); }, "slab count is 0"},
        {"slab count beyond the entries", [](auto& f) { PackageWriter::PatchU32(f[0], 12, 4); }, "last entry lies in slab 2"},
        {"entry count beyond the file", [](auto& f) { PackageWriter::PatchU32(f[0], 16, 0x10000000); }, "entry table"},
        {"entry count of all bits", [](auto& f) { PackageWriter::PatchU32(f[0], 16, 0xFFFFFFFFu); }, "entry table"},
        {"slab number beyond the slab count", entryField(3, 0, 7), "lies in slab 7 of 3"},
        {"slab numbers out of order", entryField(2, 0, 0), "not in slab order"},
        {"slab number skipped", entryField(1, 0, 2), "not in slab order"},
        {"first entry outside the main file", entryField(0, 0, 1), "not in slab order"},
        {"entry offset beyond its slab", entryField(1, 8, 1000), "runs past the end of slab 1"},
        {"entry size beyond its slab", entryField(3, 4, 0xFFFFFFF0u), "runs past the end of slab 2"},
        {"entry offset near 4 GB", entryField(0, 8, 0xFFFFFFFCu), "runs past the end of slab 0"},
        {"blob shorter than its header", entryField(0, 4, 11), "shorter than its header"},
        {"missing slab file", [](auto& f) { f.resize(2); }, ".002 cannot be opened"},
        {"name count beyond the file", [=](auto& f) { PackageWriter::PatchU32(f[0], names, 0x40000000); }, "name table"},
        {"name without an end", [=](auto& f) { PackageWriter::PatchU32(f[0], names + 4, 0x7FFFFFFF); }, "runs past the end of the file"},
        // The first name's bytes reach exactly to the end of the file, or one byte beyond it.
        {"name without its index", [=](auto& f) { PackageWriter::PatchU32(f[0], names + 4, uint32_t(f[0].size() - names - 8)); }, "runs past the end of the file"},
        {"name cut by the end of the file", [=](auto& f) { PackageWriter::PatchU32(f[0], names + 4, uint32_t(f[0].size() - names - 7)); }, "runs past the end of the file"},
        {"name of an entry beyond the table", [=](auto& f) { PackageWriter::PatchU32(f[0], names + 4 + 4 + 4, 4); }, "refers to entry 4 of 4"},
    };
    // Each case patches a freshly built set. Moving entry 2 to slab 0 or entry 1 to slab 2 breaks
    // slab order, keeping only two files leaves ".002" missing, and setting the first name's entry
    // index to 4 points one past entry 3.
    for (const Case& c : cases) {
        std::vector<std::string> files = writer.Build();
        c.patch(files);
        EXPECT_FALSE(OpenFiles(files)) << c.label;
        EXPECT_NE(package->LoadError().find(c.reason), std::string::npos) << c.label << ": " << package->LoadError();
    }
    // The unpatched set opens and leaves no error text.
    EXPECT_TRUE(OpenFiles(writer.Build())) << package->LoadError();
    EXPECT_TRUE(package->LoadError().empty());

    PackageWriter noEntries;
    std::vector<std::string> files = noEntries.Build();
    // The header claims 2 slabs and a slab file is supplied, but with no entries the package is
    // still refused.
    PackageWriter::PatchU32(files[0], 12, 2);
    files.push_back("slab");
    EXPECT_FALSE(OpenFiles(files));
    EXPECT_EQ(package->LoadError(), "2 slabs but no entries");
}

// Whatever single byte of the tables is changed, or wherever the main file is
// cut, the package is refused or everything it shows lies inside its files.
TEST_F(ResourcePackageTest, DamagedTablesNeverLeadOutsideTheFiles)
{
    const PackageWriter writer = ThreeSlabWriter();
    const std::vector<std::string> sound = writer.Build();
    // Only packages that open are checked: every visited range lies within its stream's length and
    // reads in full, its name is looked up, every resource built is a blob whose payload plus
    // 12-byte header fits its entry, and the dump is written.
    auto exercise = [&](const std::vector<std::string>& files, const std::string& label) {
        if (!OpenFiles(files))
            return;
        RecordingVisitor visitor;
        package->ForEachEntry(visitor);
        for (const RecordedFile& file : visitor.files) {
            EXPECT_LE(uint64_t(file.offset) + file.size, file.slabLength) << label;
            EXPECT_EQ(file.bytes.size(), file.size) << label;
            package->GetResource(("data/" + file.name).c_str());
        }
        for (uint32_t i = 0; i < package->EntryCount(); ++i) {
            if (QORVResource* resource = package->GetResourceByIndex(i)) {
                QORVFileBlob* blob = resource->CastTo<QORVFileBlob>();
                ASSERT_NE(blob, nullptr);
                EXPECT_LE(uint64_t(blob->Size()) + 12, package->Entry(i).size) << label;
            }
        }
        Dump();
    };
    // Every byte from the start to 40 past the name table, or to the file end, is set in turn to
    // six values, including 0 and all bits.
    for (size_t at = 0; at < writer.NameTableAt() + 40 && at < sound[0].size(); ++at) {
        for (uint8_t value : {0x00, 0x01, 0x03, 0x7F, 0x80, 0xFF}) {
            std::vector<std::string> files = sound;
            files[0][at] = char(value);
            exercise(files, "byte " + std::to_string(at) + " = " + std::to_string(value));
        }
    }
    // Then the main file is cut at every length from 0 to one byte short of its full size.
    for (size_t length = 0; length < sound[0].size(); ++length) {
        std::vector<std::string> files = sound;
        files[0].resize(length);
        exercise(files, "cut at " + std::to_string(length));
    }
}

}  // namespace
