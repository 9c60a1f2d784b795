// The registries of enabled components answer what a search through every object would, and the
// frame's walks pass by components that do not override a hook without changing who runs when.
#include "engine/core/component_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

std::vector<Selectable*> Searched() {
  std::vector<Selectable*> out;
  for (Selectable* s : FindObjectsOfType<Selectable>())
    if (s->isActiveAndEnabled() && !s->IsBeingDestroyed()) out.push_back(s);
  return out;
}

TEST(ComponentRegistry, EnabledSelectablesMatchASearchThroughEveryObject) {
  Engine engine;
  GameObject& panel = GameObject::Create("Panel");
  std::vector<Button*> buttons;
  for (int i = 0; i < 6; ++i) {
    GameObject& o = GameObject::Create("Button" + std::to_string(i), i % 2 ? &panel.transform() : nullptr);
    buttons.push_back(&o.AddComponent<Button>());
  }
  auto registry = [&] { return engine.Registry<Selectable>().InObjectOrder(); };
  EXPECT_EQ(registry(), Searched());

  // Joined out of slot order: disabled and enabled again, parent switched off and on.
  buttons[0]->SetEnabled(false);
  EXPECT_EQ(registry(), Searched());
  buttons[0]->SetEnabled(true);
  panel.SetActive(false);
  EXPECT_EQ(registry().size(), 3u);
  EXPECT_EQ(registry(), Searched());
  panel.SetActive(true);
  EXPECT_EQ(registry(), Searched());
  EXPECT_EQ(registry().front(), buttons[0]);

  // Marked for destruction: gone from the answer at once, from the registry at the frame's end.
  Destroy(&buttons[2]->gameObject());
  Destroy(buttons[3]);
  EXPECT_EQ(registry(), Searched());
  engine.Step();
  EXPECT_EQ(engine.Registry<Selectable>().members().size(), 4u);
  EXPECT_EQ(registry(), Searched());

  // A freed slot is reused by a new object: it comes where its slot is, not where it joined.
  GameObject& late = GameObject::Create("Late");
  Button& lateButton = late.AddComponent<Button>();
  EXPECT_EQ(registry(), Searched());
  EXPECT_NE(registry().back(), &lateButton);
}

TEST(ComponentRegistry, MainCameraIsTheFirstEnabledCameraOnAnObjectTaggedMainCamera) {
  Engine engine;
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject& untagged = GameObject::Create("Untagged");
  untagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr);

  GameObject& first = GameObject::Create("First");
  first.tag = "MainCamera";
  Camera& firstCamera = first.AddComponent<Camera>();
  GameObject& second = GameObject::Create("Second");
  second.tag = "MainCamera";
  Camera& secondCamera = second.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &firstCamera);

  firstCamera.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &secondCamera);
  firstCamera.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &firstCamera) << "the first in object order, not the last enabled";
  first.tag = "Untagged";
  EXPECT_EQ(Camera::main(), &secondCamera) << "the tag is read when asked";
  first.tag = "MainCamera";
  Destroy(&first);
  EXPECT_EQ(Camera::main(), &secondCamera) << "a camera marked for destruction is not the main one";
  engine.Step();
  second.SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// Records the hooks it receives; the subclass below overrides only some of them.
struct Log {
  std::vector<std::string> lines;
};

class Quiet : public Component {};  // overrides no per-frame hook

class Late : public Component {
 public:
  explicit Late(Log& log) : log_(log) {}
  void LateUpdate() override { log_.lines.push_back(name() + " LateUpdate"); }

 private:
  Log& log_;
};

class Waker : public Component {
 public:
  Waker(Log& log, Component*& sleeper) : log_(log), sleeper_(sleeper) {}
  void Update() override {
    log_.lines.push_back(name() + " Update");
    if (sleeper_) sleeper_->SetEnabled(!sleeper_->enabled());
  }

 private:
  Log& log_;
  Component*& sleeper_;
};

class Sleeper : public Component {
 public:
  explicit Sleeper(Log& log) : log_(log) {}
  void Update() override { log_.lines.push_back(name() + " Update"); }

 private:
  Log& log_;
};

TEST(FrameWalks, HooksNotOverriddenArePassedByAndChangesMidWalkAreSeen) {
  // Quiet components in between put C in the same 64-component stretch of the walk as A, in the
  // next one, or two further on; a destroyed one makes the engine close the gap behind it.
  for (int fillers : {0, 62, 63, 64, 130}) {
    SCOPED_TRACE(::testing::Message() << fillers << " quiet components before C");
    Engine engine;
    Log log;
    Component* sleeper = nullptr;
    GameObject::Create("Quiet").AddComponent<Quiet>();
    GameObject::Create("A").AddComponent<Waker>(log, sleeper);
    GameObject::Create("B").AddComponent<Late>(log);
    GameObject& gone = GameObject::Create("Gone");
    gone.AddComponent<Sleeper>(log).SetEnabled(false);
    for (int i = 0; i < fillers; ++i) GameObject::Create("Quiet").AddComponent<Quiet>();
    Sleeper& c = GameObject::Create("C").AddComponent<Sleeper>(log);
    engine.Step();  // every hook that is overridden runs, in creation order
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A Update", "C Update", "B LateUpdate"}));
    log.lines.clear();
    Destroy(&gone);
    sleeper = &c;
    engine.Step();  // A turns C off before C's turn
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A Update", "B LateUpdate"}));
    log.lines.clear();
    engine.Step();  // A turns C on again, and it updates in the same walk
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A Update", "C Update", "B LateUpdate"}));
  }
}

TEST(EngineModules, AModuleFoundOnceIsFoundAgainAndOneAddedLaterIsFound) {
  struct Base : EngineModule {};
  struct First : Base {};
  struct Second : Base {};
  Engine engine;
  EXPECT_EQ(engine.FindModule<Base>(), nullptr);
  First& first = engine.Module<First>();
  engine.Module<Second>();
  EXPECT_EQ(engine.FindModule<Base>(), &first);
  EXPECT_EQ(engine.FindModule<Base>(), &first);
  EXPECT_NE(engine.FindModule<Second>(), nullptr);
}

}  // namespace
}  // namespace engine
