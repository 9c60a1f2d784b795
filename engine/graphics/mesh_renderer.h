// Draws a named mesh ("Bottle", "Can", "Box", ...) at its object's transform with its material.
// Visible while the component is enabled and its object active.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/graphics/material.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::string meshName) : mesh(std::move(meshName)) {}

  std::string mesh;
  bool isVisible() const { return isActiveAndEnabled(); }
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  void SetMaterial(Material material) { material_ = std::move(material); }

 private:
  Material material_;
};

}  // namespace engine
