#include "platform/profile/iprofile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/diag/iexception.h"
#include "platform/diag/log.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"

namespace {

constexpr char kMagic[8] = {'T', 'A', 'V', 'P', 'R', 'O', 'F', '1'};
constexpr uint32_t kVersion = 1;
constexpr unsigned char kTypeBytes = 1;
constexpr unsigned char kTypeInteger = 2;
constexpr int64_t kMaxProfileBytes = int64_t{1} << 20;  // far beyond any settings file of this system

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

IProfile::IProfile(const char* profileName) : path_(profileName ? profileName : "") {
  Load();
  if (!pl::fs::Exists(path_)) Save();  // a first run finds the file made, empty
}

IProfile::~IProfile() = default;

std::string IProfile::AppOf(const char* application) const { return application ? application : defaultApp_; }

IProfile& IProfile::setDefaultApplicationName(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultApp_ = name ? name : "";
  return *this;
}

IString IProfile::defaultApplicationName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return IString(defaultApp_);
}

bool IProfile::containsApplication(const char* application) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string app = AppOf(application);
  auto it = values_.lower_bound({app, ""});
  return it != values_.end() && it->first.first == app;
}

bool IProfile::containsKeyName(const char* key, const char* application) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return key && values_.count({AppOf(application), key});
}

IString IProfile::elementWithKey(const char* key, const char* application) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = key ? values_.find({AppOf(application), key}) : values_.end();
  if (it == values_.end()) ITHROW(IInvalidRequest("The profile holds no such key"));
  return IString(it->second.bytes);
}

long IProfile::integerWithKey(const char* key, const char* application) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = key ? values_.find({AppOf(application), key}) : values_.end();
  if (it == values_.end()) ITHROW(IInvalidRequest("The profile holds no such key"));
  if (it->second.bytes.size() != 4) ITHROW(IInvalidRequest("The profile value is not a 4-byte integer"));
  return static_cast<int32_t>(GetU32(reinterpret_cast<const unsigned char*>(it->second.bytes.data())));
}

IProfile& IProfile::addOrReplaceElementWithKey(const char* key, const IString& data, const char* application) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!key || std::strlen(key) > kMaxKeyLength || data.size() > kMaxValueLength) return *this;
  values_[{AppOf(application), key}] = {kTypeBytes, data.str()};
  Save();
  return *this;
}

IProfile& IProfile::addOrReplaceElementWithKey(const char* key, long value, const char* application) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!key || std::strlen(key) > kMaxKeyLength) return *this;
  std::string bytes;
  PutU32(bytes, static_cast<uint32_t>(static_cast<int32_t>(value)));
  values_[{AppOf(application), key}] = {kTypeInteger, bytes};
  Save();
  return *this;
}

IProfile& IProfile::deleteElementWithKey(const char* key, const char* application) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (key && values_.erase({AppOf(application), key})) Save();
  return *this;
}

unsigned long IProfile::numberOfKeys(const char* application) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string app = AppOf(application);
  unsigned long n = 0;
  for (const auto& [k, v] : values_) n += k.first == app;
  return n;
}

void IProfile::Load() {
  // Only a regular file of a profile's size is read: a FIFO, a device or a huge file is no
  // profile, and is read as empty.
  FILE* f = pl::OpenRegularFile(path_.c_str(), kMaxProfileBytes);
  if (!f) {
    if (errno != ENOENT) pl::log::Write("profile %s: not a regular file of at most 1 MiB; read as empty", path_.c_str());
    return;
  }
  std::vector<unsigned char> data;
  unsigned char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  if (data.empty()) return;
  if (data.size() < 12 || std::memcmp(data.data(), kMagic, 8) != 0 || GetU32(data.data() + 8) != kVersion) {
    pl::log::Write("profile %s: not a profile of this layer; read as empty", path_.c_str());
    return;
  }
  size_t p = 12;
  auto take = [&](size_t n) { return p + n <= data.size(); };
  while (p < data.size()) {
    // Each field is checked against what is left, so a cut or damaged file ends the read.
    if (!take(1) || !take(1 + data[p])) break;
    std::string app(reinterpret_cast<const char*>(&data[p + 1]), data[p]);
    size_t q = p + 1 + data[p];
    if (q >= data.size() || q + 1 + data[q] > data.size()) break;
    std::string key(reinterpret_cast<const char*>(&data[q + 1]), data[q]);
    size_t r = q + 1 + data[q];
    if (r + 5 > data.size()) break;
    unsigned char type = data[r];
    uint32_t len = GetU32(&data[r + 1]);
    if ((type != kTypeBytes && type != kTypeInteger) || len > kMaxValueLength || r + 5 + len > data.size()) break;
    values_[{app, key}] = {type, std::string(reinterpret_cast<const char*>(&data[r + 5]), len)};
    p = r + 5 + len;
  }
  if (p < data.size())
    pl::log::Write("profile %s: damaged after byte %zu; the rest is ignored and rewritten at the next write", path_.c_str(), p);
}

void IProfile::Save() const {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, kVersion);
  for (const auto& [k, v] : values_) {
    out += static_cast<char>(k.first.size());
    out += k.first;
    out += static_cast<char>(k.second.size());
    out += k.second;
    out += static_cast<char>(v.type);
    PutU32(out, static_cast<uint32_t>(v.bytes.size()));
    out += v.bytes;
  }
  pl::fs::AtomicFileWriter writer(path_);
  // On any failure the old file stays.
  if (!writer.stream() || std::fwrite(out.data(), 1, out.size(), writer.stream()) != out.size() || !writer.Commit())
    ++writeFailures_;
}

unsigned long IProfile::writeFailures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writeFailures_;
}
