// The class library's controls in one header.
#pragma once

#include "platform/controls/ibitmapcontrol.h"
#include "platform/controls/icheckbox.h"
#include "platform/controls/icombobox.h"
#include "platform/controls/icontrol.h"
#include "platform/controls/ientryfield.h"
#include "platform/controls/igroupbox.h"
#include "platform/controls/ilistbox.h"
#include "platform/controls/imultilineedit.h"
#include "platform/controls/inotebook.h"
#include "platform/controls/ipushbutton.h"
#include "platform/controls/iradiobutton.h"
#include "platform/controls/iselecthandler.h"
#include "platform/controls/islider.h"
