/*
 * Finds the scene's board and, if there is one, gives it an entity whose view points at the board
 * object and whose number goes into the shared state.
 */
#include "game/battlefield/init_board.h"

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/core/scripts.h"

namespace game {

void InitBoard::Init() {
    auto* board = state->engine().scene()->findObjectOfType<BoardRagMB>();
    if (!board) return;  // BoardEntity keeps its value

    const int entity = world->NewEntity();
    state->BoardEntity = entity;
    ViewComponent& v = views->Add(entity);
    v.EntityNumber = entity;
    v.GameObject = &board->object();
    v.Transform = &board->transform();
}

}  // namespace game
