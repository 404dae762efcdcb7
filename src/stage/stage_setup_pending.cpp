// Placeholder until the stage set-up lands.
#include "stage/stage_setup.h"

void setUpStage() {}
