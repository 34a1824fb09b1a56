// The program's resources: strings, menus, help tables, dialog templates and bitmaps, registered
// with the platform at start.
#pragma once

void RegisterTavenoResources();
