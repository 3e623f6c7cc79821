#include "seabattle/HarbourScene.h"

void CHarbourScene::Tick() {}
