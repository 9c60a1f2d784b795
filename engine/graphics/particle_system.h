// A burst of pieces as the renderer will draw it. Only its timing is simulated here: Play starts it
// at the current game time and it plays for `duration` seconds, or until Stop when it loops. The
// pieces themselves are worked out by the renderer from the settings below, the same way every
// time: each flies out of the object's position, falls, comes to rest on the ground beneath
// (the belt, the table or the floor) and fades away at the end.
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  float duration = 1.0f;  // game seconds
  bool loop = false;
  // Plays whenever the object comes on (a smash effect switched on by the smash).
  bool playOnAwake = false;
  Color startColor = Color::White();

  // The pieces.
  int count = 18;
  std::string mesh;            // a named mesh each piece is drawn as; empty: a small cube
  std::vector<Color> palette;  // each piece takes one of these; empty: startColor
  float size = 0.018f;         // metres across
  float speed = 1.0f;          // metres a second, the fastest piece; the slowest has 40% of it
  float upward = 0.6f;         // how much of a piece's flight points up rather than out
  float gravity = 2.5f;        // metres a second squared
  float spin = 300.0f;         // degrees a second

  void Play();
  void Stop();
  bool isPlaying() const;
  float time() const;  // seconds since Play, 0 when not playing

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool playing_ = false;
  double startTime_ = 0;
};

}  // namespace engine
