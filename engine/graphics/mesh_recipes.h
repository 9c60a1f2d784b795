// Meshes by name, made in code from recipes: a MeshRenderer's `mesh` names one. The engine knows
// the unit primitives ("Sphere", "Cube", "Box", "Cylinder", "Capsule", "Plane", "Quad"); the game
// registers its own at start-up. The renderer builds each mesh once, on first sight, and uploads it.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/math.h"
#include "engine/graphics/mesh_builder.h"

namespace engine {

struct MeshStyle {
  bool billboard = false;  // turned to face the camera (markers)
  bool unlit = false;      // drawn in its own colours, without light
  bool castsShadow = true;
  // Drawn at the size and centre of a BoxCollider on its object, when it has one.
  bool fitsBoxCollider = false;
  // Its top is ground for what rides on it: contact shades lie on it, and the room's table stands
  // under the first one in view. The mesh lies tipped forward: local y runs along it, -z is up.
  bool carriesProps = false;
  // The texture its surface takes when the material names none (see kSlatsTexture).
  std::string texture = {};
};

// Adds a mesh's parts to `b`, in metres around the object's origin. `boxSize` is the size of the
// box collider the mesh is fitted to, or zero when it fits none.
using MeshPartsBuilder = std::function<void(MeshBuilder& b, Vector3 boxSize)>;

struct MeshRecipe {
  MeshPartsBuilder surface = {};  // takes the material's colour and texture
  MeshPartsBuilder frame = {};    // drawn beside it in its own colours (a belt's rails), may be empty
  MeshStyle style = {};
};

struct BuiltMesh {
  MeshData surface;
  MeshData frame;
  MeshStyle style;
  std::string resolvedName;  // the recipe it was built from ("Crate" for the marked crate)
};

// One per engine: engine.Module<MeshRecipes>().
class MeshRecipes final : public EngineModule {
 public:
  MeshRecipes();  // with the unit primitives

  void Register(std::string name, MeshRecipe recipe);  // replaces a recipe of the same name
  // An unknown name that holds `word` (in any case) is drawn as `recipeName`. Words are tried in
  // the order they were added, so put the more telling ones first ("shard" before "glass").
  void AddFallbackWord(std::string word, std::string recipeName);

  // Whether `name` has a recipe of its own (no fallback, no warning).
  bool Has(std::string_view name) const { return recipes_.find(name) != recipes_.end(); }
  // The recipe a name is drawn with: its own, else the one its first fallback word names; null
  // for the marked crate. Warns once per unknown name.
  const MeshRecipe* Resolve(std::string_view name);
  // Builds what Resolve finds; `boxSize` is used by recipes that fit a box collider and ignored
  // unless all three sides are positive. Without a recipe: a small pink crate, marked as missing.
  BuiltMesh Build(std::string_view name, Vector3 boxSize = {});

  // Registered names in the order they were first registered.
  const std::vector<std::string>& Names() const { return names_; }

 private:
  using RecipeMap = std::map<std::string, MeshRecipe, std::less<>>;
  // The entry `name` is drawn with, or end() for the crate.
  RecipeMap::const_iterator Lookup(std::string_view name);

  RecipeMap recipes_;
  std::vector<std::string> names_;
  std::vector<std::pair<std::string, std::string>> fallbackWords_;  // lower-case word, recipe
  std::set<std::string, std::less<>> warned_;                       // unknown names, said once
};

}  // namespace engine
