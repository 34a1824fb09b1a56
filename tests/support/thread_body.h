// A thread body from a lambda, for tests that start program-like threads of their own.
#pragma once

#include <functional>

#include "platform/iclui.h"

namespace test {

class ThreadBody : public IThreadFn {
 public:
  explicit ThreadBody(std::function<void()> fn) : fn_(std::move(fn)) {}
  void run() override { fn_(); }

 private:
  std::function<void()> fn_;
};

}  // namespace test
