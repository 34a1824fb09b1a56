// A filter thread: the worker of one filter-pool slot. It lives from the slot's first hand-out
// to Exit, idle between runs, one run per start event.
#pragma once

#include <atomic>
#include <memory>

#include "filters/filter_request.h"
#include "platform/iclui.h"
#include "shell/services/window_event_handler.h"

class AreaFilters;
class FilterServiceThread;

class FilterServiceThreadFn : public IThreadFn {
 public:
  FilterServiceThreadFn(FilterServiceThread* owner, IMAGE_FILTER_REQUEST* request) : pOwner(owner), pRequest(request) {}
  void run() override;

 private:
  FilterServiceThread* pOwner;
  IMAGE_FILTER_REQUEST* pRequest;
};

class FilterServiceThread : public IObjectWindow, public WindowEventHandler {
 public:
  // Starts the slot's thread; returns once the thread's service window exists, so a start
  // event posted right after finds it.
  explicit FilterServiceThread(IMAGE_FILTER_REQUEST* request);
  // Tells the thread to quit and waits until it has ended (serving sent messages meanwhile).
  ~FilterServiceThread() override;

  void InitiateServiceThread(void* request);
  void InitiateFiltering(void* request);
  Boolean callback(IEvent& event) override;

 private:
  IMAGE_FILTER_REQUEST* pRequest;
  IObjectWindow* pServiceWindow = nullptr;
  // The run in progress, else null; read by the tests to halt a run that has begun.
  std::atomic<AreaFilters*> pCurrentRun{nullptr};
  friend struct FilterServiceThreadTestAccess;
  std::unique_ptr<IThread> pThread;
  HEV hevStarted = 0;
};
