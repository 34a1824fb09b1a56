// The class library's threads and application.
#pragma once

#include <memory>

#include "platform/base/ibase.h"
#include "platform/base/types.h"

class IApplication : public IBase {
 public:
  enum PriorityClass { noChange, idleTime, regular, timeCritical, foregroundServer };
  static IApplication& current();
  // The thread's message loop until WM_QUIT.
  IApplication& run();
};

// The body of a thread; the thread object deletes it after run() returns.
class IThreadFn : public IBase {
 public:
  virtual ~IThreadFn() = default;
  virtual void run() = 0;
};

class IThreadId {
 public:
  constexpr IThreadId(TID tid = 0) : tid_(tid) {}
  constexpr operator TID() const { return tid_; }
  constexpr unsigned long asUnsigned() const { return tid_; }

 private:
  TID tid_;
};

class IThread : public IBase {
 public:
  // Starts a program thread at once. With autoInitGUI its anchor block and message queue exist
  // before the body runs.
  explicit IThread(IThreadFn* fn, bool autoInitGUI = true);
  explicit IThread(const IThreadId& id);
  virtual ~IThread();

  static IThread& current();
  IThreadId id() const { return tid_; }
  HMQ messageQueue() const;
  HAB anchorBlock() const;
  bool isStarted() const { return tid_ != 0; }

  IThread& adjustPriority(int delta);
  IThread& setPriority(IApplication::PriorityClass cls, unsigned long level);
  IApplication::PriorityClass priorityClass() const;
  unsigned long priorityLevel() const;
  bool stop();  // cooperative: DosKillThread

 private:
  TID tid_ = 0;
};
