#pragma once

#include <optional>

#include "platform/forms/Peers.h"

namespace Gtk {
class Window;
}

namespace velmora::gtk {

// The login dialog: user name, password and a remember box, in the mail window's colours (green on
// black, the boxes blue on black). Modal over the parent; nothing when it is cancelled or closed.
std::optional<forms::LoginAnswer> runLoginDialog(const forms::LoginQuestion& question, Gtk::Window* parent);

}  // namespace velmora::gtk
