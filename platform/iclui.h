// The platform's class library in one header.
#pragma once

#include "platform/base/ibase.h"
#include "platform/base/icolor.h"
#include "platform/base/istring.h"
#include "platform/controls/icontrols.h"
#include "platform/diag/iexception.h"
#include "platform/diag/trace.h"
#include "platform/dialogs/ifiledlg.h"
#include "platform/dialogs/imsgbox.h"
#include "platform/help/ihelp.h"
#include "platform/thread/ithread.h"
#include "platform/win/ievent.h"
#include "platform/win/iframe.h"
#include "platform/win/igeometry.h"
#include "platform/win/ihandler.h"
#include "platform/win/iresource.h"
#include "platform/win/iwindow.h"
