#include "Archiver.h"
