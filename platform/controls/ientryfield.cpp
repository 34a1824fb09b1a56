/*
 * Wraps a one-line entry field window, passing each request to the entry helpers by handle. The
 * text, limit and read-only state live in the control, not in this object.
 */
#include "platform/controls/ientryfield.h"

#include <algorithm>

#include "platform/controls/controls_api.h"

IEntryField::IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_ENTRYFIELD, "", style, rect);
}

IEntryField::IEntryField(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_ENTRYFIELD) {}

IEntryField& IEntryField::setText(const IString& text) {
  pl::controls::entry::SetText(handle(), text.str());
  return *this;
}

IString IEntryField::text() const { return IString(pl::controls::entry::Text(handle())); }

IEntryField& IEntryField::setLimit(unsigned long limit) {
  // Clamps before narrowing: where unsigned long has 64 bits, 0x100000005 would otherwise be cut
  // to 5 instead of becoming the largest ULONG.
  pl::controls::entry::SetLimit(handle(), static_cast<ULONG>(std::min<unsigned long>(limit, 0xFFFFFFFFul)));
  return *this;
}

unsigned long IEntryField::limit() const { return pl::controls::entry::Limit(handle()); }

IEntryField& IEntryField::enableDataUpdate(bool writeable) {
  // The control stores read-only, the opposite of `writeable`, so the flag is inverted here and
  // again in isWriteable().
  pl::controls::entry::SetReadOnly(handle(), !writeable);
  return *this;
}

bool IEntryField::isWriteable() const { return !pl::controls::entry::IsReadOnly(handle()); }

IEntryField& IEntryField::selectRange(unsigned long first, unsigned long end) {
  pl::controls::entry::SetSelection(handle(), first, end);
  return *this;
}
