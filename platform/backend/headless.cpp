// The headless backend: the framebuffer only; input comes from the test driver.
#include "platform/backend/backend.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"

namespace pl::backend {

namespace {

// Nothing presents the framebuffer: what changed needs no record, and the pointer is the
// desktop's alone.
class Headless : public pl::desktop::Presenter {
 public:
  void damaged() override {
    pl::desktop::Locked lock;
    pl::desktop::S().damage.clear();
  }
  void warpPointer(int32_t, int32_t) override {}
};

}  // namespace

bool StartHeadless() {
  static auto* headless = new Headless;
  pl::desktop::Locked lock;
  pl::desktop::S().presenter = headless;
  return true;
}

}  // namespace pl::backend
