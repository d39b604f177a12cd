#pragma once

namespace enginelua {

// Describes for Lua the engine types that content needs: GameObject, Component, Transform, Camera,
// Vector2, Vector3, Time, Debug, WaitForSeconds, Coroutine (task handles), Application, AsyncOperation.
// Call once before the first environment is created; describing again is harmless.
void describeEngineClasses();

}  // namespace enginelua
