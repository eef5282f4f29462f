/*
 * Registers the GObject type of a canvas's accessible, a subclass of GTK's widget accessible with
 * the filler role, whose children are computed afresh on every ATK query from the form the canvas
 * shows. Both the count and each child come from a new list, so they follow the form's controls as
 * they change, and a detached canvas reports none.
 */
#include "platform/gtk/CanvasAccessible.h"

#include <gtk/gtk-a11y.h>

#include "platform/forms/Accessibility.h"
#include "platform/gtk/Canvas.h"
#include "platform/gtk/WindowlessPeer.h"

struct VelmoraCanvasAccessible {
  GtkWidgetAccessible parent;
};

struct VelmoraCanvasAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

G_DEFINE_TYPE(VelmoraCanvasAccessible, velmora_canvas_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

namespace {

using velmora::gtk::Canvas;
using velmora::gtk::WindowlessPeer;

// The drawn controls directly on the form's surface, or none once the form has let go of it.
std::vector<const velmora::forms::Control*> childrenOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  // dynamic_cast gives null for any widget that is not a Canvas.
  auto* canvas = widget ? dynamic_cast<Canvas*>(Glib::wrap(widget)) : nullptr;
  if (!canvas || !canvas->form()) return {};
  return velmora::forms::accessibleChildren(*canvas->form(), nullptr);
}

gint childCount(AtkObject* object) { return static_cast<gint>(childrenOf(object).size()); }

AtkObject* refChild(AtkObject* object, gint index) {
  const auto children = childrenOf(object);
  // An index out of range, as when controls went away between calls, gives null.
  if (index < 0 || index >= static_cast<gint>(children.size())) return nullptr;
  AtkObject* child = WindowlessPeer::accessibleOf(*children[static_cast<std::size_t>(index)]);
  // ref_child hands out a new reference, which the caller releases.
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

void initialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(velmora_canvas_accessible_parent_class)->initialize(object, data);
  object->role = ATK_ROLE_FILLER;
}

}  // namespace

static void velmora_canvas_accessible_init(VelmoraCanvasAccessible*) {}

static void velmora_canvas_accessible_class_init(VelmoraCanvasAccessibleClass* klass) {
  AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
  object->initialize = initialize;
  object->get_n_children = childCount;
  object->ref_child = refChild;
}

namespace velmora::gtk {

GType CanvasAccessible::type() { return velmora_canvas_accessible_get_type(); }

}  // namespace velmora::gtk
