// The class library's notebook: pages in order, each with a major or minor tab, a tab text, a
// status text and a page window. Page handles are unique in the process and never reused.
// Requests work from any thread (page windows made by slot threads go into the main thread's
// notebook) and throw IInvalidParameter for a handle the notebook does not hold.
#pragma once

#include "platform/base/icolor.h"
#include "platform/controls/icontrol.h"
#include "platform/controls/pmcontrols.h"
#include "platform/win/pmwin.h"

class IPageHandle {
 public:
  constexpr IPageHandle(unsigned long id = 0) : id_(id) {}
  constexpr operator unsigned long() const { return id_; }
  constexpr unsigned long asUnsigned() const { return id_; }
  constexpr bool isValid() const { return id_ != 0; }

 private:
  unsigned long id_;
};

class INotebook : public IControl {
 public:
  static constexpr unsigned long spiralBinding = BKS_SPIRALBIND;
  static constexpr unsigned long solidBinding = BKS_SOLIDBIND;
  static constexpr unsigned long squareTabs = BKS_SQUARETABS;
  static constexpr unsigned long roundedTabs = BKS_ROUNDEDTABS;
  static constexpr unsigned long polygonTabs = BKS_POLYGONTABS;
  static constexpr unsigned long majorTabsRight = BKS_MAJORTABRIGHT;
  static constexpr unsigned long majorTabsLeft = BKS_MAJORTABLEFT;
  static constexpr unsigned long majorTabsTop = BKS_MAJORTABTOP;
  static constexpr unsigned long majorTabsBottom = BKS_MAJORTABBOTTOM;
  static constexpr unsigned long backPagesBottomRight = BKS_BACKPAGESBR;
  static constexpr unsigned long backPagesBottomLeft = BKS_BACKPAGESBL;
  static constexpr unsigned long backPagesTopRight = BKS_BACKPAGESTR;
  static constexpr unsigned long backPagesTopLeft = BKS_BACKPAGESTL;
  static constexpr unsigned long statusTextLeft = BKS_STATUSTEXTLEFT;
  static constexpr unsigned long statusTextRight = BKS_STATUSTEXTRIGHT;
  static constexpr unsigned long statusTextCenter = BKS_STATUSTEXTCENTER;
  static constexpr unsigned long tabTextLeft = BKS_TABTEXTLEFT;
  static constexpr unsigned long tabTextRight = BKS_TABTEXTRIGHT;
  static constexpr unsigned long tabTextCenter = BKS_TABTEXTCENTER;
  static constexpr unsigned long tabStop = WS_TABSTOP;
  static constexpr unsigned long visible = WS_VISIBLE;
  static constexpr unsigned long defaultStyle = WS_VISIBLE | WS_TABSTOP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT;

  class PageSettings {
   public:
    enum Attribute : unsigned long {
      noAttribute = 0,
      statusTextOn = BKA_STATUSTEXTON,
      majorTab = BKA_MAJOR,
      minorTab = BKA_MINOR,
      autoPageSize = BKA_AUTOPAGESIZE,
    };
    PageSettings(unsigned long attributes = noAttribute) : attributes_(attributes) {}
    PageSettings(const IString& tabText, const IString& statusText = IString(), unsigned long attributes = noAttribute)
        : tabText_(tabText), statusText_(statusText), attributes_(attributes) {}
    PageSettings& setTabText(const IString& text) { tabText_ = text; return *this; }
    PageSettings& setStatusText(const IString& text) { statusText_ = text; return *this; }
    IString tabText() const { return tabText_; }
    IString statusText() const { return statusText_; }
    unsigned long attributes() const { return attributes_; }
    bool isMajorTab() const { return attributes_ & majorTab; }
    bool isMinorTab() const { return attributes_ & minorTab; }
    bool isAutoSize() const { return attributes_ & autoPageSize; }
    bool isStatusTextOn() const { return attributes_ & statusTextOn; }

   private:
    IString tabText_, statusText_;
    unsigned long attributes_;
  };

  INotebook(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            unsigned long style = defaultStyle);
  INotebook(unsigned long id, IWindow* parentDialog);

  IPageHandle addFirstPage(const PageSettings& settings, IWindow* window = nullptr);
  IPageHandle addLastPage(const PageSettings& settings, IWindow* window = nullptr);
  IPageHandle addPageBefore(const PageSettings& settings, const IPageHandle& reference, IWindow* window = nullptr);
  IPageHandle addPageAfter(const PageSettings& settings, const IPageHandle& reference, IWindow* window = nullptr);
  INotebook& removePage(const IPageHandle& page);
  // The page and the pages after it up to the next major tab: a major page and its minor pages.
  INotebook& removeTabSection(const IPageHandle& page);
  INotebook& removeAllPages();
  bool containsPage(const IPageHandle& page) const;
  unsigned long totalPages() const;

  INotebook& setTabText(const IPageHandle& page, const IString& text);
  IString tabText(const IPageHandle& page) const;
  INotebook& setStatusText(const IPageHandle& page, const IString& text);
  INotebook& setWindow(const IPageHandle& page, IWindow* window);
  IWindow* window(const IPageHandle& page) const;  // null when the page has none (or no wrapper)
  IWindowHandle windowHandle(const IPageHandle& page) const;

  INotebook& turnToPage(const IPageHandle& page);
  IPageHandle topPage() const;
  IPageHandle firstPage() const;
  IPageHandle lastPage() const;
  IPageHandle nextPage(const IPageHandle& page) const;
  IPageHandle previousPage(const IPageHandle& page) const;

  INotebook& setMajorTabSize(const ISize& size);
  INotebook& setMinorTabSize(const ISize& size);
  ISize majorTabSize() const;
  ISize minorTabSize() const;
  INotebook& setPageBackgroundColor(const IColor& color);
  INotebook& setMajorTabBackgroundColor(const IColor& color);
  INotebook& setMinorTabBackgroundColor(const IColor& color);

  // The page rectangle of a notebook rectangle, and the notebook rectangle that shows a page
  // of the given rectangle (both in the notebook's parent coordinates): with major tabs at the
  // bottom, notebook = page + (8 + minor-tab width, 8 + major-tab height + 16).
  IRectangle pageRectFor(const IRectangle& notebookRect) const;
  IRectangle notebookRectFor(const IRectangle& pageRect) const;
  ISize pageSize() const;  // of the page area as the notebook is now

 private:
  IPageHandle insert(const PageSettings& settings, unsigned long reference, unsigned short order, IWindow* window);
  void check(const IPageHandle& page) const;
};
