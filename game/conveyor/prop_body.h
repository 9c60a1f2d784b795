// A prop's pool state lives in its rigid body: a waiting prop has every motion constraint set, a
// prop on the belt none.
#pragma once

namespace engine {
class GameObject;
}

namespace game {

bool IsWaiting(const engine::GameObject& prop);  // false for a prop without a rigid body
void FreezeProp(engine::GameObject& prop);
void UnfreezeProp(engine::GameObject& prop);

}  // namespace game
