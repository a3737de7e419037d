// The cell-height rules every back end's fonts follow, whatever the system's text service does.
#pragma once

#include "oru/platform/font.h"

namespace oru {

// The height a font's parameters ask for: 16 for 0; above 0 a cell height (ascent plus
// descent), below 0 an em size.
int RequestedCellHeight(const FontParams& params);

// Makes ascent plus descent exactly a cell height asked for (height > 0), keeping the ascent
// within it, since faces come out a pixel short or tall; an em size (height <= 0) leaves the
// face's metrics as they are.
void FitToCellHeight(int height, int* ascent, int* descent);

}  // namespace oru
