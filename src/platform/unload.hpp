// The unload protocol every backend shares: QueryUnload is raised once per unload, a request made
// while one is under way does nothing, and a cancelled unload leaves the window loaded.
#pragma once

#include "platform/toolkit.hpp"

namespace glider {

class FormUnload {
 public:
  // Raises QueryUnload unless an unload is under way or done. Returns true when the caller is to
  // destroy the window now and then call Finish.
  bool Begin(FormEvents& form, UnloadMode mode);
  void Finish() { stage_ = Stage::Unloaded; }

  bool Unloaded() const { return stage_ == Stage::Unloaded; }

 private:
  enum class Stage { Loaded, Unloading, Unloaded };
  Stage stage_ = Stage::Loaded;
};

}  // namespace glider
