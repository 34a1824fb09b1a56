// The class library's profile: applications, keys and values kept in a file of the layer's own
// format. Each change is written through to the file at once, through a temporary file and a
// rename, so that a crash or a full disk never leaves a damaged file behind.
//
// The file: the magic "TAVPROF1", a 32-bit little-endian version (1), then records until the end:
//   u8 application length, application bytes,
//   u8 key length, key bytes,
//   u8 type (1 bytes, 2 integer),
//   u32 little-endian value length (at most 65536), value bytes.
// A damaged or truncated file is read up to the damage, with a line in the layer's log, and is
// rewritten whole at the next write.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/base/ibase.h"
#include "platform/base/istring.h"

class IProfile : public IBase {
 public:
  // Opens the profile; a missing file is created empty.
  explicit IProfile(const char* profileName);
  virtual ~IProfile();
  IProfile(const IProfile&) = delete;
  IProfile& operator=(const IProfile&) = delete;

  IProfile& setDefaultApplicationName(const char* name);
  IString defaultApplicationName() const;
  bool containsApplication(const char* application) const;
  bool containsKeyName(const char* key, const char* application = nullptr) const;
  // The exact stored bytes, without a terminator. Throws IInvalidRequest for a missing key.
  IString elementWithKey(const char* key, const char* application = nullptr) const;
  // Exactly four bytes, little-endian; any other size throws IInvalidRequest.
  long integerWithKey(const char* key, const char* application = nullptr) const;
  IProfile& addOrReplaceElementWithKey(const char* key, const IString& data, const char* application = nullptr);
  IProfile& addOrReplaceElementWithKey(const char* key, long value, const char* application = nullptr);
  IProfile& deleteElementWithKey(const char* key, const char* application = nullptr);
  unsigned long numberOfKeys(const char* application = nullptr) const;
  // How many writes of the file have failed so far (each change writes it; the profile calls
  // themselves say nothing of it).
  unsigned long writeFailures() const;

  static constexpr size_t kMaxKeyLength = 255;
  static constexpr size_t kMaxValueLength = 65536;

 private:
  struct Value {
    unsigned char type;
    std::string bytes;
  };
  using Key = std::pair<std::string, std::string>;  // (application, key)

  std::string AppOf(const char* application) const;
  void Load();
  void Save() const;  // a failure is counted in writeFailures_, the old file stays

  std::string path_;
  std::string defaultApp_;
  std::map<Key, Value> values_;
  mutable unsigned long writeFailures_ = 0;
  mutable std::mutex mutex_;
};
