// The prop templates. Every prop has a rigid body, its collider and renderer, and children in the
// order the smash effects rely on: the model pieces or glass shards first, then the smash effect
// (second to last) and the hit marker (last).
#pragma once

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Templates;
class Transform;
}  // namespace engine

namespace game::scenes {

// Template names.
inline constexpr std::string_view kGlassBottle = "GlassBottle";
inline constexpr std::string_view kSodaCan = "SodaCan";
inline constexpr std::string_view kOilCan = "OilCan";
inline constexpr std::string_view kPETBottle = "PETBottle";
inline constexpr std::string_view kAllergyBottle = "AllergyBottle";
inline constexpr std::string_view kGlassful = "Glassful";
inline constexpr std::string_view kApple = "Apple";
inline constexpr std::string_view kBanana = "Banana";
inline constexpr std::string_view kRat = "Rat";

void RegisterPropTemplates(engine::Templates& templates);

// A waiting prop in a stage's pool: built from the template under `stage`, then named, tagged,
// frozen and switched off.
engine::GameObject& PlaceWaitingProp(engine::Transform& stage, std::string_view templateName,
                                     std::string name, std::string tag);

}  // namespace game::scenes
