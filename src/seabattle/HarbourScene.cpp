#include "seabattle/HarbourScene.h"

CHarbourScene g_HarbourScene;

void CHarbourScene::Tick() {}
