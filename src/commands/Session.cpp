#include "commands/Session.h"

