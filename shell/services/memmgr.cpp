/*
 * Serves typed buffers from one static block table. The constructor reserves address space for
 * every row; a request then takes the first block of its type that is large enough and not in use.
 * Giving a block back only changes its state, so its pages stay committed for the next user. Both
 * calls search and change the table inside a critical section, because threads share it.
 */
#include "shell/services/memmgr.h"

#include "platform/os2.h"

MemoryManager* pMemoryManager = nullptr;

namespace {

// The pool's rows, in search order: 249 blocks, 126390848 bytes of address space.
constexpr POOL_ROW kPoolRows[] = {
    {ALLOC_MOSAIC_BITMAP, 1, 786432},   {ALLOC_MOSAIC_BITMAP, 1, 1310720}, {ALLOC_MOSAIC_BITMAP, 1, 2048000},
    {ALLOC_TYPE_9, 2, 4096},            {ALLOC_FILE_BUFFER, 1, 4096},      {ALLOC_FILE_BUFFER, 1, 8192},
    {ALLOC_TYPE_5, 3, 4096},            {ALLOC_PNG_INTERFACE, 16, 4096},   {ALLOC_PNG_BITMAP_INFO, 1, 4096},
    {ALLOC_PNG_TEXT, 2, 8192},          {ALLOC_PNG_TEXT, 8, 16384},        {ALLOC_BITMAP_INFO, 32, 4096},
    {ALLOC_TEXT_BUFFER, 64, 8192},      {ALLOC_TEXT_BUFFER, 64, 16384},    {ALLOC_IMAGE_BITMAP, 16, 62500},
    {ALLOC_IMAGE_BITMAP, 16, 640000},   {ALLOC_IMAGE_BITMAP, 8, 1048576},  {ALLOC_IMAGE_BITMAP, 8, 4194304},
    {ALLOC_IMAGE_BITMAP, 4, 16777216},
};

constexpr ULONG BlockCount() {
  ULONG n = 0;
  for (const POOL_ROW& r : kPoolRows) n += r.count;
  return n;
}
static_assert(BlockCount() == 249, "the pool's rows hold 249 blocks");
static_assert(BlockCount() <= MAX_MEMORY_BLOCKS, "the block table holds every block");

// Entries past the 249 filled ones keep a null base, which the allocation search skips.
MEMORY_BLOCK BlockTable[MAX_MEMORY_BLOCKS];

}  // namespace

MemoryManager::MemoryManager(IWindow* owner) {
  IFUNCTRACE_DEVELOP();
  (void)owner;
  PreAllocateMemoryPool();
}

MemoryManager::~MemoryManager() {
  IFUNCTRACE_DEVELOP();
  for (MEMORY_BLOCK& b : BlockTable) {
    if (b.base) DosFreeMem(b.base);
    // The table outlives the object, so no freed base may stay in it.
    b = {0, nullptr, 0, BLOCK_RESERVED};
  }
}

void MemoryManager::PreAllocateMemoryPool() {
  IFUNCTRACE_DEVELOP();
  for (MEMORY_BLOCK& b : BlockTable) b = {0, nullptr, 0, BLOCK_RESERVED};
  ULONG next = 0;
  for (const POOL_ROW& row : kPoolRows) {
    for (ULONG i = 0; i < row.count; ++i) {
      if (next >= MAX_MEMORY_BLOCKS) ITHROW(IOutOfMemory("PGM ERROR:MEMORY MANAGER"));
      PVOID base = nullptr;
      if (DosAllocMem(&base, row.size, PAG_READ | PAG_WRITE) != NO_ERROR)
        ITHROW(IOutOfMemory("Could not preallocate all necessary Image Buffers"));
      BlockTable[next++] = {row.type, base, row.size, BLOCK_RESERVED};
    }
  }
}

size_t MemoryManager::LargestBlockOf(ALLOCATION_TYPE type) {
  size_t largest = 0;
  for (const POOL_ROW& row : kPoolRows)
    if (row.type == type && row.size > largest) largest = row.size;
  return largest;
}

void* MemoryManager::AllocateMemoryBlock(ALLOCATION_TYPE type, size_t size) {
  IFUNCTRACE_DEVELOP();
  DosEnterCritSec();
  // Rows of one type run from small to large, so the first fit is also the tightest one available:
  // an ALLOC_IMAGE_BITMAP request for 100000 bytes passes the 62500-byte blocks and takes one of
  // 640000, or of 1048576 when all sixteen of those are in use.
  for (MEMORY_BLOCK& b : BlockTable) {
    if (!b.base || b.type != type || b.size < size || b.state == BLOCK_IN_USE) continue;
    // Only a block never handed out needs committing. On failure the critical section must end
    // before the throw, and the block stays BLOCK_RESERVED, so a later request tries the commit
    // again.
    if (b.state == BLOCK_RESERVED && DosSetMem(b.base, b.size, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
      DosExitCritSec();
      ITHROW(IOutOfMemory("PGM ERROR:MEMORY COMMIT ERROR"));
    }
    b.state = BLOCK_IN_USE;
    DosExitCritSec();
    return b.base;
  }
  DosExitCritSec();
  return nullptr;
}

void MemoryManager::DeallocateMemoryBlock(void* block) {
  IFUNCTRACE_DEVELOP();
  if (!block) return;
  DosEnterCritSec();
  for (MEMORY_BLOCK& b : BlockTable) {
    if (b.base != block) continue;
    // Only a block in use goes back: a reserved block never handed out stays reserved.
    if (b.state == BLOCK_IN_USE) b.state = BLOCK_FREE;
    break;
  }
  DosExitCritSec();
}
