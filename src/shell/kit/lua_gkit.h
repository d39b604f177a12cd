#pragma once

namespace shell {

// CS.GKit and CS.DateTime for Lua.
void describeGKit();
// CS.CustomProfileLoader and the CustomProfilePresenter component.
void describeProfileClasses();

}  // namespace shell
