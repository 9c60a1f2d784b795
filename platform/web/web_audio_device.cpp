// The desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "platform/web/web_audio_device.h"

#include <emscripten/emscripten.h>

#include "engine/core/log.h"

namespace {

// Set by a successful Open and cleared by Close; the exported fill function at the end finds the
// device through it.
platform::WebAudioDevice* gPlaying = nullptr;  // the one device the page's context pulls

// clang-format off
// Browsers let a page's sound start only from the player's gesture: the context is made in the
// first touch, click or key (a context made before it would wait, with a warning on the console).
EM_JS(int, OpenPageAudio, (int frames), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var audio = { context: null, node: null, buffer: _malloc(frames * 2 * 4), gestures: ['pointerdown', 'mousedown', 'touchend', 'keydown'] };
  audio.start = function() {
    if (audio.context) {
      // The gesture listeners stay registered after the context is made, so a later touch or key
      // can resume one that the browser has suspended.
      if (audio.context.state === 'suspended') audio.context.resume();
      return;
    }
    // A constructor that throws leaves the context null, so the next gesture tries again.
    try { audio.context = new Context(); } catch (e) { return; }
    var node = audio.context.createScriptProcessor(frames, 1, 2);
    node.onaudioprocess = function(e) {
      var out = e.outputBuffer;
      // The buffer holds `frames` stereo frames of 4-byte floats (2048 * 2 * 4 = 16384 bytes), so
      // the fill may not ask for more.
      var n = Math.min(out.length, frames);
      _sortsmash_web_audio_fill(audio.buffer, n, audio.context.sampleRate | 0);
      var left = out.getChannelData(0), right = out.getChannelData(1);
      // HEAPF32 is indexed in floats, not bytes, hence the address divided by 4. Frame i then has
      // its left sample at base + 2i and its right one just after.
      var base = audio.buffer >> 2;
      for (var i = 0; i < n; ++i) {
        left[i] = HEAPF32[base + 2 * i];
        right[i] = HEAPF32[base + 2 * i + 1];
      }
    };
    node.connect(audio.context.destination);
    audio.node = node;
  };
  audio.gestures.forEach(function(type) { document.addEventListener(type, audio.start, true); });
  Module.sortsmashAudio = audio;
  return 1;
});

EM_JS(int, PageAudioPlays, (), {
  var audio = Module.sortsmashAudio;
  return audio && audio.context && audio.context.state === 'running' ? 1 : 0;
});

EM_JS(void, ClosePageAudio, (), {
  var audio = Module.sortsmashAudio;
  if (!audio) return;
  audio.gestures.forEach(function(type) { document.removeEventListener(type, audio.start, true); });
  if (audio.node) {
    // The handler goes before the buffer is freed below, since it writes into that buffer.
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
  }
  if (audio.context) audio.context.close();
  _free(audio.buffer);
  Module.sortsmashAudio = null;
});
// clang-format on

}  // namespace

namespace platform {

// True means that the page now waits for a gesture, not that sound is already heard.
bool WebAudioDevice::Open() {
  if (open_) return true;
  if (gPlaying) {
    engine::Log::Warning("The page's sound is taken by another device; this one stays silent");
    return false;
  }
  if (!OpenPageAudio(kFramesPerCallback)) {
    engine::Log::Warning("This browser has no Web Audio; the game plays without sound");
    return false;
  }
  open_ = true;
  gPlaying = this;
  // The base class is muted here too, for a game that does not call SetMasterMute itself.
  if (silenced_) AudioDevice::SetMasterMute(true);
  engine::Log::Info("Sound: the browser's audio, from the player's first touch, click or key");
  return true;
}

void WebAudioDevice::Close() {
  if (!open_) return;
  ClosePageAudio();
  open_ = false;
  if (gPlaying == this) gPlaying = nullptr;
}

// While the context runs, Fill moves the voices on; advancing them here as well would play them at
// double pace.
void WebAudioDevice::Advance(double gameSeconds) {
  if (!open_ || !PageAudioPlays()) mixer().Advance(gameSeconds);
}

void WebAudioDevice::Fill(float* interleaved, int frames, int sampleRate) {
  rate_ = sampleRate;
  mixer().Mix(interleaved, frames, 2, sampleRate);
}

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void sortsmash_web_audio_fill(float* interleaved, int frames,
                                                              int sampleRate) {
  if (gPlaying && sampleRate > 0) {
    gPlaying->Fill(interleaved, frames, sampleRate);
    return;
  }
  // Without a device the buffer still holds the last block, which would repeat as a buzz unless
  // zeroed.
  for (int i = 0; i < frames * 2; ++i) interleaved[i] = 0;
}

#endif  // __EMSCRIPTEN__
