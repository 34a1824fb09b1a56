// The buffer pool: first fit by type among rows reserved at start, commits on first use,
// exhaustion, and the failures of reserving and committing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/thread/memory_internal.h"
#include "shell/services/memmgr.h"
#include "support/session.h"

namespace {

// Runs `body` on a program thread with a message queue (the pool is an object window).
void OnProgramThread(std::function<void()> body, std::function<void()> beforeProgram = nullptr) {
  pl::testdrv::Options o;
  o.beforeProgram = std::move(beforeProgram);
  auto d = test::StartSession(
      [&] {
        body();
        return 0;
      },
      o);
  d->WaitForExit();
}

TEST(MemoryManager, HandsOutTheSmallestFreeBlockOfTheType) {
  OnProgramThread([] {
    MemoryManager pool(nullptr);
    struct Row {
      ALLOCATION_TYPE type;
      size_t size;
      size_t blockSize;  // 0: no block
    };
    // Every request is kept, so later rows see the earlier ones in use.
    static const Row rows[] = {
        {ALLOC_IMAGE_BITMAP, 100, 62500},
        {ALLOC_IMAGE_BITMAP, 62500, 62500},
        {ALLOC_IMAGE_BITMAP, 62501, 640000},
        // The small requests above left all four of the largest blocks to the large images.
        {ALLOC_IMAGE_BITMAP, 16777216, 16777216},
        {ALLOC_IMAGE_BITMAP, 16000000, 16777216},
        {ALLOC_IMAGE_BITMAP, 16777216, 16777216},
        {ALLOC_IMAGE_BITMAP, 4194305, 16777216},
        {ALLOC_IMAGE_BITMAP, 4194305, 0},   // the four are taken: nothing smaller stands in
        {ALLOC_IMAGE_BITMAP, 16777217, 0},  // bigger than any block
        {ALLOC_MOSAIC_BITMAP, 786432, 786432},
        {ALLOC_MOSAIC_BITMAP, 786432, 1310720},
        {ALLOC_MOSAIC_BITMAP, 2048001, 0},
        {ALLOC_TEXT_BUFFER, 20000, 0},  // other types are never taken, however large
        {ALLOC_TEXT_BUFFER, 9902, 16384},
        {ALLOC_FILE_BUFFER, 4096, 4096},
        {ALLOC_FILE_BUFFER, 4096, 8192},
        {ALLOC_FILE_BUFFER, 1, 0},
        {ALLOC_PNG_INTERFACE, 1256, 4096},
        {ALLOC_TYPE_5, 4096, 4096},
    };
    std::vector<void*> held;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.size));
      void* p = pool.AllocateMemoryBlock(row.type, row.size);
      if (row.blockSize == 0) {
        EXPECT_EQ(p, nullptr);
        continue;
      }
      ASSERT_NE(p, nullptr);
      std::memset(p, 0xAB, row.blockSize);  // the whole block is committed and writable
      held.push_back(p);
    }
    for (void* p : held) pool.DeallocateMemoryBlock(p);
  });
}

TEST(MemoryManager, ExhaustsAndReusesWithoutASecondCommit) {
  OnProgramThread([] {
    MemoryManager pool(nullptr);
    std::vector<void*> small;
    for (int i = 0; i < 16; ++i) small.push_back(pool.AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, 100));
    void* next = pool.AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, 100);
    ASSERT_NE(next, nullptr);  // the 62500-byte row is used up: a 640000-byte block
    EXPECT_EQ(std::find(small.begin(), small.end(), next), small.end());
    std::memcpy(small[3], "kept", 5);
    pool.DeallocateMemoryBlock(small[3]);
    // A block given back comes back with its bytes, and no commit happens for it again.
    pl::memory::FailCommitAfter(0);
    void* again = pool.AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, 100);
    pl::memory::ResetFaults();
    EXPECT_EQ(again, small[3]);
    EXPECT_STREQ(static_cast<char*>(again), "kept");
    // Giving back a pointer the pool did not hand out, or one not in use, changes nothing.
    int local;
    pool.DeallocateMemoryBlock(&local);
    void* never = pool.AllocateMemoryBlock(ALLOC_TEXT_BUFFER, 1);
    pool.DeallocateMemoryBlock(never);
    pool.DeallocateMemoryBlock(never);
    EXPECT_EQ(pool.AllocateMemoryBlock(ALLOC_TEXT_BUFFER, 1), never);
  });
}

TEST(MemoryManager, AReserveFailureEndsTheStart) {
  for (int failing : {0, 100, 248}) {
    SCOPED_TRACE(failing);
    std::string text;
    OnProgramThread(
        [&] {
          try {
            MemoryManager pool(nullptr);
          } catch (IOutOfMemory& e) {
            text = e.text();
          }
        },
        [failing] { pl::memory::FailReserveAfter(failing); });
    EXPECT_EQ(text, "Could not preallocate all necessary Image Buffers");
  }
}

TEST(MemoryManager, ACommitFailureThrowsAndLeavesTheBlockReserved) {
  OnProgramThread([] {
    MemoryManager pool(nullptr);
    pl::memory::FailCommitAfter(0);
    try {
      pool.AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, 10);
      ADD_FAILURE() << "no exception";
    } catch (IOutOfMemory& e) {
      EXPECT_STREQ(e.text(), "PGM ERROR:MEMORY COMMIT ERROR");
      ASSERT_GE(e.locationCount(), 1u);
      EXPECT_STREQ(e.locationAtIndex(0)->fileName(), "memmgr.cpp");
    }
    pl::memory::ResetFaults();
    void* p = pool.AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, 10);  // the same block, committed now
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 62500);
  });
}

}  // namespace
