// kit_pads.h — the controller list the window, the chooser and the kit's question box share.
// Never included outside platform/.
#pragma once

#include "platform/kit.h"

union SDL_Event;

namespace kit {

void padsOpen();                    // opens the controller subsystem and every controller there
void padsClose();
// Follows plugging and picks the driver; the KitPadButton a driving controller's button-down event
// pressed, else -1.
int padsEvent(const SDL_Event& ev);
void padsRefresh();                 // g_in.pad (g_player.pad while scripted) and g_in.padCount from the controllers now
// The direction the d-pad or the left stick (past half its travel) points: PAD_UP, PAD_DOWN,
// PAD_LEFT, PAD_RIGHT, or -1.
int padDirection(const PadState& pad);

} // namespace kit
