// Root of the class library's types: its Boolean and its enumerations.
#pragma once

class IBase {
 public:
  using Boolean = bool;
  enum { false_ = 0, true_ = 1 };
  // So the defaulted comparisons of derived value types (points, sizes, colours) exist.
  constexpr bool operator==(const IBase&) const = default;
};
