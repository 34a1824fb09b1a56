// The class library's file dialog: open or save-as, one file or several. The constructor shows
// the dialog modally on the calling thread and returns when the user has closed it; the object
// then tells whether OK ended it and which files were chosen, as full '/' paths.
#pragma once

#include <string>
#include <vector>

#include "platform/base/istring.h"
#include "platform/dialogs/iframe.h"

class IFileDialog : public IFrameWindow {
 public:
  class Settings {
   public:
    Settings();
    Settings& setTitle(const char* title);
    Settings& setOpenDialog();
    Settings& setSaveAsDialog();
    // A drive ("D:") or a whole directory ("C:\\images", "/data/frames") to start in; empty:
    // the process's current directory.
    Settings& setInitialDrive(const char* driveOrDirectory);
    // The name the field starts with: a file name, or a pattern such as "*.IMQ" that filters
    // the file list (a directory part, if any, is where the dialog starts).
    Settings& setFileName(const char* fileName);
    // The filter when the file name is no pattern ("*.PNG" for a proposed "X.PNG").
    Settings& setInitialFileType(const char* type);

    const std::string& title() const { return title_; }
    bool isSaveAsDialog() const { return saveAs_; }
    const std::string& initialDrive() const { return drive_; }
    const std::string& fileName() const { return fileName_; }
    const std::string& initialFileType() const { return type_; }

   private:
    std::string title_;
    bool saveAs_ = false;
    std::string drive_;
    std::string fileName_;
    std::string type_;
  };

  class Style {
   public:
    constexpr Style(unsigned long bits = 0) : bits_(bits) {}
    constexpr Style operator|(const Style& o) const { return Style(bits_ | o.bits_); }
    constexpr bool has(const Style& o) const { return (bits_ & o.bits_) == o.bits_ && o.bits_; }
    constexpr unsigned long asUnsignedLong() const { return bits_; }

   private:
    unsigned long bits_;
  };
  static const Style classDefaultStyle, multiSelection;
  static Style defaultStyle() { return classDefaultStyle; }

  // Shows the dialog; throws IAccessError when the initial directory, after drive mapping, does
  // not exist or cannot be listed (nothing is shown then).
  IFileDialog(IWindow* parent, IWindow* owner, const Settings& settings = Settings(),
              const Style& style = defaultStyle());
  ~IFileDialog() override;

  bool pressedOK() const { return pressedOK_; }
  unsigned long selectedFileCount() const { return static_cast<unsigned long>(files_.size()); }
  // The chosen file `index` (0 first) in list order; the null string past the last.
  IString fileName(unsigned long index = 0) const;

 private:
  bool pressedOK_ = false;
  std::vector<std::string> files_;
};
