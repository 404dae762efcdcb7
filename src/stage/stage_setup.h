// stage_setup.h — entering the game scene: the record, pictures, sounds, map, roster and tables.
#pragma once

void setUpStage();
