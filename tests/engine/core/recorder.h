// A component that writes each lifecycle call it receives into a shared log, for order tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace enginetest {

// The log is held by reference, so the vector passed in must outlive the component, including the
// OnDisable and OnDestroy calls made while its engine is torn down.
class Recorder : public engine::Component {
 public:
  Recorder(std::vector<std::string>& log, std::string label) : log_(log), label_(std::move(label)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    if (recordFrames) Note("FixedUpdate");
  }
  void Update() override {
    if (recordFrames) Note("Update");
    // Runs whether or not recordFrames is set, after this call's own entry.
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (recordFrames) Note("LateUpdate");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  // While false, the three per-frame calls leave no entry, so exact log comparisons hold across
  // steps.
  bool recordFrames = false;
  std::function<void()> onUpdate;

 private:
  void Note(const char* what) { log_.push_back(label_ + "." + what); }
  std::vector<std::string>& log_;
  std::string label_;
};

}  // namespace enginetest
