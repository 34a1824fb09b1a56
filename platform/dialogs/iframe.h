// The class library's frame window, object window, static text and menu bar.
#pragma once

#include <memory>

#include "platform/base/istring.h"
#include "platform/win/iresource.h"
#include "platform/desktop/iwindow.h"

class IFrameWindow : public IWindow {
 public:
  class Style {
   public:
    constexpr Style(unsigned long frame = 0, unsigned long window = 0, unsigned long extra = 0)
        : frame_(frame), window_(window), extra_(extra) {}
    constexpr Style operator|(const Style& o) const { return {frame_ | o.frame_, window_ | o.window_, extra_ | o.extra_}; }
    constexpr Style operator&(const Style& o) const { return {frame_ & o.frame_, window_ & o.window_, extra_ & o.extra_}; }
    constexpr Style operator~() const { return {~frame_, ~window_, ~extra_}; }
    constexpr bool any() const { return frame_ || window_ || extra_; }
    constexpr unsigned long frameFlags() const { return frame_; }
    constexpr unsigned long windowStyle() const { return window_; }
    constexpr unsigned long extra() const { return extra_; }

   private:
    unsigned long frame_, window_, extra_;
  };

  // FCF_ flags in the frame part, WS_ styles in the window part.
  static const Style noStyle, titleBar, systemMenu, minimizeButton, maximizeButton, sizingBorder, dialogBorder,
      border, menuBar, visible, dialogBackground, shellPosition, windowList, noMoveWithOwner, accelerator,
      minimizedIcon, classDefaultStyle;
  static Style defaultStyle();

  enum Location { belowClient, aboveClient, leftOfClient, rightOfClient };
  enum SeparatorType { none, thinLine, thickLine };

  // A frame with the given id. When a dialog template of that id is registered, the frame is
  // made from it, hidden, with the template's controls inside (reach them by id), and the
  // rectangle and style given here do not apply. Otherwise it is a standard frame: its title
  // comes from the string resource of the id, its menu bar from the menu resource of the id
  // (with menuBar).
  IFrameWindow(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
               const Style& style = defaultStyle(), const char* title = nullptr);
  // The frame of the dialog template `id` on the desktop, owned by `owner`; a standard frame
  // with the default style when there is no such template.
  explicit IFrameWindow(const IResourceId& id, IWindow* owner = nullptr);
  IFrameWindow(const IResourceId& id, const Style& style);
  IFrameWindow(const char* title, const IResourceId& id = IResourceId(0), const Style& style = defaultStyle());
  ~IFrameWindow() override;

  IFrameWindow& addExtension(IWindow* extension, Location location, unsigned long height,
                             SeparatorType separator = thinLine);
  IFrameWindow& setClient(IWindow* client);
  IWindow* client() const;

  IFrameWindow& maximize();
  IFrameWindow& minimize();
  IFrameWindow& restore();
  bool isMinimized() const;
  bool isMaximized() const;
  IFrameWindow& beginFlashing();
  IFrameWindow& endFlashing();
  bool isFlashing() const;
  IFrameWindow& setText(const IString& title);
  IString text() const;

  // The frame for a client rectangle, and back.
  IRectangle frameRectFor(const IRectangle& clientRect) const;
  IRectangle clientRectFor(const IRectangle& frameRect) const;
  IFrameWindow& moveSizeToClient(const IRectangle& clientRect);

  // Modal use: showModally() runs a nested loop until dismiss(), and returns its result.
  unsigned long showModally();
  IFrameWindow& dismiss(unsigned long result = 0);
  unsigned long result() const { return result_; }
  bool isModal() const { return modal_; }

 protected:
  IFrameWindow();  // for dialogs made from templates
  void create(const IResourceId& id, HWND parent, HWND owner, const IRectangle& rect, const Style& style,
              const char* title, bool dialog);

 private:
  bool modal_ = false;
  bool dismissed_ = false;
  unsigned long result_ = 0;
};

// An object window of the calling thread: never visible; it takes posts and sends.
class IObjectWindow : public IWindow {
 public:
  IObjectWindow();
  ~IObjectWindow() override;
};

class IStaticText : public IWindow {
 public:
  enum Alignment { topLeft, topCenter, topRight, centerLeft, centerCenter, centerRight, bottomLeft, bottomCenter, bottomRight };
  IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              unsigned long style = 0);
  // The wrapper of static text `id` of a dialog made from a template (the dialog keeps the
  // window: deleting the wrapper leaves it). Throws IInvalidRequest when there is none.
  IStaticText(unsigned long id, IWindow* dialog);
  IStaticText& setText(const IString& text);
  IStaticText& setText(const char* text) { return setText(IString(text)); }
  IString text() const;
  IStaticText& setAlignment(Alignment a);
  static const unsigned long defaultStyle;
};

class IMenuBar : public IBase {
 public:
  explicit IMenuBar(IFrameWindow* frame);
  IMenuBar& enableItem(unsigned long id, bool enable = true);
  IMenuBar& disableItem(unsigned long id) { return enableItem(id, false); }
  bool isItemEnabled(unsigned long id) const;
  HWND handle() const { return hwnd_; }

 private:
  HWND hwnd_;
};
