// Placeholder until the title scene lands: the title shows a black frame.
#include "title/title.h"

int g_selectedStage = 0;
int g_selectedMode = 0;

void titleSetUp() {}
void titleUpdate() {}
void titleDraw() {}
