/*
 * Keeps an exception's texts and locations as two lists read by index, where an index past the end
 * gives an empty string or null.
 */
#include "platform/diag/iexception.h"

IException::IException(const char* errorText, unsigned long errorId, Severity severity)
    : errorId_(errorId), severity_(severity) {
  texts_.emplace_back(errorText ? errorText : "");
}

IException& IException::appendText(const char* text) {
  texts_.emplace_back(text ? text : "");
  return *this;
}

IException& IException::setText(const char* text) {
  // Inserts in front and drops nothing: after "A", setText("B") leaves "B" at index 0 and "A" at
  // 1.
  texts_.insert(texts_.begin(), text ? text : "");
  return *this;
}

const char* IException::text(unsigned long index) const {
  return index < texts_.size() ? texts_[index].c_str() : "";
}

IException& IException::addLocation(const IExceptionLocation& location) {
  locations_.push_back(location);
  return *this;
}

const IExceptionLocation* IException::locationAtIndex(unsigned long index) const {
  return index < locations_.size() ? &locations_[index] : nullptr;
}
