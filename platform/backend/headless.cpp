// The headless backend: the framebuffer only; input comes from the test driver.
#include "platform/backend/backend.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"

namespace pl::backend {

bool StartHeadless() {
  pl::desktop::Locked lock;
  // Nothing presents the framebuffer: what changed needs no record.
  pl::desktop::S().damageListener = [] {
    pl::desktop::Locked inner;
    pl::desktop::S().damage.clear();
  };
  return true;
}

}  // namespace pl::backend
