#include "game/scenes/game_sprites.h"

#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/graphics/sprite_recipes.h"
#include "game/session/smash_stage_type.h"

namespace game::scenes {

namespace {

using engine::ArcShape;
using engine::CircleShape;
using engine::Color;
using engine::RingShape;
using engine::RoundBoxShape;
using engine::SegmentShape;
using engine::SpritePainter;

using engine::kPi;
constexpr Color kWhite = Color::White();

void BottleSilhouette(SpritePainter& p, Color c) {
  p.Fill(RoundBoxShape(0.5f, 0.6f, 0.11f, 0.2f, 0.05f), c);
  p.Fill(RoundBoxShape(0.5f, 0.34f, 0.045f, 0.1f, 0.02f), c);
  p.Fill(SegmentShape(0.43f, 0.42f, 0.5f, 0.36f, 0.04f), c);
  p.Fill(SegmentShape(0.57f, 0.42f, 0.5f, 0.36f, 0.04f), c);
}

void CanSilhouette(SpritePainter& p, Color c) {
  // A soda can: a body narrowing at both rims, a ring pull on top and a band round its middle.
  p.Fill(RoundBoxShape(0.5f, 0.53f, 0.15f, 0.22f, 0.03f), c);
  p.Fill(RoundBoxShape(0.5f, 0.29f, 0.12f, 0.03f, 0.02f), c);
  p.Fill(RoundBoxShape(0.5f, 0.77f, 0.12f, 0.03f, 0.02f), c);
  p.Fill(RingShape(0.47f, 0.25f, 0.03f, 0.012f), c);
  p.Fill(RoundBoxShape(0.5f, 0.53f, 0.151f, 0.05f, 0.0f), {0.85f, 0.15f, 0.15f, 0.85f});
}

void PetSilhouette(SpritePainter& p, Color c) {
  p.Fill(RoundBoxShape(0.5f, 0.6f, 0.12f, 0.21f, 0.07f), c);
  p.Fill(RoundBoxShape(0.5f, 0.33f, 0.05f, 0.08f, 0.02f), c);
  p.Fill(RoundBoxShape(0.5f, 0.25f, 0.065f, 0.03f, 0.01f), c);
  p.Fill(RoundBoxShape(0.5f, 0.6f, 0.13f, 0.05f, 0.0f), {0.1f, 0.45f, 0.9f, 0.8f});
}

void Check(SpritePainter& p) {
  p.Fill(CircleShape(0.78f, 0.8f, 0.14f), kWhite);
  const Color green{0.15f, 0.65f, 0.25f, 1};
  p.Fill(SegmentShape(0.71f, 0.8f, 0.76f, 0.86f, 0.025f), green);
  p.Fill(SegmentShape(0.76f, 0.86f, 0.86f, 0.74f, 0.025f), green);
}

void Cross(SpritePainter& p) {
  p.Fill(CircleShape(0.78f, 0.8f, 0.14f), kWhite);
  const Color red{0.85f, 0.15f, 0.15f, 1};
  p.Fill(SegmentShape(0.72f, 0.74f, 0.84f, 0.86f, 0.025f), red);
  p.Fill(SegmentShape(0.84f, 0.74f, 0.72f, 0.86f, 0.025f), red);
}

void Burst(SpritePainter& p, Color c) {
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4 + 0.2f;
    float len = (i % 2) ? 0.2f : 0.3f;
    p.Fill(SegmentShape(0.5f, 0.52f, 0.5f + std::cos(a) * len, 0.52f + std::sin(a) * len, 0.045f), c);
  }
  p.Fill(CircleShape(0.5f, 0.52f, 0.12f), c);
}

void BallThrowButton(SpritePainter& p) {
  p.Fill(CircleShape(0.5f, 0.52f, 0.47f), {0, 0, 0, 0.3f});
  p.Fill(CircleShape(0.5f, 0.5f, 0.46f), {1, 0.55f, 0.1f, 1});
  p.Fill(CircleShape(0.5f, 0.47f, 0.4f), {1, 0.68f, 0.2f, 1});
  p.Fill(RingShape(0.5f, 0.5f, 0.43f, 0.025f), kWhite);
  p.Fill(CircleShape(0.5f, 0.5f, 0.2f), kWhite);
  p.Fill(ArcShape(0.28f, 0.5f, 0.16f, 0.015f, 0.6f, 2.55f), {0.9f, 0.3f, 0.1f, 1});
  p.Fill(ArcShape(0.72f, 0.5f, 0.16f, 0.015f, 3.75f, 5.7f), {0.9f, 0.3f, 0.1f, 1});
}

void TapHere(SpritePainter& p) {
  // A hint that lies over the belt: thin and faint, so the props under it stay in sight.
  p.Fill(RingShape(0.5f, 0.5f, 0.43f, 0.018f), {1, 1, 1, 0.3f});
  p.Fill(RingShape(0.5f, 0.5f, 0.29f, 0.016f), {1, 1, 1, 0.38f});
  p.Fill(RingShape(0.5f, 0.5f, 0.12f, 0.03f), {1, 1, 1, 0.5f});
}

void Spinner(SpritePainter& p) {
  for (int i = 0; i < 12; ++i) {
    float a0 = i * 2 * kPi / 12;
    p.Fill(ArcShape(0.5f, 0.5f, 0.38f, 0.06f, a0, a0 + 0.3f), {1, 1, 1, 0.2f + 0.8f * i / 11.0f});
  }
}

// A green disc with the stage's material and a tick: what to let ride.
void GoodThumbnail(SpritePainter& p, SmashStageType type) {
  p.Fill(CircleShape(0.5f, 0.5f, 0.47f), {0.15f, 0.62f, 0.3f, 1});
  p.Fill(RingShape(0.5f, 0.5f, 0.44f, 0.02f), {1, 1, 1, 0.9f});
  if (type == SmashStageType::Metal) {
    CanSilhouette(p, kWhite);
  } else if (type == SmashStageType::Plastic) {
    PetSilhouette(p, kWhite);
  } else {
    BottleSilhouette(p, kWhite);
  }
  Check(p);
}

// A red disc with a burst and a cross: what to smash.
void BadThumbnail(SpritePainter& p) {
  p.Fill(CircleShape(0.5f, 0.5f, 0.47f), {0.82f, 0.2f, 0.18f, 1});
  p.Fill(RingShape(0.5f, 0.5f, 0.44f, 0.02f), {1, 1, 1, 0.9f});
  Burst(p, kWhite);
  Cross(p);
}

// Over the ball button while the throw cooldown runs: a dark disc the size of the button's face.
void CooldownVeil(SpritePainter& p) {
  p.Fill(CircleShape(0.5f, 0.5f, 0.46f), {0.05f, 0.06f, 0.1f, 0.62f});
}

// Round the ball button: the ring the cooldown fills (white; the display tints it).
void CooldownRing(SpritePainter& p) {
  p.Fill(RingShape(0.5f, 0.5f, 0.455f, 0.035f), kWhite);
}

// A wrong hit flashes the screen's edges red: clear in the middle, deepening towards the edges.
void WrongHitVignette(SpritePainter& p) {
  for (int i = 0; i < 24; ++i) {
    const float r = 0.4f + i * 0.015f;
    p.Fill([r](float x, float y) { return r - std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f)); },
           {0.95f, 0.08f, 0.06f, 0.075f});
  }
}

// A loudspeaker on a round tile: with sound on two waves come out of it, with sound off a red cross.
void Speaker(SpritePainter& p, bool on) {
  p.Fill(CircleShape(0.5f, 0.5f, 0.47f), {0.12f, 0.15f, 0.2f, 0.92f});
  p.Fill(RingShape(0.5f, 0.5f, 0.44f, 0.02f), {1, 1, 1, 0.9f});
  p.Fill(RoundBoxShape(0.32f, 0.5f, 0.07f, 0.09f, 0.015f), kWhite);
  for (float t = 0; t <= 1.0f; t += 0.05f)
    p.Fill(RoundBoxShape(0.39f + 0.12f * t, 0.5f, 0.03f, 0.09f + 0.12f * t, 0.0f), kWhite);
  if (on) {
    p.Fill(ArcShape(0.5f, 0.5f, 0.12f, 0.025f, 0.75f, 2.4f), kWhite);
    p.Fill(ArcShape(0.5f, 0.5f, 0.22f, 0.025f, 0.65f, 2.5f), kWhite);
  } else {
    const Color red{0.95f, 0.25f, 0.22f, 1};
    p.Fill(SegmentShape(0.62f, 0.4f, 0.78f, 0.6f, 0.03f), red);
    p.Fill(SegmentShape(0.78f, 0.4f, 0.62f, 0.6f, 0.03f), red);
  }
}

// A padlock: a dark body with its keyhole under a shackle.
void Lock(SpritePainter& p) {
  const Color dark{0.15f, 0.17f, 0.22f, 1};
  // The shackle: a ring whose lower half the body hides.
  p.Fill(RingShape(0.5f, 0.4f, 0.16f, 0.05f), dark);
  p.Fill(RoundBoxShape(0.5f, 0.68f, 0.27f, 0.2f, 0.05f), dark);
  p.Fill(CircleShape(0.5f, 0.64f, 0.055f), {0.95f, 0.85f, 0.3f, 1});
  p.Fill(RoundBoxShape(0.5f, 0.73f, 0.025f, 0.06f, 0.01f), {0.95f, 0.85f, 0.3f, 1});
}

}  // namespace

void RegisterGameSprites(engine::SpriteRecipes& sprites) {
  sprites.Register("lock", Lock);
  sprites.Register("BallThrowButton", BallThrowButton);
  sprites.Register("CooldownVeil", CooldownVeil);
  sprites.Register("CooldownRing", CooldownRing);
  sprites.Register("WrongHitVignette", WrongHitVignette);
  sprites.Register("TapHere", TapHere);
  sprites.Register("spinner", Spinner);
  sprites.Register("sound_on", [](SpritePainter& p) { Speaker(p, true); });
  sprites.Register("sound_off", [](SpritePainter& p) { Speaker(p, false); });
  for (SmashStageType type : {SmashStageType::Glass, SmashStageType::Metal, SmashStageType::Plastic}) {
    const std::string name(ToString(type));
    sprites.Register("thumb_good_" + name, [type](SpritePainter& p) { GoodThumbnail(p, type); });
    sprites.Register("thumb_bad_" + name, BadThumbnail);
  }
}

}  // namespace game::scenes
