// The class library's events: a message as handlers see it.
#pragma once

#include "platform/base/ibase.h"
#include "platform/base/types.h"

class IWindow;

// A message parameter with the library's accessors.
class IEventData {
 public:
  IEventData(MPARAM v = 0) : v_(v) {}
  IEventData(void* p) : v_(reinterpret_cast<MPARAM>(p)) {}
  // n1 becomes the low word and n2 the high word: IEventData(5, 2) gives number1() 5 and number2()
  // 2.
  IEventData(unsigned short n1, unsigned short n2) : v_(MPFROM2SHORT(n1, n2)) {}
  unsigned short number1() const { return SHORT1FROMMP(v_); }
  unsigned short number2() const { return SHORT2FROMMP(v_); }
  char char1() const { return static_cast<char>(CHAR1FROMMP(v_)); }
  char char2() const { return static_cast<char>(CHAR2FROMMP(v_)); }
  char char3() const { return static_cast<char>(CHAR3FROMMP(v_)); }
  char char4() const { return static_cast<char>(CHAR4FROMMP(v_)); }
  // Passes through ULONG, so bits beyond that type's width are dropped; value() returns the whole
  // parameter.
  unsigned long asUnsignedLong() const { return static_cast<ULONG>(v_); }
  long asLong() const { return LONGFROMMP(v_); }
  MPARAM value() const { return v_; }
  operator MPARAM() const { return v_; }
  operator void*() const { return reinterpret_cast<void*>(v_); }

 private:
  MPARAM v_;
};
using IEventParameter1 = IEventData;
using IEventParameter2 = IEventData;
using IEventResult = IEventData;

// A message on its way through the handlers; the result is the one field with a setter. Derived
// events are built as copies of an IEvent, so a result set on the copy reaches the original only
// when the dispatcher copies it back.
class IEvent : public IBase {
 public:
  IEvent(HWND hwnd, ULONG id, MPARAM mp1, MPARAM mp2) : hwnd_(hwnd), id_(id), mp1_(mp1), mp2_(mp2) {}
  IEvent(const IEvent&) = default;
  virtual ~IEvent() = default;

  unsigned long eventId() const { return id_; }
  IEventParameter1 parameter1() const { return mp1_; }
  IEventParameter2 parameter2() const { return mp2_; }
  HWND handle() const { return hwnd_; }
  // The event stores a single handle, so this is the same window as handle().
  HWND dispatchingHandle() const { return hwnd_; }
  IWindow* window() const;  // the library object of the receiving window, if any
  IWindow* dispatchingWindow() const { return window(); }
  IEvent& setResult(const IEventResult& r) { result_ = r.value(); return *this; }
  IEventResult result() const { return result_; }
  MRESULT resultValue() const { return result_; }

 private:
  HWND hwnd_;
  ULONG id_;
  MPARAM mp1_, mp2_;
  MRESULT result_ = 0;
};

// WM_COMMAND and WM_SYSCOMMAND: the command id is the low word of the first parameter.
class ICommandEvent : public IEvent {
 public:
  // source() chooses among these from the low word of the second parameter. A code it does not
  // recognise becomes other; unknown is not returned.
  enum Source { unknown, pushButton, menu, accelerator, other };
  explicit ICommandEvent(const IEvent& e) : IEvent(e) {}
  unsigned long commandId() const { return parameter1().number1(); }
  Source source() const;
};

// WM_CONTROL: control id in the low word of the first parameter, notice code in the high word.
class IControlEvent : public IEvent {
 public:
  explicit IControlEvent(const IEvent& e) : IEvent(e) {}
  unsigned long controlId() const { return parameter1().number1(); }
  // A first parameter of 0x00020065 means control id 101 (0x65) and notice code 2.
  unsigned long notifyCode() const { return parameter1().number2(); }
  IWindow* controlWindow() const;
};

// WM_CHAR. First parameter: flags (low word), repeat count (third byte), scan code (fourth);
// second: character (low word), virtual key (high word).
inline constexpr USHORT KC_CHAR = 0x0001;
// These are bits that combine in one word: 0x0012 is a virtual key with Ctrl down.
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SCANCODE = 0x0004;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;
inline constexpr USHORT KC_PREVDOWN = 0x0080;
inline constexpr USHORT KC_LONEKEY = 0x0100;

class IKeyboardEvent : public IEvent {
 public:
  // virtualKey() casts the message's word straight to this enum, so the order is part of the
  // message format. Counting runs from button1 = 1 without gaps, which makes f1 32 and f24 55; a
  // name inserted in the middle would shift every later key.
  enum VirtualKey {
    button1 = 1, button2, button3, breakKey, backSpace, tab, backTab, newLine, shift, ctrl, alt, altGraf, pause,
    capsLock, esc, space, pageUp, pageDown, end, home, left, up, right, down, printScreen, insert, deleteKey,
    scrlLock, numLock, enter, sysRq, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
    f18, f19, f20, f21, f22, f23, f24
  };
  explicit IKeyboardEvent(const IEvent& e) : IEvent(e) {}
  USHORT flags() const { return parameter1().number1(); }
  bool isUpTransition() const { return flags() & KC_KEYUP; }
  bool isVirtual() const { return flags() & KC_VIRTUALKEY; }
  bool isCharacter() const { return flags() & KC_CHAR; }
  bool isShiftDown() const { return flags() & KC_SHIFT; }
  bool isCtrlDown() const { return flags() & KC_CTRL; }
  bool isAltDown() const { return flags() & KC_ALT; }
  // char may be signed, so without the cast to unsigned char a count of 200 would widen to
  // 4294967240.
  unsigned repeatCount() const { return static_cast<unsigned char>(parameter1().char3()); }
  unsigned scanCode() const { return static_cast<unsigned char>(parameter1().char4()); }
  // Check isVirtual() first: the cast accepts any word, including 0, which no enumerator names.
  VirtualKey virtualKey() const { return static_cast<VirtualKey>(parameter2().number2()); }
  // Keeps only the low byte of the character word.
  char character() const { return static_cast<char>(parameter2().number1() & 0xFF); }
};
