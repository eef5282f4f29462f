#include "assets/Assets.h"

#include <gio/gio.h>

#include <mutex>

// Made by glib-compile-resources with --manual-register. Registering by hand, from a function the
// program calls, keeps the linker from dropping the bundle out of the static library.
extern "C" GResource* velmora_pictures_get_resource(void);

namespace velmora::assets {

void ensureRegistered() {
  static std::once_flag once;
  std::call_once(once, [] { g_resources_register(velmora_pictures_get_resource()); });
}

}  // namespace velmora::assets
