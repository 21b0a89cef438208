/*
 * Checks that LoadBufferFile and SaveBufferFile give up on a locked buffer once the wait callback
 * reports abandonment, leaving the held bytes and the old output file as they were. It also checks
 * that both calls act at once on an unlocked buffer. A worker thread makes both calls while the
 * main thread holds the lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/VfsFixture.h"
#include "vfs/BufferFiles.h"

namespace {

std::string Contents(LockedByteBuffer& buffer)
{
    LockedBytes bytes(buffer);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

class BufferFiles : public VfsTest {};

TEST_F(BufferFiles, AbandonedWaitLeavesBytesAndFile)
{
    temp.WriteFile("in.bin", "from file");
    temp.WriteFile("out.bin", "old file");
    LockedByteBuffer buffer;
    ASSERT_TRUE(buffer.SetBytes("held", 4));
    uint32_t size = 0;
    // Holding the lock here is what makes both worker calls wait and consult the callback.
    buffer.Lock(size);
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    const LockedByteBuffer::WaitAbandoned abandoned = [&] {
        ++asked;
        return stop.load();
    };
    bool loaded = true, saved = true;
    std::thread worker([&] {
        loaded = LoadBufferFile(buffer, (temp / "in.bin").c_str(), abandoned);
        saved = SaveBufferFile(buffer, (temp / "out.bin").c_str(), abandoned);
    });
    // Stop is raised only after the callback has been asked once, so the worker is known to be
    // waiting on the lock when it sees true.
    while (asked == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    worker.join();
    buffer.Unlock();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Contents(buffer), "held");
    EXPECT_EQ(temp.ReadFile("out.bin"), "old file");

    // Free bytes are taken at once, whatever the check would say.
    EXPECT_TRUE(LoadBufferFile(buffer, (temp / "in.bin").c_str(), abandoned));
    EXPECT_EQ(Contents(buffer), "from file");
    EXPECT_TRUE(SaveBufferFile(buffer, (temp / "out.bin").c_str(), abandoned));
    EXPECT_EQ(temp.ReadFile("out.bin"), "from file");
}

}  // namespace
