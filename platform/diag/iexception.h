// The class library's exceptions. Each records where it was thrown (file, function signature,
// line), which the program's exception boxes print.
#pragma once

#include <string>
#include <vector>

#include "platform/base/ibase.h"

// Carries an error as a C++ exception together with the places it passed through. ITHROW copies
// the exception into a local, adds the current file, function and line, and throws the copy.
// IRETHROW adds a further location to the exception at hand and passes on the one being handled,
// so a handler has to catch by reference or the new location is lost with its copy. Locations
// therefore run from the throw outwards.
class IExceptionLocation {
 public:
  IExceptionLocation(const char* fileName = "", const char* functionName = "", unsigned long lineNumber = 0)
      : file_(fileName ? fileName : ""), function_(functionName ? functionName : ""), line_(lineNumber) {}
  const char* fileName() const { return file_.c_str(); }
  const char* functionName() const { return function_.c_str(); }
  unsigned long lineNumber() const { return line_; }

 private:
  std::string file_, function_;
  unsigned long line_;
};

class IException : public IBase {
 public:
  enum Severity { recoverable, unrecoverable };

  // A null errorText is stored as an empty string, so index 0 exists from the start. Unless the
  // thrower passes recoverable, isRecoverable() answers false.
  explicit IException(const char* errorText, unsigned long errorId = 0, Severity severity = unrecoverable);
  virtual ~IException() = default;

  // Virtual so that a handler catching IException& can still print the name of the class that was
  // thrown.
  virtual const char* name() const { return "IException"; }
  IException& appendText(const char* text);
  IException& setText(const char* text);
  // The pointer belongs to this exception: it ends with the object and may go stale once a text is
  // added.
  const char* text(unsigned long index = 0) const;
  unsigned long textCount() const { return static_cast<unsigned long>(texts_.size()); }
  unsigned long errorId() const { return errorId_; }
  Severity severity() const { return severity_; }
  bool isRecoverable() const { return severity_ == recoverable; }

  IException& addLocation(const IExceptionLocation& location);
  unsigned long locationCount() const { return static_cast<unsigned long>(locations_.size()); }
  // Points into the list, so a later addLocation may invalidate it.
  const IExceptionLocation* locationAtIndex(unsigned long index) const;

 private:
  std::vector<std::string> texts_;
  std::vector<IExceptionLocation> locations_;
  unsigned long errorId_;
  Severity severity_;
};

// Defines a subclass that differs from its base in type and name() only; #Name turns the class
// name into the string, so IAccessError reports "IAccessError".
#define PL_DECLARE_EXCEPTION(Name, Base)                                                      \
  class Name : public Base {                                                                  \
   public:                                                                                    \
    explicit Name(const char* errorText, unsigned long errorId = 0, Severity sev = unrecoverable) \
        : Base(errorText, errorId, sev) {}                                                    \
    const char* name() const override { return #Name; }                                      \
  };

PL_DECLARE_EXCEPTION(IOutOfMemory, IException)
PL_DECLARE_EXCEPTION(IInvalidRequest, IException)
PL_DECLARE_EXCEPTION(IAccessError, IException)
PL_DECLARE_EXCEPTION(IInvalidParameter, IException)
PL_DECLARE_EXCEPTION(IResourceExhausted, IException)
PL_DECLARE_EXCEPTION(ISystemErrorInfo, IException)

// Records the throwing location and throws. The location is this source file (its name), this function's
// full signature and this line.
#define ITHROW(exc)                                                                 \
  do {                                                                              \
    auto pl_exception_ = (exc);                                                     \
    pl_exception_.addLocation(IExceptionLocation(__FILE_NAME__, __PRETTY_FUNCTION__, __LINE__)); \
    throw pl_exception_;                                                            \
  } while (0)

// Records a location on an exception being passed on.
#define IRETHROW(exc)                                                               \
  do {                                                                              \
    (exc).addLocation(IExceptionLocation(__FILE_NAME__, __PRETTY_FUNCTION__, __LINE__)); \
    throw;                                                                          \
  } while (0)
