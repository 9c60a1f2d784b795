// The room the phone's camera looks into and the table the belt stands on, as the game's own mesh
// recipes: the renderer draws "Room" around the play area and "Table" under the belt when the game
// has them. The room is a kitchen-corner recycling station: plank floor and a rug, plastered walls
// with a skirting, a window with daylight, a door, a shelf, and the three bins the game sorts
// into (glass green, metal yellow, plastic blue).
#pragma once

namespace engine {
class MeshRecipes;
}  // namespace engine

namespace game::scenes {

// "Room": built for the size it is given (width, height, depth in metres), floor at y = 0,
// centred on the origin. "Table": top at y = 0, legs down to -height, footprint x by z.
void RegisterRoomMeshes(engine::MeshRecipes& meshes);

}  // namespace game::scenes
