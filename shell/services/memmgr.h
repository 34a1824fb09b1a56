// The buffer pool: every large buffer of the image work comes from rows of equal blocks whose
// address space is reserved once at start; a block is committed the first time it is handed
// out and stays committed. A request gets a whole block of its type, or a null pointer.
#pragma once

#include <cstddef>

#include "platform/iclui.h"

enum ALLOCATION_TYPE : BYTE {
  ALLOC_MOSAIC_BITMAP = 0,
  ALLOC_IMAGE_BITMAP = 1,
  ALLOC_FILE_BUFFER = 2,
  ALLOC_TEXT_BUFFER = 3,
  ALLOC_BITMAP_INFO = 4,
  ALLOC_TYPE_5 = 5,
  ALLOC_PNG_INTERFACE = 6,
  ALLOC_PNG_BITMAP_INFO = 7,
  ALLOC_PNG_TEXT = 8,
  ALLOC_TYPE_9 = 9,
};

struct POOL_ROW {
  ALLOCATION_TYPE type;
  ULONG count;
  ULONG size;
};

enum BLOCK_STATE : BYTE { BLOCK_RESERVED = 0, BLOCK_FREE = 1, BLOCK_IN_USE = 2 };

struct MEMORY_BLOCK {
  BYTE type;
  void* base;
  ULONG size;
  BYTE state;
};

inline constexpr ULONG MAX_MEMORY_BLOCKS = 300;

class MemoryManager : public IObjectWindow {
 public:
  explicit MemoryManager(IWindow* owner);
  ~MemoryManager() override;

  // A block of the type holding at least `size` bytes, or null when none is free. Throws
  // IOutOfMemory when the block cannot be committed.
  void* AllocateMemoryBlock(ALLOCATION_TYPE type, size_t size);
  // Gives a block back by its base. A pointer the pool did not hand out changes nothing.
  void DeallocateMemoryBlock(void* block);
  // The size of the pool's largest block of a type (0 when the pool has none): the most one
  // request of that type can ever get.
  static size_t LargestBlockOf(ALLOCATION_TYPE type);

 private:
  void PreAllocateMemoryPool();
};

// The program's one buffer pool, made by the main window's constructor.
extern MemoryManager* pMemoryManager;
