#include "platform/resources/resources.h"

#include <cstring>
#include <map>
#include <mutex>

namespace pl::res {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<ULONG, std::string> strings;
  std::map<ULONG, std::shared_ptr<const Menu>> menus;
  std::map<ULONG, std::shared_ptr<const Bitmap>> bitmaps;
};

Registry& R() {
  static auto* r = new Registry;
  return *r;
}

}  // namespace

void RegisterString(ULONG id, const std::string& text) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().strings[id] = text;
}

void RegisterMenu(ULONG id, const Menu& menu) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().menus[id] = std::make_shared<const Menu>(menu);
}

bool RegisterBitmap(ULONG id, const Bitmap& bitmap) {
  // A resource bitmap is a picture for a dialog, never larger than a screen.
  constexpr int32_t kMaxSide = 4096;
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kMaxSide || bitmap.height > kMaxSide) return false;
  if (bitmap.colors.size() > 256) return false;
  if (bitmap.pels.size() != size_t(bitmap.width) * size_t(bitmap.height)) return false;
  std::lock_guard<std::mutex> lock(R().mutex);
  R().bitmaps[id] = std::make_shared<const Bitmap>(bitmap);
  return true;
}

bool FindString(ULONG id, std::string& out) {
  std::lock_guard<std::mutex> lock(R().mutex);
  auto it = R().strings.find(id);
  if (it == R().strings.end()) return false;
  out = it->second;
  return true;
}

std::shared_ptr<const Menu> FindMenu(ULONG id) {
  std::lock_guard<std::mutex> lock(R().mutex);
  auto it = R().menus.find(id);
  return it == R().menus.end() ? nullptr : it->second;
}

std::shared_ptr<const Bitmap> FindBitmap(ULONG id) {
  std::lock_guard<std::mutex> lock(R().mutex);
  auto it = R().bitmaps.find(id);
  return it == R().bitmaps.end() ? nullptr : it->second;
}

void ResetForSession() {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().strings.clear();
  R().menus.clear();
  R().bitmaps.clear();
}

}  // namespace pl::res

LONG WinLoadString(HAB, ULONG, ULONG id, LONG cchMax, PSZ pchBuffer) {
  std::string s;
  if (!pl::res::FindString(id, s) || !pchBuffer || cchMax <= 0) {
    if (pchBuffer && cchMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  LONG n = std::min<LONG>(static_cast<LONG>(s.size()), cchMax - 1);
  std::memcpy(pchBuffer, s.data(), static_cast<size_t>(n));
  pchBuffer[n] = 0;
  return n;
}
