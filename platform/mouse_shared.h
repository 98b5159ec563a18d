// The INT 33h register block and driver flag that MOUSELIB and GAMOUSE
// share (they differ only in how the pointer is shown and shaped).
#pragma once

#include "machine/dos/dos.h"

namespace mouse_shared {

extern int MOUSE_FLAG;
extern dos::REGS mp;
extern dos::SREGS mps;

// Function 0 straight to the interrupt (a vector that points nowhere is not
// called: no driver answers 0); records MOUSE_FLAG.
void reset();

}  // namespace mouse_shared
