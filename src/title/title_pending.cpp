// Placeholder until the title scene lands: the title shows a black frame.
#include "title/title.h"

void titleSetUp() {}
void titleUpdate() {}
void titleDraw() {}
