// The platform's C interface in one header: the control program, the window manager, the
// desktop, menus, dialogs, controls and graphics.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/clock/clock.h"
#include "platform/clipboard/pmclipbrd.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/msgbox.h"
#include "platform/dialogs/pmdialog.h"
#include "platform/dialogs/pmtrack.h"
#include "platform/resources/resources.h"
#include "platform/fs/pmfile.h"
#include "platform/gpi/pmgpi.h"
#include "platform/menus/pmmenu.h"
#include "platform/print/pmspl.h"
#include "platform/thread/pmdos.h"
#include "platform/base/messages.h"
#include "platform/win/pmwin.h"
