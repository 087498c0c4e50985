/*
 * Defines the tutorial's static state, which starts at the first stage, nothing showing.
 */
#include "game/tutorial/tutorial.h"

namespace game {

Tutorial::Stage Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
bool Tutorial::StageIsEnable = false;

}  // namespace game
