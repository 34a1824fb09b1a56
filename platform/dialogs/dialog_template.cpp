/*
 * Keeps dialog templates in a process-wide map by id and turns them into windows. Map access goes
 * through one mutex, but a lookup hands out shared ownership, so a dialog is built without the
 * lock, from a template that cannot change. Building goes frame first, then presentation
 * parameters, then the controls in list order, with dialog units converted to pels on the way. One
 * control that fails undoes the whole frame.
 */
#include "platform/dialogs/dialog_template.h"

#include <map>
#include <mutex>

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/log.h"
#include "platform/dialogs/modal.h"
#include "platform/thread/kernel.h"

namespace pl::dialogs {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<ULONG, std::shared_ptr<const DialogTemplate>> templates;
};

Registry& R() {
  // Allocated once and never deleted, so the registry stays usable while other static objects are
  // destroyed at exit.
  static auto* r = new Registry;
  return *r;
}

void ApplyPresParams(HWND hwnd, const std::vector<PresParam>& params) {
  for (const PresParam& p : params) {
    // A local copy, because the call takes a pointer to non-const data and the template is const.
    ULONG v = p.value;
    WinSetPresParam(hwnd, p.id, sizeof v, &v);
  }
}

bool CreateControl(HWND frame, const ControlTemplate& c) {
  ULONG style = c.style | WS_VISIBLE;
  if (c.isDefault) style |= BS_DEFAULT;
  const pl::Rect r = ControlRectOf(c);
  std::vector<unsigned char> data = c.controlData;  // the class may keep a pointer into it during WM_CREATE
  // Later controls go on top, so a group box listed before its buttons never hides them.
  HWND hwnd = WinCreateWindow(frame, c.className.c_str(), c.text.c_str(), style, r.x, r.y, r.cx, r.cy, frame,
                              HWND_TOP, c.id, data.empty() ? nullptr : data.data(), nullptr);
  if (!hwnd) {
    pl::log::Write("dialog template: control %lu of class \"%s\" could not be made", static_cast<unsigned long>(c.id),
                   c.className.c_str());
    return false;
  }
  ApplyPresParams(hwnd, c.presParams);
  if (c.isCancel) SetCancelButton(frame, c.id);
  return true;
}

}  // namespace

pl::Rect FrameRectOf(const DialogTemplate& t) {
  return {DialogXToPels(t.x), DialogYToPels(t.y), DialogXToPels(t.cx), DialogYToPels(t.cy)};
}

pl::Rect ControlRectOf(const ControlTemplate& c) {
  return {DialogXToPels(c.x), DialogYToPels(c.y), DialogXToPels(c.cx), DialogYToPels(c.cy)};
}

void RegisterDialogTemplate(ULONG id, DialogTemplate dialogTemplate) {
  auto t = std::make_shared<const DialogTemplate>(std::move(dialogTemplate));
  std::lock_guard<std::mutex> lock(R().mutex);
  // Registering an id again replaces its template; a dialog being built from the old one keeps
  // that alive through its own shared_ptr.
  R().templates[id] = std::move(t);
}

std::shared_ptr<const DialogTemplate> FindDialogTemplate(ULONG id) {
  std::lock_guard<std::mutex> lock(R().mutex);
  auto it = R().templates.find(id);
  return it == R().templates.end() ? nullptr : it->second;
}

void ResetTemplates() {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().templates.clear();
}

HWND CreateDialogFrame(HWND parent, HWND owner, ULONG id, const char* title) {
  auto t = FindDialogTemplate(id);
  if (!t) return 0;
  auto self = pl::kernel::Current();
  if (!self || !self->queue) return 0;
  // Made hidden whatever the template says: the caller shows it when it is ready.
  HWND frame = CreateDialogFrameWindow(parent ? parent : HWND_DESKTOP, owner, t->frameFlags, t->style & ~WS_VISIBLE, id,
                                       title ? std::string(title) : t->title, FrameRectOf(*t));
  if (!frame) return 0;
  ApplyPresParams(frame, t->presParams);
  for (const ControlTemplate& c : t->controls) {
    if (!CreateControl(frame, c)) {
      // Destroying the frame also destroys the child controls made so far.
      WinDestroyWindow(frame);
      return 0;
    }
  }
  return frame;
}

}  // namespace pl::dialogs
