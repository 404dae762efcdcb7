/*
 * Group functions that just call beginGroup and draw no pictures.
 */
#include "groups.h"
void makePortraitGroup(const std::string&) { beginGroup("portraits"); }
void makeTitleGroup() { beginGroup("title"); }
void makeStageGroup() { beginGroup("stages"); }
