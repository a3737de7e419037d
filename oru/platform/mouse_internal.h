// Seams of the pointer for the library's tests: a source of positions in place of the back end's,
// and a reset of the cursor's show counter.
#pragma once

#include "oru/platform/mouse.h"

namespace oru {

// A source of pointer positions in place of the back end's (null gives the back end's back);
// returns the source it replaces.
using CursorPosSource = bool (*)(Point* position);
CursorPosSource SetCursorPosSource(CursorPosSource source);

// Sets the show counter back to 0, showing the system cursor if it was hidden.
void ResetCursorCounterForTesting();

}  // namespace oru
