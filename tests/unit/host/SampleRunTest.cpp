// The program run headless on the isometric sample: it writes its last frame
// as a PNG file of the window's size, with a picture in it.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "gfx/DIVAImage.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

// Runs the program in `folder` with `args`; answers its exit status, or -1.
int RunProgram(const std::string& folder, const std::vector<std::string>& args)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string(*entry).rfind("ASAN_OPTIONS=", 0) != 0)
            env.emplace_back(*entry);
    }
    // Mesa's JIT-compiled draw code leaks blocks no frame of ours allocated
    // (see GlTest); the program has no way to mark them.
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{CORVANTA_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, CORVANTA_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class SampleRunTest : public EngineTest {};

}  // namespace

TEST_F(SampleRunTest, SampleRunsHeadlessAndWritesItsLastFrame)
{
    TempDir dir;
    const std::string frame = dir / "frame.png";
    ASSERT_EQ(RunProgram(CORVANTA_SAMPLES "/iso", {"--frames", "8", "--frame-file", frame}), 0);
    ASSERT_TRUE(dir.Exists("frame.png"));

    StrongRef<DIVAImage> image(new DIVAImage);
    image->LoadFromFile(frame.c_str(), 0);
    ASSERT_EQ(image->Width(), 1024u);
    ASSERT_EQ(image->Height(), 768u);
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < image->Height(); y += 16)
        for (uint32_t x = 0; x < image->Width(); x += 16)
            colours.insert(image->GetPixel(x, y));
    EXPECT_GT(colours.size(), 8u) << "a picture, not one colour";

    EXPECT_EQ(RunProgram(CORVANTA_SAMPLES "/iso", {"--frames", "0"}), 2) << "refused option";
}
