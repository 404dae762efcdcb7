/*
 * Holds the single g_tickCommand record, which starts with panelButton at -1.
 */
#include "state/tick_command.h"

TickCommand g_tickCommand;
