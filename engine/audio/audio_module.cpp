/*
 * Keeps one device in step with the process-wide audio switches and a list of registered sources.
 * SampleInput pushes the switches, then moves the device and the sources on by the same frame
 * time; EndFrame pushes the switches again and lets each source send its own changes. The list
 * holds plain pointers, so a source must unregister before it is freed.
 */
#include "engine/audio/audio_module.h"

#include <algorithm>

#include "engine/audio/audio_settings.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

AudioModule::AudioModule(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : std::make_unique<NullAudioDevice>()) {
  if (!device_->Open()) {
    Log::Warning("Audio device \"" + device_->name() + "\" did not open; sound is off");
    device_ = std::make_unique<NullAudioDevice>();
  }
  ApplyGlobals();
}

AudioModule::~AudioModule() {
  device_->StopAllVoices();
  device_->Close();
}

AudioModule* AudioModule::Get() {
  Engine* e = Engine::Current();
  return e ? &e->Module<AudioModule>() : nullptr;
}

bool AudioModule::SetDevice(std::unique_ptr<AudioDevice> device) {
  if (!device) return false;
  if (!device->Open()) {
    // The device has said why, in its own words; this is for the log file.
    Log::Info("Audio device \"" + device->name() + "\" did not open; keeping \"" + device_->name() + "\"");
    return false;
  }
  std::unique_ptr<AudioDevice> old = std::move(device_);
  device_ = std::move(device);
  initialised_ = false;  // push the globals onto the new device
  ApplyGlobals();
  // Sources reattach only once device_ and its globals are switched, so they find the new device
  // in place; the old one is silenced and closed last.
  for (AudioSource* s : sources_) s->Reattach();
  old->StopAllVoices();
  old->Close();
  return true;
}

void AudioModule::Register(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioModule::Unregister(AudioSource& source) {
  std::erase(sources_, &source);
  ++unregistrations_;
}

void AudioModule::ApplyGlobals() {
  // A value is sent only when it differs from the last one sent. While initialised_ is false all
  // three go out, since the sent fields say nothing about a fresh device.
  if (AudioSettings::masterMute != sentMute_ || !initialised_)
    device_->SetMasterMute(AudioSettings::masterMute);
  if (AudioListener::pause() != sentPause_ || !initialised_) device_->SetMasterPause(AudioListener::pause());
  if (AudioListener::volume != sentVolume_ || !initialised_) device_->SetMasterVolume(AudioListener::volume);
  sentMute_ = AudioSettings::masterMute;
  sentPause_ = AudioListener::pause();
  sentVolume_ = AudioListener::volume;
  initialised_ = true;
}

void AudioModule::SampleInput() {
  ApplyGlobals();
  // Returning before either side moves keeps device voices and sources at the same place through a
  // pause.
  if (AudioListener::pause()) return;
  Engine* e = Engine::Current();
  double dt = e ? e->time().deltaTime : 0.0;
  if (dt <= 0) return;
  device_->Advance(dt);
  // A source may stop another from its end; walk a copy, and once one has left, skip those gone.
  walk_.assign(sources_.begin(), sources_.end());
  // While the count stands still every copied pointer is still listed, so the search is skipped.
  // Sources registered during the walk first advance next frame.
  const unsigned long long unregistrations = unregistrations_;
  for (AudioSource* s : walk_)
    if (unregistrations_ == unregistrations ||
        std::find(sources_.begin(), sources_.end(), s) != sources_.end())
      s->Advance(dt);
}

void AudioModule::EndFrame() {
  ApplyGlobals();
  for (AudioSource* s : sources_) s->SyncToDevice();
}

}  // namespace engine
