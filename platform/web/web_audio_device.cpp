// The desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "platform/web/web_audio_device.h"

#include <emscripten/emscripten.h>

#include "engine/core/log.h"

namespace {

platform::WebAudioDevice* gPlaying = nullptr;  // the one device the page's context pulls

// clang-format off
EM_JS(int, OpenPageAudio, (int frames), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var context;
  try { context = new Context(); } catch (e) { return 0; }
  var node = context.createScriptProcessor(frames, 1, 2);
  var buffer = _malloc(frames * 2 * 4);
  node.onaudioprocess = function(e) {
    var out = e.outputBuffer;
    var n = Math.min(out.length, frames);
    _sortsmash_web_audio_fill(buffer, n);
    var left = out.getChannelData(0), right = out.getChannelData(1);
    var base = buffer >> 2;
    for (var i = 0; i < n; ++i) {
      left[i] = HEAPF32[base + 2 * i];
      right[i] = HEAPF32[base + 2 * i + 1];
    }
  };
  node.connect(context.destination);
  var resume = function() { if (context.state === 'suspended') context.resume(); };
  var gestures = ['pointerdown', 'mousedown', 'touchend', 'keydown'];
  gestures.forEach(function(type) { document.addEventListener(type, resume, true); });
  Module.sortsmashAudio = { context: context, node: node, buffer: buffer, resume: resume, gestures: gestures };
  return context.sampleRate | 0;
});

EM_JS(int, PageAudioPlays, (), {
  var audio = Module.sortsmashAudio;
  return audio && audio.context.state === 'running' ? 1 : 0;
});

EM_JS(void, ClosePageAudio, (), {
  var audio = Module.sortsmashAudio;
  if (!audio) return;
  audio.gestures.forEach(function(type) { document.removeEventListener(type, audio.resume, true); });
  audio.node.onaudioprocess = null;
  audio.node.disconnect();
  audio.context.close();
  _free(audio.buffer);
  Module.sortsmashAudio = null;
});
// clang-format on

}  // namespace

namespace platform {

bool WebAudioDevice::Open() {
  if (open_) return true;
  if (gPlaying) {
    engine::Log::Warning("The page's sound is taken by another device; this one stays silent");
    return false;
  }
  rate_ = OpenPageAudio(kFramesPerCallback);
  if (rate_ <= 0) {
    engine::Log::Warning("This browser has no Web Audio; the game plays without sound");
    return false;
  }
  open_ = true;
  gPlaying = this;
  if (silenced_) AudioDevice::SetMasterMute(true);
  engine::Log::Info("Sound: the browser's audio at " + std::to_string(rate_) +
                    " Hz, from the player's first touch, click or key");
  return true;
}

void WebAudioDevice::Close() {
  if (!open_) return;
  ClosePageAudio();
  open_ = false;
  if (gPlaying == this) gPlaying = nullptr;
}

void WebAudioDevice::Advance(double gameSeconds) {
  if (!open_ || !PageAudioPlays()) mixer().Advance(gameSeconds);
}

void WebAudioDevice::Fill(float* interleaved, int frames) {
  mixer().Mix(interleaved, frames, 2, rate_);
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_web_audio_fill(float* interleaved, int frames) {
  if (gPlaying) {
    gPlaying->Fill(interleaved, frames);
    return;
  }
  for (int i = 0; i < frames * 2; ++i) interleaved[i] = 0;
}

#endif  // __EMSCRIPTEN__
