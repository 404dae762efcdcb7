// shell.cpp — the run's own settings.
#include "shell/shell.h"

int g_displayMode = 0;
char g_versionText[32] = "Ver1.10a";
