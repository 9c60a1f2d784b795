/*
 * Turns a mesh name into geometry by running the functions of a recipe on fresh builders. Build
 * and Resolve both go through Lookup, which tries the exact name, then the fallback words, and
 * gives end() when neither leads to a registered recipe. Build alone turns that end() into a
 * crate; Resolve passes it on as null. The constructor registers the primitives through the same
 * Register call that other callers use, so these can be replaced too.
 */
#include "engine/graphics/mesh_recipes.h"

#include <cctype>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr Color kWhite{0.96f, 0.96f, 0.96f, 1};
constexpr Color kCratePink{0.85f, 0.35f, 0.75f, 1};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One zero or negative side is enough to reject the whole size, so a flat box is never built from
// it.
bool HasSize(Vector3 box) {
  return box.x > 0 && box.y > 0 && box.z > 0;
}

// What a name without a recipe is drawn as: a small banded crate, pink so that it stands out.
void Crate(MeshBuilder& b, Vector3 size) {
  const Color c = kCratePink;
  b.Box({0, 0, 0}, size, c, 0.2f);
  // The band is 1% wider than the crate so that its sides lie just outside the crate's and do not
  // flicker against them. For the 0.08 m crate it is 0.0808 m across and 0.016 m tall.
  Vector3 inner = size * 1.01f;
  b.Box({0, 0, 0}, {inner.x, size.y * 0.2f, inner.z}, {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1}, 0.2f);
}

// The unit primitives, 1 m across (a cylinder 2 m tall, a plane 10 m square).
void Sphere(MeshBuilder& b, Vector3) {
  b.Ellipsoid({0, 0, 0}, {0.5f, 0.5f, 0.5f}, kWhite, 0.7f, 14, 20);
}
void Box(MeshBuilder& b, Vector3 size) {
  b.Box({0, 0, 0}, HasSize(size) ? size : Vector3{1, 1, 1}, kWhite, 0.2f);
}
void Cylinder(MeshBuilder& b, Vector3) {
  b.Cylinder({0, -1, 0}, {0, 1, 0}, 0.5f, kWhite);
}
void Capsule(MeshBuilder& b, Vector3) {
  // The 1 m tube plus a 0.5 m cap radius at each end makes the capsule 2 m tall. The caps are
  // whole spheres whose inner halves are hidden inside the tube.
  b.Cylinder({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, kWhite);
  b.Ellipsoid({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, kWhite);
  b.Ellipsoid({0, -0.5f, 0}, {0.5f, 0.5f, 0.5f}, kWhite);
}
void Plane(MeshBuilder& b, Vector3) {
  // Sunk by half its thickness so that the top face lies at y = 0.
  b.Box({0, -0.005f, 0}, {10, 0.01f, 10}, kWhite, 0.1f);
}
void Quad(MeshBuilder& b, Vector3) {
  b.Box({0, 0, 0}, {1, 1, 0.002f}, kWhite, 0.1f);
}

}  // namespace

MeshRecipes::MeshRecipes() {
  Register("Sphere", {.surface = Sphere});
  Register("Cube", {.surface = Box, .style = {.fitsBoxCollider = true}});
  Register("Box", {.surface = Box, .style = {.fitsBoxCollider = true}});
  Register("Cylinder", {.surface = Cylinder});
  Register("Capsule", {.surface = Capsule});
  Register("Plane", {.surface = Plane, .style = {.castsShadow = false}});
  Register("Quad", {.surface = Quad, .style = {.castsShadow = false}});
}

void MeshRecipes::Register(std::string name, MeshRecipe recipe) {
  // The name is copied here, not moved, because names_ still needs it below. Replacing a recipe
  // gives added = false, so the name keeps its first place in the list and is not repeated.
  auto [it, added] = recipes_.insert_or_assign(name, std::move(recipe));
  if (added) names_.push_back(std::move(name));
}

void MeshRecipes::AddFallbackWord(std::string word, std::string recipeName) {
  // Lowered once here because Lookup searches for it in a lowered name.
  fallbackWords_.emplace_back(Lower(word), std::move(recipeName));
}

MeshRecipes::RecipeMap::const_iterator MeshRecipes::Lookup(std::string_view name) {
  if (auto it = recipes_.find(name); it != recipes_.end()) return it;
  auto found = recipes_.end();
  const std::string lower = Lower(name);
  for (const auto& [word, recipe] : fallbackWords_) {
    if (lower.find(word) == std::string::npos) continue;
    // A word that matches but names an unregistered recipe does not end the search: later words
    // still get their turn, and found stays at end() if none succeeds.
    found = recipes_.find(recipe);
    if (found != recipes_.end()) break;
  }
  // insert reports true only the first time, which keeps a mesh looked up repeatedly from flooding
  // the log. Names are remembered as spelled, so another casing warns again.
  if (warned_.insert(std::string(name)).second)
    Log::Warning("No mesh named \"" + std::string(name) + "\"; drawing " +
                 (found == recipes_.end() ? std::string("a crate") : found->first));
  return found;
}

const MeshRecipe* MeshRecipes::Resolve(std::string_view name) {
  auto it = Lookup(name);
  return it == recipes_.end() ? nullptr : &it->second;
}

BuiltMesh MeshRecipes::Build(std::string_view name, Vector3 boxSize) {
  BuiltMesh out;
  MeshBuilder surface, frame;
  auto it = Lookup(name);
  if (it == recipes_.end()) {
    out.resolvedName = "Crate";
    Crate(surface, {0.08f, 0.08f, 0.08f});
  } else {
    const MeshRecipe& recipe = it->second;
    // A zero size tells the recipe that it fits no collider; Box then falls back to 1 m sides.
    const Vector3 size = recipe.style.fitsBoxCollider && HasSize(boxSize) ? boxSize : Vector3{};
    out.resolvedName = it->first;
    out.style = recipe.style;
    if (recipe.frame) recipe.frame(frame, size);
    if (recipe.surface) recipe.surface(surface, size);
  }
  out.surface = surface.Take();
  out.frame = frame.Take();
  return out;
}

}  // namespace engine
