#include "commands/Session.h"

CSession g_Session;
