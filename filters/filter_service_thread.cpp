#include "filters/filter_service_thread.h"

#include "filters/area_filters.h"
#include "platform/os2.h"
#include "shell/services/error_box.h"
#include "shell/services/main_window.h"
#include "shell/services/taveno.h"

void FilterServiceThreadFn::run() { pOwner->InitiateServiceThread(pRequest); }

// The handler serves only the service window, on the filter thread. The object's own window
// belongs to the thread that took the slot first (an image's) and is deleted by Exit on the main
// thread: a handler on it would let that thread's end dispatch WM_DESTROY into this object while
// the main thread destroys it.
FilterServiceThread::FilterServiceThread(IMAGE_FILTER_REQUEST* request) : WindowEventHandler(nullptr), pRequest(request) {
  IFUNCTRACE_DEVELOP();
  DosCreateEventSem(nullptr, &hevStarted, 0, FALSE);
  pThread = std::make_unique<IThread>(new FilterServiceThreadFn(this, request));
  DosWaitEventSem(hevStarted, SEM_INDEFINITE_WAIT);
}

FilterServiceThread::~FilterServiceThread() {
  IFUNCTRACE_DEVELOP();
  if (pServiceWindow) pServiceWindow->postEvent(WM_QUIT, 0, 0);
  else WinPostQueueMsg(pThread->messageQueue(), WM_QUIT, 0, 0);
  TID tid = pThread->id();
  DosWaitThread(&tid, DCWW_WAIT);
  DosCloseEventSem(hevStarted);
}

void FilterServiceThread::InitiateServiceThread(void* request) {
  IFUNCTRACE_DEVELOP();
  auto* r = static_cast<IMAGE_FILTER_REQUEST*>(request);
  try {
    r->hmqService = IThread::current().messageQueue();
    r->tidService = IThread::current().id();
    if (!r->hmqService) r->hmqService = WinCreateMsgQueue(IThread::current().anchorBlock(), 16);
    IThread::current().setPriority(IApplication::idleTime, 15);
    pServiceWindow = new IObjectWindow;
    r->pServiceWindow = pServiceWindow;
    handleEventsFor(pServiceWindow);
    DosPostEventSem(hevStarted);
    IApplication::current().run();
    stopHandlingEventsFor(pServiceWindow);
    r->pServiceWindow = nullptr;
    IObjectWindow* window = pServiceWindow;
    pServiceWindow = nullptr;
    delete window;
  } catch (IException& exception) {
    ShowExceptionBox(exception);
    DosExit(EXIT_PROCESS, 1);  // a failure, also for whoever started the program
  }
}

IBase::Boolean FilterServiceThread::callback(IEvent& event) {
  if (event.eventId() != WM_USER_START_PROCESSING) return false;
  InitiateFiltering(event.parameter2());
  return true;
}

void FilterServiceThread::InitiateFiltering(void* request) {
  IFUNCTRACE_DEVELOP();
  auto* r = static_cast<IMAGE_FILTER_REQUEST*>(request);
  if (!r) return;
  // Every start ends in exactly one report, so the pool slot always comes back: a request halted
  // before it ran reports the halt; one already done is ignored. The state becomes done before
  // the report, so a second start for the same hand-out is ignored too.
  BYTE halted = REQUEST_HALT;
  if (r->bState.compare_exchange_strong(halted, REQUEST_DONE)) {
    WinPostMsg(r->pMainWindow->handle(), WM_USER_FILTER_HALTED, 0, MPFROMLONG(r->ulSlot));
    return;
  }
  if (r->bState.load() != REQUEST_ARMED) return;
  auto run = std::make_unique<AreaFilters>(r);
  pCurrentRun = run.get();
  LONG result = -1;
  switch (r->bOperation) {
    case OPERATION_CONVOLUTION: result = run->Convolution(); break;
    case OPERATION_CONTRAST: result = run->AdjustImageContrast(); break;
    case OPERATION_SOBEL: result = run->SobelEdgeDetect(); break;
  }
  pCurrentRun = nullptr;
  run.reset();
  // Done before any report: once the report is handled the slot may be armed again at once.
  BYTE halt = REQUEST_HALT;
  r->bState.compare_exchange_strong(halt, REQUEST_DONE);
  BYTE armed = REQUEST_ARMED;
  r->bState.compare_exchange_strong(armed, REQUEST_DONE);
  if (result == 0) {
    WinPostMsg(r->hwndImage, WM_USER_FILTER_DONE, 0, 0);
  } else if (result == RC_FILTER_HALTED) {
    WinPostMsg(r->pMainWindow->handle(), WM_USER_FILTER_HALTED, 0, MPFROMLONG(r->ulSlot));
  } else {
    // A run that could not be made (a kernel larger than the image, an operation not chosen):
    // the image window frees its output and gives the slot back as a failed filter.
    WinPostMsg(r->hwndImage, WM_USER_FILTER_FAILED, 0, MPFROMLONG(r->ulSlot));
  }
}
