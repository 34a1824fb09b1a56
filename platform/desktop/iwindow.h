// The class library's window: a C++ object over a window handle, with handlers attached.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/ibase.h"
#include "platform/base/icolor.h"
#include "platform/base/istring.h"
#include "platform/base/types.h"
#include "platform/win/igeometry.h"

class IWindowHandle {
 public:
  constexpr IWindowHandle(HWND h = 0) : h_(h) {}
  constexpr operator HWND() const { return h_; }
  constexpr unsigned long asUnsigned() const { return static_cast<unsigned long>(h_); }
  constexpr bool isValid() const { return h_ != 0; }

 private:
  HWND h_;
};

class IWindow : public IBase {
 public:
  IWindow(const IWindow&) = delete;
  IWindow& operator=(const IWindow&) = delete;
  virtual ~IWindow();  // destroys the window when this object made it

  IWindowHandle handle() const { return hwnd_; }
  unsigned long id() const;
  bool isValid() const;

  IRectangle rect() const;  // in the parent's coordinates
  ISize size() const;
  IPoint position() const;
  virtual IWindow& moveTo(const IPoint& p);
  virtual IWindow& sizeTo(const ISize& s);
  virtual IWindow& moveSizeTo(const IRectangle& r);

  virtual IWindow& show(bool visible = true);
  IWindow& hide() { return show(false); }
  bool isVisible() const;
  bool isShowing() const;
  virtual IWindow& enable(bool on = true);
  IWindow& disable() { return enable(false); }
  bool isEnabled() const;
  IWindow& setFocus();
  bool hasFocus() const;
  IWindow& refresh();

  IWindow& postEvent(unsigned long id, MPARAM p1 = 0, MPARAM p2 = 0);
  MRESULT sendEvent(unsigned long id, MPARAM p1 = 0, MPARAM p2 = 0);

  HPS presSpace() const;
  void releasePresSpace(HPS hps) const;

  IWindow* parent() const;
  IWindow* owner() const;
  IWindowHandle parentHandle() const;
  IWindowHandle ownerHandle() const;
  IWindow& setOwner(IWindow* owner);

  // Presentation colours (PP_FOREGROUNDCOLOR and the like).
  IWindow& setForegroundColor(const IColor& c);
  IWindow& setBackgroundColor(const IColor& c);

  static IWindow* windowWithHandle(HWND hwnd);
  static IWindow* desktopWindow();
  static IWindow* objectWindow();

 protected:
  IWindow();
  explicit IWindow(HWND adopt);
  // Ties this object to a window made by a subclass; the object then destroys it.
  void startHandlingEventsFor(HWND hwnd);
  void setHandle(HWND hwnd);

 private:
  HWND hwnd_ = 0;
  bool owned_ = false;
};
