// The placement bot: it walks the game's front door as a player does, through the same pointer
// input (the engine's input simulator): it answers the safety warning, scans until a surface is
// ready (turning the phone towards the table when it looks elsewhere), then places the belt by
// touch (tapping the surface and pressing Play) or walks the guided placement step by step, and is
// done once the "UI" scene is in. It records the names of the screens and steps it passed.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

class PlacementBot {
 public:
  struct Options {
    bool guided = false;        // walk the guided placement instead of touching and pressing Play
    int answerDelayFrames = 0;  // frames each screen stays before the bot acts, for a watcher
  };

  explicit PlacementBot(Options options);
  ~PlacementBot();
  PlacementBot(const PlacementBot&) = delete;
  PlacementBot& operator=(const PlacementBot&) = delete;

  // Before every frame, on the running engine with the AR scene loaded: looks at the screen and
  // queues the input for the coming frame.
  void Act();
  bool done() const;  // the "UI" scene is loaded
  // In the order passed: "Safety warning", "Scanning", then "Surface found", "Choosing", "Placed"
  // (touch) or "MoveSides", "MoveUpDown", "Scale", "Rotate", "Final" (guided), and "UI".
  const std::vector<std::string>& steps() const;
  std::string StepsJson() const;  // the steps as a JSON array

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the bot on `engine` (the AR scene loaded) for at most maxFrames frames; returns whether it
// got the belt placed and the "UI" scene in.
bool RunPlacementBot(engine::Engine& engine, PlacementBot& bot, int maxFrames = 60 * 60);

}  // namespace app
