// A resource id of the class library.
#pragma once

#include "platform/base/ibase.h"

class IResourceId : public IBase {
 public:
  constexpr IResourceId(unsigned long id = 0) : id_(id) {}
  constexpr unsigned long id() const { return id_; }
  constexpr operator unsigned long() const { return id_; }

 private:
  unsigned long id_;
};
