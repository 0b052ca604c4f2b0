// Placeholder until the menus are written: no screens, nothing chosen.
#include "screens/interface_manager.h"

namespace screens {

int CurrentMenu = 0;

int InitInterface() { return 1; }
int UpdateInterface() { return IR_NONE; }
void RenderInterface() {}
void FreeInterface() {}
void SaveInterfaceState() {}
int RestoreInterfaceState() { return 1; }

}  // namespace screens
