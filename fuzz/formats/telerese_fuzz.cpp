// libFuzzer target of the VICAR reader and of the PNG front end's text loaders. The input is a
// VICAR file, which the reader identifies and, when it recognises it, copies into a pixel buffer
// of exactly the size its answers give; or a text file of chunks, from which the four loaders
// take their texts into buffers of exactly their capacities. The options come from the input's
// last byte.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/pngproc.h"
#include "formats/telerese.h"
#include "platform/os2.h"
#include "platform/testdrv/driver.h"
#include "shell/memmgr.h"
#include "shell/taveno.h"

namespace {

// The readers take their file buffer from the buffer pool, an object window that needs a
// program thread to be made on; its calls lock themselves, so the fuzzer's thread uses it.
std::atomic<bool> g_poolReady{false};
pl::testdrv::Driver* g_driver = nullptr;  // lives as long as the process

int PoolEntry(int, char**) {
  pMemoryManager = new MemoryManager(nullptr);  // kept until the process ends
  g_poolReady = true;
  for (;;) DosSleep(1000);
}

void StartPool() {
  pl::testdrv::Options options;
  options.captureOutput = false;
  g_driver = new pl::testdrv::Driver(options);
  g_driver->Start(PoolEntry);
  g_driver->WaitUntil([] { return g_poolReady.load(); });
}

struct ScratchFiles {
  std::string directory, image, label;
  ScratchFiles() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    directory = (base / "taveno-fuzz-XXXXXX").string();
    if (!::mkdtemp(directory.data())) std::abort();
    image = directory + "/IMAGE.VIC";
    label = directory + "/temptext";
  }
  ~ScratchFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

constexpr int64_t kLargestCopy = 4 << 20;

// The loaders write into buffers of the sizes the load pipeline gives them, allocated exactly,
// so one byte past their room faults.
void RunTextLoaders(const std::string& textFile) {
  IMG_INFO info{};
  std::string name = textFile;
  info.pszTextFileName = name.data();
  PNGFileProcessor loaders(nullptr, &info);
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0'), notes(MAX_TEXT_LENGTH + 1, '\0'), boxes(4096, '\0');
  loaders.LoadPNGFilePrologText(label.data());
  loaders.LoadPNGFileNotesText(notes.data());
  loaders.LoadPNGFileNotationParameters(boxes.data());
  IBase::Boolean inverted = false;
  loaders.TavenoSignatureLocated(&inverted);
  if (std::strlen(label.data()) > PNG_PROLOG_ROOM || std::strlen(notes.data()) > PNG_NOTES_ROOM ||
      std::strlen(boxes.data()) > PNG_BOXES_ROOM)
    std::abort();
}

}  // namespace

// The copier writes a diagnostic line at every file's end. Unless told otherwise, libFuzzer
// sends the target's stderr to /dev/null (its own messages and the sanitizers' reports keep
// the real stream).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments;
  static char closeStderr[] = "-close_fd_mask=2";
  arguments.assign(*argv, *argv + *argc);
  bool masked = false;
  for (char* argument : arguments) masked = masked || std::strncmp(argument, "-close_fd_mask=", 15) == 0;
  if (!masked) {
    // Flags must come before the corpus directories, so it goes right after the program name.
    arguments.insert(arguments.begin() + 1, closeStderr);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
  }
  StartPool();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFiles files;
  if (size == 0) return 0;
  // Options: bit 0 inverts, bit 1 hands over half the rows, bit 2 runs the text loaders.
  const uint8_t options = data[size - 1];
  const bool invert = options & 1, halfRows = options & 2, loaders = options & 4;
  size -= 1;
  if (loaders) {
    Write(files.label, data, size);
    RunTextLoaders(files.label);
    return 0;
  }
  Write(files.image, data, size);
  TelescopeResolutionEnhancerTypeE reader(nullptr);
  FILE* image = std::fopen(files.image.c_str(), "rb");
  if (!image) std::abort();
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0');
  LONG recordBytes = -1, rows = -1;
  if (reader.ObjectIdentified(image, label.data(), &recordBytes, &rows)) {
    if (label[LABEL_BUFFER_SIZE - 1] != '\0' || std::strlen(label.data()) % LABEL_RECORD_LENGTH != 0) std::abort();
    const int64_t rowBytes = reader.RowBytesOf();
    if (recordBytes <= 0 || rows <= 0 || recordBytes % 4 || rows % 4 || rowBytes <= 0 || rowBytes > recordBytes ||
        int64_t{rows} * rowBytes > TelescopeResolutionEnhancer::kLargestPixelBlock ||
        reader.FirstPixelOffsetOf() >= static_cast<int64_t>(size))
      std::abort();
    const int64_t capacity = (halfRows ? rows / 2 : rows) * rowBytes;
    if (capacity <= kLargestCopy) {
      std::vector<char> pixels(static_cast<size_t>(capacity));
      LONG count = static_cast<LONG>(capacity);
      const LONG rc = reader.RetrieveImage(pixels.data(), &count, invert);
      if (rc != RC_SUCCESS && rc != RC_FILE_IO_ERROR && rc != RC_NO_MEMORY) std::abort();
      if (count < 0 || count > capacity) std::abort();
    }
  }
  std::fclose(image);
  return 0;
}
