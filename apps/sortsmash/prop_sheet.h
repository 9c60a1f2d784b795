// A contact sheet of every prop the belt carries, standing on the table in two rows, each
// labelled with its name and what the player does with it: a picture to check that each one reads
// as its material.
#pragma once

namespace engine {
class Engine;
}

namespace app {

void InstallPropSheet(engine::Engine& engine);

}  // namespace app
