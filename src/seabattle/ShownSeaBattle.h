#pragma once
// The battle the town view can show: a battle before a town's harbour or at a pirates' nest.
#include "seabattle/TownBattle.h"
