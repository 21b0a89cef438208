// The shader manager at context start: every built-in compiled in id order
// and linked, the failures it reports, a new context, and binding by id.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShader.h"
#include "gfx/DIVAShaderMgr.h"
#include "support/GlCallRecorder.h"
#include "support/GlTest.h"
#include "support/StdoutCapture.h"

namespace {

// What a context start printed: the programs compiled in order, the uniforms
// each link dropped or ignored (program, uniform), and every other line.
struct StartLog {
    std::vector<std::string> compiled;
    std::set<std::pair<std::string, std::string>> unbound;
    std::vector<std::string> other;
};

std::string Quoted(const std::string& line, const std::string& prefix)
{
    return line.substr(prefix.size(), line.size() - prefix.size() - 1);
}

StartLog ParseStartLog(const std::string& text)
{
    static const std::string compiling = "Compiling \"";
    static const std::string failedBind = "\tFailed to bind uniform \"";
    static const std::string ignored = "\tIgnored uniform \"";
    StartLog log;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(compiling, 0) == 0)
            log.compiled.push_back(Quoted(line, compiling));
        else if (line.rfind(failedBind, 0) == 0 && !log.compiled.empty())
            log.unbound.insert({log.compiled.back(), Quoted(line, failedBind)});
        else if (line.rfind(ignored, 0) == 0 && !log.compiled.empty())
            log.unbound.insert({log.compiled.back(), Quoted(line, ignored)});
        else
            log.other.push_back(line);
    }
    return log;
}

GLint LinkStatus(const DIVAShader* shader)
{
    GLint linked = 0;
    if (shader->program.program)
        gl.GetProgramiv(shader->program.program, GL_LINK_STATUS, &linked);
    return linked;
}

// The device is started by each test, so that the first link is watched.
class ShaderMgrTest : public GlTest {
public:
    void SetUp() override
    {
        GlTest::SetUp();
        device = Registry<DIVAGfxDevice>();
        device->SetViewRect(kSurfaceSize, kSurfaceSize, 0, 0);
        manager = Registry<DIVAShaderMgr>();
    }

    void TearDown() override
    {
        device->UseShader(nullptr);
        GlTest::TearDown();
    }

    StartLog StartDevice()
    {
        StdoutCapture capture;
        device->InitForContext();
        return ParseStartLog(capture.Finish());
    }

    // Every built-in is Ready with a linked program of the current context.
    void ExpectAllLinked(const char* when)
    {
        for (uint32_t id = 0; id < BUILTIN_SHADER_COUNT; ++id) {
            DIVAShader* shader = manager->GetShader(id);
            EXPECT_EQ(shader->state, GpuResource::STATE_READY) << when << ": " << id;
            EXPECT_EQ(LinkStatus(shader), GL_TRUE) << when << ": " << id;
        }
    }

    DIVAGfxDevice* device = nullptr;
    DIVAShaderMgr* manager = nullptr;
};

TEST_F(ShaderMgrTest, StartCompilesAndLinksEveryBuiltinInIdOrder)
{
    StartLog log = StartDevice();
    ASSERT_EQ(log.compiled.size(), size_t(BUILTIN_SHADER_COUNT));
    EXPECT_EQ(log.compiled.front(), "DECK2D_SHADER");
    EXPECT_EQ(log.compiled.back(), "QORV_POST_PROCESS_BLOOM_MERGE_DESATURATION");
    for (uint32_t id = 0; id < BUILTIN_SHADER_COUNT; ++id)
        EXPECT_EQ(log.compiled[id], BuiltinShader(BuiltinShaderId(id)).name) << id;
    // No compile or link log and no "Failed to load shader".
    EXPECT_EQ(log.other, std::vector<std::string>{});
    ExpectAllLinked("first start");

    // Only uniforms that their program never reads may go unbound: the wall
    // program's focus, and the floor program's shadow transform, whose
    // coordinates it passes on but never samples.
    const std::set<std::pair<std::string, std::string>> unused = {{"WALL_SHADER", "Focus"}, {"FLOOR_SHADER", "SUV"}};
    for (const auto& entry : log.unbound)
        EXPECT_TRUE(unused.count(entry)) << entry.first << " lost \"" << entry.second << "\"";
}

TEST_F(ShaderMgrTest, AProgramThatFailsIsReportedAndStaysFailed)
{
    DIVAShader* font = manager->GetShader(FONT_SHADER);
    font->program.SetSources(BuiltinVertexText(FONT_SHADER), "void main() { gl_FragColor = nonsense; }\n");
    StartLog log = StartDevice();

    EXPECT_EQ(log.compiled.size(), size_t(BUILTIN_SHADER_COUNT));
    std::string other;
    for (const std::string& line : log.other)
        other += line + "\n";
    EXPECT_NE(other.find("nonsense"), std::string::npos) << other;
    EXPECT_NE(other.find("Failed to load shader \"FONT_SHADER\", enum = 3"), std::string::npos) << other;
    EXPECT_EQ(other.find("Failed to load shader"), other.rfind("Failed to load shader")) << other;
    EXPECT_EQ(font->state, GpuResource::STATE_FAILED);
    EXPECT_EQ(font->program.program, 0u);
    EXPECT_EQ(manager->GetShader(FONT_SHADER), font) << "the slot keeps it";
    for (BuiltinShaderId neighbour : {DECK2D_YUV_SHADER, FONT_SHADER_SDF})
        EXPECT_EQ(manager->GetShader(neighbour)->state, GpuResource::STATE_READY) << neighbour;
}

TEST_F(ShaderMgrTest, ANewContextLinksEveryBuiltinAgain)
{
    StartDevice();
    // Current when the context goes, and first to be compiled in the next.
    device->UseBuiltinShader(DECK2D_SHADER);
    headless_.End();
    ASSERT_EQ(headless_.Start(kSurfaceSize, kSurfaceSize), "");

    GlCallRecorder recorder;
    StartLog log = StartDevice();
    EXPECT_EQ(log.compiled.size(), size_t(BUILTIN_SHADER_COUNT));
    EXPECT_EQ(log.other, std::vector<std::string>{});
    EXPECT_EQ(recorder.Count("glLinkProgram"), size_t(BUILTIN_SHADER_COUNT));
    ExpectAllLinked("second context");
}

TEST_F(ShaderMgrTest, BindingByIdUsesTheManagersShader)
{
    StartDevice();
    DIVAShader* deck = manager->GetShader(DECK2D_SHADER);
    EXPECT_EQ(manager->GetShader(DECK2D_SHADER), deck);
    EXPECT_EQ(manager->GetShader(BUILTIN_SHADER_COUNT), nullptr);

    GlCallRecorder recorder;
    device->UseBuiltinShader(DECK2D_SHADER);
    EXPECT_EQ(device->currentShader, deck);
    EXPECT_EQ(recorder.CountWith("glUseProgram", 0, deck->program.program), 1u);
}

}  // namespace
