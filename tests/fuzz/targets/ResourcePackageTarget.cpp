// Resource packages: the input is the main file and its slab files, cut at
// kSlabSeparator, written beside each other and opened from the main file's
// path. A package that opens shows its files through a mount directory, its
// resources by name and by index, and its dump section.

#include <string>
#include <vector>

#include "core/GlobalsRegistry.h"
#include "data/QORVResourceMgr.h"
#include "data/ResourcePackage.h"
#include "fuzz/ArchiveReads.h"
#include "fuzz/FuzzSupport.h"
#include "support/PackageWriter.h"
#include "vfs/VfsFile.h"

namespace {

// Parts of the input are separated by this marker; the first part is the main file and the rest
// are slab files.
constexpr std::string_view kSlabSeparator = "#SLAB#";
constexpr uint32_t kMaxFiles = 8;  // parts beyond are dropped

// Files from an earlier run are removed first, so a slab left by a longer input is not opened
// beside the current main file.
void Run(const uint8_t* data, size_t size)
{
    FuzzEngineState();
    const std::string path = FuzzFolder() + "package";
    PackageWriter::RemoveFiles(path, kMaxFiles);
    std::vector<std::string> files;
    for (std::string_view part : SplitFuzzParts(data, size, kSlabSeparator)) {
        // With 10 parts, only the first 8 are written.
        if (files.size() < kMaxFiles)
            files.emplace_back(part);
    }
    PackageWriter::WriteFiles(path, files);

    StrongRef<ResourcePackage> package(new ResourcePackage());
    // Later steps run only on a package that opens. Each resource name is looked up with the
    // "data/" prefix passed here.
    if (!package->Open(path.c_str(), "data"))
        return;
    {
        // The mount directory lives only in this block, so it is destroyed before the package's
        // resources are fetched directly.
        PackageMountDirectory directory(Registry<QORVResourceMgr>(), FuzzFolder() + "mount/");
        directory.AddPackage(package.Get());
        ReadEveryArchiveFile(directory);
    }
    // Each entry is fetched twice: once by prefixed name and once by index.
    for (uint32_t i = 0; i < package->EntryCount(); ++i) {
        package->GetResource(("data/" + package->EntryName(i)).c_str());
        package->GetResourceByIndex(i);
    }
    // The dump is written to a real file; it is skipped if the file cannot be opened.
    if (VfsFile* dump = VfsOpen((FuzzFolder() + "dump.txt").c_str(), "w")) {
        package->WriteDump(dump);
        VfsClose(dump);
    }
    // The first entry is unloaded by name, then unused resources are released, so both paths run
    // on a package that has loaded resources.
    if (package->EntryCount() != 0)
        package->UnloadResource(("data/" + package->EntryName(0)).c_str());
    package->ReleaseUnused();
}

std::vector<FuzzSeed> Seeds()
{
    // Builds the writer's files and joins them with the separator, so a seed splits back into the
    // same files.
    auto seed = [](const char* name, const PackageWriter& writer) {
        std::vector<std::string> files = writer.Build();
        return FuzzSeed{name, JoinFuzzParts(files, kSlabSeparator)};
    };
    PackageWriter one;
    one.AddName("a/b.txt", one.AddBlob("hello"));
    one.AddName("empty", one.AddBlob(""));
    one.AddName("text", one.AddEntry("plain bytes\n", PackageWriter::Tag("TEXT")));

    PackageWriter three;
    three.AddName("zero", three.AddBlob("slab zero"));
    three.AddName("one", three.AddBlob("slab one", 1));
    three.AddName("one-b", three.AddEntry("plain", PackageWriter::Tag("TEXT"), 1));
    three.AddName("two", three.AddBlob(std::string(5000, 'z'), 2));

    PackageWriter kinds;  // one entry of every resource kind
    const std::string body(16, '\0');
    kinds.AddName("build", kinds.AddResource("BLD1", body));
    kinds.AddName("surface", kinds.AddResource("SRF1", body));
    kinds.AddName("model", kinds.AddResource("MDL1", body));
    kinds.AddName("anim", kinds.AddResource("ANM1", body));
    kinds.AddName("texture", kinds.AddResource("TEX1", body));
    kinds.AddName("animx", kinds.AddResource("XANM", body));
    // The name says an unnamed blob follows; AddBlob on the next line adds an entry with no
    // AddName.
    kinds.AddName("unnamed-blob-follows", kinds.AddBlob("b"));
    kinds.AddBlob("no name");

    return {seed("one-slab", one), seed("three-slabs", three), seed("resource-kinds", kinds),
            seed("no-entries", PackageWriter())};
}

}  // namespace

CORVANTA_FUZZ_TARGET(package, Run, Seeds)
