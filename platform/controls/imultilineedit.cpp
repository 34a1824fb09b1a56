/*
 * Passes text, limit and mode requests to the pl::controls::mle functions through the window
 * handle. The class adds no fields of its own, so each getter asks the control afresh. Setters
 * return *this for chaining and report no failure.
 */
#include "platform/controls/imultilineedit.h"

#include <cstring>

#include "platform/controls/controls_api.h"

IMultiLineEdit::IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_MLE, "", style, rect);
}

IMultiLineEdit::IMultiLineEdit(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_MLE) {}

IMultiLineEdit& IMultiLineEdit::addAsLast(const char* text, unsigned long length) {
  // Null leaves the text as it was; it must be caught before strlen, which is undefined for a null
  // pointer.
  if (!text) return *this;
  // Length 0 means count to the terminating zero: ("abc", 0) appends 3 bytes, ("abc", 2) appends
  // "ab".
  pl::controls::mle::Append(handle(), std::string(text, length ? length : std::strlen(text)));
  return *this;
}

IMultiLineEdit& IMultiLineEdit::addAsLast(const IString& text) {
  pl::controls::mle::Append(handle(), text.str());
  return *this;
}

IMultiLineEdit& IMultiLineEdit::setText(const IString& text) {
  pl::controls::mle::SetText(handle(), text.str());
  return *this;
}

IMultiLineEdit& IMultiLineEdit::setText(const char* text, unsigned long length) {
  // Unlike addAsLast, the length is taken literally: ("abc", 0) sets an empty text, as null does
  // with any length.
  pl::controls::mle::SetText(handle(), text ? std::string(text, length) : std::string());
  return *this;
}

IString IMultiLineEdit::text() const { return IString(pl::controls::mle::Text(handle())); }

unsigned long IMultiLineEdit::length() const { return pl::controls::mle::Length(handle()); }

IMultiLineEdit& IMultiLineEdit::removeAll() {
  pl::controls::mle::RemoveAll(handle());
  return *this;
}

IMultiLineEdit& IMultiLineEdit::setLimit(unsigned long limit) {
  pl::controls::mle::SetLimit(handle(), limit);
  return *this;
}

unsigned long IMultiLineEdit::limit() const { return pl::controls::mle::Limit(handle()); }

IMultiLineEdit& IMultiLineEdit::enableDataUpdate(bool writeable) {
  // The control keeps the opposite sense, so writeable true becomes read-only false, and
  // isWriteable() inverts it back.
  pl::controls::mle::SetReadOnly(handle(), !writeable);
  return *this;
}

bool IMultiLineEdit::isWriteable() const { return !pl::controls::mle::IsReadOnly(handle()); }

IMultiLineEdit& IMultiLineEdit::enableWordWrap(bool on) {
  pl::controls::mle::SetWordWrap(handle(), on);
  return *this;
}

bool IMultiLineEdit::isWordWrap() const { return pl::controls::mle::IsWordWrap(handle()); }
