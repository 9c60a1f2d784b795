// The sound manager's play, stop and mute rules, on the null audio device.
#include "game/session/sound_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace game {
namespace {

using Op = void (SoundManager::*)();
using Src = engine::Handle<engine::AudioSource> SoundManager::Sources::*;

// GoogleTest builds a fresh fixture for each TEST_F, so every test here starts with its own
// engine, its own manager and no sound started by an earlier test. The two raw pointers own
// nothing and are valid only while the engine member lives.
class SoundManagerTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the engine already exists when the object is
  // created and the manager attached to it.
  SoundManagerTest() {
    host = &engine::GameObject::Create("SoundManager");
    manager = &SoundManager::AddTo(*host);
  }
  // Applies the pointer to member to the manager's sources and dereferences the handle, so the
  // chosen source must exist.
  engine::AudioSource& Source(Src member) { return *(manager->sources().*member).get(); }
  engine::NullAudioDevice& Device() { return *engine::AudioModule::Get()->nullDevice(); }

  engine::Engine e;
  engine::GameObject* host = nullptr;
  SoundManager* manager = nullptr;
};

// Ties a play operation to the one source it must start, so a single loop can check them all.
struct PlayCase {
  const char* name;
  Op play;
  Src source;
};

// The names also serve as keys: the StopAllSounds test looks them up in its spared set, so
// renaming a row there changes what is expected of it.
const PlayCase kPlays[] = {
    {"WrongItemCollected", &SoundManager::PlayWrongItemCollectedSound,
     &SoundManager::Sources::WrongItemCollectedSound},
    {"CorrectItemCollected", &SoundManager::PlayCorrectItemCollectedSound,
     &SoundManager::Sources::CorrectItemCollectedSound},
    {"WrongItemHit", &SoundManager::PlayWrongItemHitSound, &SoundManager::Sources::WrongItemHitSound},
    {"CorrectItemHit", &SoundManager::PlayCorrectItemHitSound, &SoundManager::Sources::CorrectItemHitSound},
    {"Intro", &SoundManager::PlayIntroSound, &SoundManager::Sources::IntroSound},
    {"LevelCompleted", &SoundManager::PlayLevelCompletedSound, &SoundManager::Sources::LevelCompletedSound},
    {"ConveyorBackground", &SoundManager::PlayConveyorBackgroundSound,
     &SoundManager::Sources::ConveyorBackgroundSound},
    {"Swipe", &SoundManager::PlaySwipeSound, &SoundManager::Sources::SwipeSound},
    {"BallThrow", &SoundManager::PlayBallThrowSound, &SoundManager::Sources::BallThrowSound},
    {"SmashCan", &SoundManager::PlaySmashCanSound, &SoundManager::Sources::SmashCanSound},
    {"Miss", &SoundManager::PlayMissSound, &SoundManager::Sources::MissSound},
    {"EndSessionBeep", &SoundManager::PlayEndSessionBeepSound, &SoundManager::Sources::EndSessionBeepSound},
    {"EndSession", &SoundManager::PlayEndSessionSound, &SoundManager::Sources::EndSessionSound},
    {"ButtonClick", &SoundManager::PlayButtonClickSound, &SoundManager::Sources::ButtonClickSound},
    {"BackgroundMusic", &SoundManager::PlayBackgroundMusic, &SoundManager::Sources::BackgroundMusic},
};

TEST_F(SoundManagerTest, EachOperationPlaysItsOwnDistinctSound) {
  std::set<std::string> clipNames;
  for (const PlayCase& c : kPlays) {
    SCOPED_TRACE(c.name);
    // Clearing first makes the count below cover this one call, so an operation that started two
    // sounds would fail.
    Device().ClearHistory();
    (manager->*c.play)();
    EXPECT_TRUE(Source(c.source).isPlaying());
    // An assertion rather than an expectation, because front() on an empty list would be
    // undefined.
    ASSERT_EQ(Device().startedClips().size(), 1u);
    clipNames.insert(Device().startedClips().front());
    Source(c.source).Stop();
  }
  for (const auto& glass : manager->sources().GlassBreakSounds) clipNames.insert(glass->clip->name());
  // The set drops duplicates, so the sizes match only if no two clips share a name: 15 table rows
  // plus the glass variants.
  EXPECT_EQ(clipNames.size(), std::size(kPlays) + manager->sources().GlassBreakSounds.size());
  EXPECT_GE(manager->sources().GlassBreakSounds.size(), 2u);
}

TEST_F(SoundManagerTest, PlayRestartsButTheBeepRunsToItsEnd) {
  manager->PlayIntroSound();
  // Lets the intro advance, so that the position near zero checked below can only come from a
  // restart.
  e.RunFrames(10);
  manager->PlayIntroSound();
  EXPECT_EQ(Device().StartCount("Intro"), 2);
  EXPECT_LT(Source(&SoundManager::Sources::IntroSound).timeSeconds(), 0.05);

  const float beepLength = Source(&SoundManager::Sources::EndSessionBeepSound).clip->length();
  // The ten calls below start at about 0.0 to 0.9 s, so a beep longer than 1 s is still running at
  // the last one and must not start again.
  ASSERT_GT(beepLength, 1.0f);
  for (int i = 0; i < 10; ++i) {
    manager->PlayEndSessionBeepSound();
    e.RunGameSeconds(0.1);
  }
  EXPECT_EQ(Device().StartCount("EndSessionBeep"), 1);
  // A full beep length on top of the second already run takes the beep past its end, so the next
  // call counts as a new start.
  e.RunGameSeconds(beepLength);
  manager->PlayEndSessionBeepSound();
  EXPECT_EQ(Device().StartCount("EndSessionBeep"), 2);
  manager->StopEndSessionBeepSound();
  EXPECT_FALSE(Source(&SoundManager::Sources::EndSessionBeepSound).isPlaying());
}

TEST_F(SoundManagerTest, RandomGlassSoundDrawsEveryVariant) {
  std::set<std::string> heard;
  // If four variants were equally likely, 60 draws would miss a given one with a chance of
  // 0.75^60, about 3 in 100 million.
  for (int i = 0; i < 60; ++i) {
    Device().ClearHistory();
    manager->PlayRandomGlassSound();
    ASSERT_EQ(Device().startedClips().size(), 1u);
    heard.insert(Device().startedClips().front());
  }
  EXPECT_EQ(heard.size(), manager->sources().GlassBreakSounds.size());
}

TEST_F(SoundManagerTest, StopAllSoundsSparesBeepEndClickAndMusic) {
  for (const PlayCase& c : kPlays) (manager->*c.play)();
  // Each variant is started directly, since the random operation starts just one per call.
  for (const auto& glass : manager->sources().GlassBreakSounds) glass->Play();
  manager->StopAllSounds();
  const std::set<std::string> spared = {"EndSessionBeep", "EndSession", "ButtonClick", "BackgroundMusic"};
  for (const PlayCase& c : kPlays) {
    SCOPED_TRACE(c.name);
    // Compares both ways: a spared sound that stopped fails just as a stopped sound that went on
    // does.
    EXPECT_EQ(Source(c.source).isPlaying(), spared.count(c.name) == 1);
  }
  for (const auto& glass : manager->sources().GlassBreakSounds) EXPECT_FALSE(glass->isPlaying());
  manager->PlayButtonClickSound();
  EXPECT_TRUE(Source(&SoundManager::Sources::ButtonClickSound).isPlaying());
}

TEST_F(SoundManagerTest, MutedSourcesPlayUnheardUntilUnmuted) {
  manager->PlayConveyorBackgroundSound();
  // True means muted. The conveyor sound is already running here, so the mute has to reach a
  // playing source too.
  manager->ChangeSoundStatus(true);
  for (const PlayCase& c : kPlays) {
    SCOPED_TRACE(c.name);
    (manager->*c.play)();
    // Muting leaves playback running and only takes away the audible output, which is why the two
    // checks differ.
    EXPECT_TRUE(Source(c.source).isPlaying());
    EXPECT_FALSE(Source(c.source).isHeard());
  }
  manager->PlayRandomGlassSound();
  // The flag is checked on every variant, because the call above picked only one of them.
  for (const auto& glass : manager->sources().GlassBreakSounds) EXPECT_TRUE(glass->mute);
  e.Step();
  manager->ChangeSoundStatus(false);
  EXPECT_TRUE(Source(&SoundManager::Sources::ConveyorBackgroundSound).isHeard());
  for (const auto& glass : manager->sources().GlassBreakSounds) EXPECT_FALSE(glass->mute);
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
  EXPECT_EQ(SoundManager::Instance, manager);
  EXPECT_EQ(host->scene(), &e.scenes().KeepAliveScene());
  engine::GameObject& second = engine::GameObject::Create("SecondSoundManager");
  // The handle is taken while the object is alive. After the step the plain reference may dangle,
  // but the handle can still be tested.
  engine::Handle<engine::GameObject> secondHandle(&second);
  SoundManager::AddTo(second);
  e.Step();
  EXPECT_EQ(SoundManager::Instance, manager);
  EXPECT_FALSE(secondHandle);
}

// Uses no fixture, because a fixture's engine would outlive the test body and the cleared pointer
// could not be observed.
TEST(SoundManagerLifetime, InstanceClearsWhenTheManagerGoes) {
  {
    engine::Engine e;
    SoundManager::AddTo(engine::GameObject::Create("SoundManager"));
    EXPECT_NE(SoundManager::Instance, nullptr);
  }
  EXPECT_EQ(SoundManager::Instance, nullptr);
}

}  // namespace
}  // namespace game
