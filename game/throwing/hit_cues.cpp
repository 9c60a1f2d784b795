#include "game/throwing/hit_cues.h"

#include "engine/core/random.h"
#include "game/session/sound_manager.h"
#include "game/throwing/wrong_hit_flash.h"

namespace game {

namespace {

void SetActive(const engine::Handle<engine::GameObject>& object, bool on) {
  if (auto* o = object.get()) o->SetActive(on);
}

// The text cues share one line on the screen: the newest one shows from the start of its
// animation, and one still playing there goes, rather than lying under it.
void ShowOnly(const std::vector<engine::Handle<engine::GameObject>>& cues, int index) {
  for (const auto& cue : cues) SetActive(cue, false);
  SetActive(cues[static_cast<size_t>(index)], true);
}

}  // namespace

void HitCues::Awake() {
  Instance = this;
}

void HitCues::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void HitCues::DisplayOnHit(engine::GameObject* target, bool isGoodItem) {
  if (!target || target->transform().childCount() == 0) return;
  engine::GameObject& marker =
      target->transform().GetChild(target->transform().childCount() - 1).gameObject();
  const int cueCount = static_cast<int>(TextCues.size());
  if (isGoodItem) {
    if (WrongHitFlash::Instance) WrongHitFlash::Instance->Play();
    if (cueCount < 2) return;
    ShowOnly(TextCues, engine::Random::Range(0, 2));
    if (SoundManager::Instance) SoundManager::Instance->PlayWrongItemHitSound();
  } else if (ShowCorrectCue) {
    if (cueCount < 4) return;
    ShowOnly(TextCues, engine::Random::Range(3, cueCount));
    ShowCorrectCue = false;
    if (SoundManager::Instance) SoundManager::Instance->PlayCorrectItemHitSound();
  }
  marker.SetActive(true);
}

}  // namespace game
