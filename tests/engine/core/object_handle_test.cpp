#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "recorder.h"

using namespace engine;
using enginetest::Recorder;

namespace {

// What game code does with a handle: read through it only when it resolves.
std::optional<std::string> NameThrough(const Handle<GameObject>& handle) {
  if (GameObject* o = handle.get()) return o->name;
  return std::nullopt;
}

// A handle kept past its engine (in a static, say) names slot 1, generation 1: the very slot the
// next engine hands to its first object. Only the engine's epoch tells them apart.
TEST(ObjectHandles, HandleOfADestroyedEngineIsEmptyInTheNextOne) {
  std::vector<std::string> log;
  Handle<GameObject> staleObject;
  Handle<Recorder> staleComponent;
  ObjectHandle staleRaw;
  uint32_t firstEpoch = 0;
  {
    Engine first;
    firstEpoch = first.epoch();
    GameObject& o = first.scenes().DefaultScene().CreateGameObject("old");
    staleObject = &o;
    staleComponent = &o.AddComponent<Recorder>(log, "old");
    staleRaw = o.handle();
  }
  EXPECT_EQ(ResolveObject(staleRaw), nullptr);  // no engine at all

  Engine second;
  EXPECT_NE(second.epoch(), firstEpoch);
  GameObject& fresh = second.scenes().DefaultScene().CreateGameObject("new");
  fresh.AddComponent<Recorder>(log, "new");
  ASSERT_EQ(fresh.handle().index1, staleRaw.index1);
  ASSERT_EQ(fresh.handle().generation, staleRaw.generation);

  EXPECT_EQ(second.objects().Resolve(staleRaw), nullptr);
  EXPECT_EQ(ResolveObject(staleRaw), nullptr);
  EXPECT_EQ(NameThrough(staleObject), std::nullopt);
  EXPECT_FALSE(staleObject);
  EXPECT_FALSE(staleComponent);
  EXPECT_EQ(staleComponent.get(), nullptr);
  EXPECT_FALSE(staleObject == Handle<GameObject>(fresh));
  EXPECT_EQ(NameThrough(&fresh), "new");
}

// Two engines alive at once: each handle resolves only while its own engine is current. An
// engine's teardown runs through Engine::Current(), so each one goes while it is current.
TEST(ObjectHandles, HandleResolvesOnlyInTheEngineThatIssuedIt) {
  LogCapture capture;  // the second engine is reported as an error
  auto a = std::make_unique<Engine>();
  GameObject& inA = a->scenes().DefaultScene().CreateGameObject("in a");
  Handle<GameObject> handleA = &inA;
  ObjectHandle rawA = inA.handle();

  auto b = std::make_unique<Engine>();
  EXPECT_EQ(Engine::Current(), b.get());
  GameObject& inB = b->scenes().DefaultScene().CreateGameObject("in b");
  Handle<GameObject> handleB = &inB;
  ASSERT_EQ(rawA.index1, inB.handle().index1);
  ASSERT_EQ(rawA.generation, inB.handle().generation);

  EXPECT_EQ(NameThrough(handleA), std::nullopt);
  EXPECT_EQ(NameThrough(handleB), "in b");
  EXPECT_EQ(b->objects().Resolve(rawA), nullptr);
  EXPECT_EQ(a->objects().Resolve(inB.handle()), nullptr);

  a->Step();  // a frame makes its engine current
  EXPECT_EQ(Engine::Current(), a.get());
  EXPECT_EQ(NameThrough(handleA), "in a");
  EXPECT_EQ(NameThrough(handleB), std::nullopt);

  a.reset();
  b->Step();
  EXPECT_EQ(NameThrough(handleA), std::nullopt);
  EXPECT_EQ(b->objects().Resolve(rawA), nullptr);
  EXPECT_EQ(NameThrough(handleB), "in b");
}

// An engine that is not current can go: its objects are torn down and the current one stays.
TEST(ObjectHandles, AnEngineThatIsNotCurrentTearsDownAndLeavesTheCurrentOne) {
  LogCapture capture;  // the second engine is reported as an error
  std::vector<std::string> calls;
  auto a = std::make_unique<Engine>();
  a->scenes().DefaultScene().CreateGameObject("in a").AddComponent<Recorder>(calls, "a");
  auto b = std::make_unique<Engine>();
  Handle<GameObject> handleB = &b->scenes().DefaultScene().CreateGameObject("in b");

  a.reset();
  EXPECT_EQ(calls.back(), "a.OnDestroy");
  EXPECT_EQ(Engine::Current(), b.get());
  EXPECT_EQ(NameThrough(handleB), "in b");
}

// {} is the one null: it resolves in no engine, and no engine issues a handle equal to it.
TEST(ObjectHandles, EmptyHandleIsTheOnlyNull) {
  Engine engine;
  EXPECT_NE(engine.epoch(), 0u);
  GameObject& o = engine.scenes().DefaultScene().CreateGameObject("o");
  EXPECT_NE(o.handle(), ObjectHandle{});
  EXPECT_EQ(o.handle().epoch, engine.epoch());
  EXPECT_EQ(engine.objects().Resolve(ObjectHandle{}), nullptr);
  EXPECT_FALSE(ObjectHandle{});
  EXPECT_FALSE(Handle<GameObject>{});
  EXPECT_EQ(Handle<GameObject>{}, Handle<GameObject>(nullptr));
}

}  // namespace
