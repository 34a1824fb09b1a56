// What the fuzz targets share: a scratch directory of the process (in memory when /dev/shm is
// there), writing an input into a file of it, the buffer pool the readers take their file
// buffers from, and quiet diagnostics.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os2.h"
#include "platform/testdrv/driver.h"
#include "shell/services/memmgr.h"

namespace fuzz {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    directory_ = (base / "taveno-fuzz-XXXXXX").string();
    if (!::mkdtemp(directory_.data())) std::abort();
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  std::string file(const std::string& name) const { return directory_ + "/" + name; }

 private:
  std::string directory_;
};

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

// The buffer pool is an object window that needs a program thread to be made on; its calls lock
// themselves, so the fuzzer's own thread uses it. Started once; it lives as long as the process.
inline void StartBufferPool() {
  static std::atomic<bool> ready{false};
  static pl::testdrv::Driver* driver = nullptr;
  if (driver) return;
  pl::testdrv::Options options;
  options.captureOutput = false;
  driver = new pl::testdrv::Driver(options);
  driver->Start([](int, char**) -> int {
    pMemoryManager = new MemoryManager(nullptr);
    ready = true;
    for (;;) DosSleep(1000);
  });
  driver->WaitUntil([] { return ready.load(); });
}

// The code under test writes diagnostic lines to stderr. Unless told otherwise, have libFuzzer
// send the target's stderr to /dev/null (its own messages and the sanitizers' reports keep the
// real stream), so that a run is not spent printing. For LLVMFuzzerInitialize.
inline void QuietStderr(int* argc, char*** argv) {
  static std::vector<char*> arguments;
  static char closeStderr[] = "-close_fd_mask=2";
  arguments.assign(*argv, *argv + *argc);
  for (char* argument : arguments)
    if (std::strncmp(argument, "-close_fd_mask=", 15) == 0) return;
  // Flags must come before the corpus directories, so it goes right after the program name.
  arguments.insert(arguments.begin() + 1, closeStderr);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
}

}  // namespace fuzz
