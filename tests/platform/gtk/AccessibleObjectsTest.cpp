// The accessibility objects (ATK) of the controls that the canvas draws, read in the process as a
// screen reader's bridge reads them: role, name, states, screen extents, relations and the click
// action, and the signals that tell of changes. Real: X server, GTK and its accessibles, the peers,
// the forms runtime. Made up: the test form. The accessibility bus itself is the end-to-end test's.

#include <atk/atk.h>

#include <string>
#include <vector>

#include "GtkFormTest.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/gtk/Canvas.h"

namespace velmora::testing {
namespace {

using namespace forms;

// The role name and the accessible name, joined by a colon; the name is left empty when the object
// has none.
std::string describe(AtkObject* o) {
  const char* name = atk_object_get_name(o);
  return std::string(atk_role_get_name(atk_object_get_role(o))) + ":" + (name ? name : "");
}

// Every object below o, depth first, as "role:name" with two blanks per level.
void collect(AtkObject* o, int depth, std::vector<std::string>& out) {
  // Besides listing each child, this checks that every child names o as its parent and reports its
  // own index, as a bridge would expect. Each reference taken is released after the child's
  // subtree is walked.
  const int n = atk_object_get_n_accessible_children(o);
  for (int i = 0; i < n; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(o, i);
    out.push_back(std::string(2 * depth, ' ') + describe(child));
    EXPECT_EQ(atk_object_get_parent(child), o) << describe(child);
    EXPECT_EQ(atk_object_get_index_in_parent(child), i) << describe(child);
    collect(child, depth + 1, out);
    g_object_unref(child);
  }
}

bool hasState(AtkObject* o, AtkStateType state) {
  // The state set is a new reference, released before returning.
  AtkStateSet* set = atk_object_ref_state_set(o);
  const bool has = atk_state_set_contains_state(set, state);
  g_object_unref(set);
  return has;
}

// The signals an object emitted, as "state-change:enabled:0", "name:Neu", "bounds".
struct Signals {
  // Records signals in the order they were emitted; every handler gets this object as its user
  // data.
  std::vector<std::string> seen;
  AtkObject* object;
  explicit Signals(AtkObject* o) : object(o) {
    // The unary plus turns each capture-less lambda into a plain function pointer, which
    // G_CALLBACK needs.
    g_signal_connect(o, "state-change", G_CALLBACK(+[](AtkObject*, const char* state, gboolean value, Signals* self) {
                       self->seen.push_back(std::string("state-change:") + state + ":" + (value ? "1" : "0"));
                     }),
                     this);
    g_signal_connect(o, "property-change::accessible-name",
                     G_CALLBACK(+[](AtkObject* o, gpointer, Signals* self) {
                       self->seen.push_back(std::string("name:") + atk_object_get_name(o));
                     }),
                     this);
    g_signal_connect(o, "bounds-changed",
                     G_CALLBACK(+[](AtkObject*, AtkRectangle*, Signals* self) { self->seen.push_back("bounds"); }), this);
  }
  // Disconnecting by this address keeps the accessible from calling a dead recorder after the
  // recorder goes out of scope. Copies are deleted because the connections are bound to this
  // address.
  ~Signals() { g_signal_handlers_disconnect_by_data(object, this); }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;
};

class AccessibleObjects : public GtkFormTest {
 protected:
  // Positions are in twips. The extents test reads them as pixels at 15 twips each, so button's
  // 150,120 becomes 10,8 inside a window placed at 100,100.
  AccessibleObjects() {
    background.Move(0, 0, 4500, 3000);
    background.setPicture("000080-300x200");
    button.Move(150, 120, 375, 375);
    button.setPicture("c0c0c0-25x25");
    button.setToolTipText("zurück");
    pressed.Move(135, 135, 375, 375);
    pressed.setPicture("0000ff-25x25");
    pressed.setVisible(false);
    // The press swaps button for the pressed image and the release swaps it back. The click action
    // test watches for this swap.
    button.onMouseDown = [this](const MouseEvent&) {
      events.push_back("down");
      button.setVisible(false);
      pressed.setVisible(true);
    };
    button.onMouseUp = [this](const MouseEvent&) {
      button.setVisible(true);
      pressed.setVisible(false);
      events.push_back("up");
    };
    button.onClick = [this] { events.push_back("click"); };
    panel.Move(120, 900, 3000, 1500);
    // The accessible name shows "Sender", without the ampersand marker.
    panel.setCaption("&Sender");
    strip.Move(120, 240, 2775, 285);
    strip.setCaption("SMTP");
    box.Move(960, 240, 1935, 285);
    // This gives the text box a labelled-by relation to strip, and its name follows strip's
    // caption.
    box.setAccessibleLabel(strip);
    status.Move(3200, 120, 1200, 255);
    status.setCaption("Status");
    // With this role, the status label reports as a statusbar, carrying the live-region attributes
    // tested below.
    status.setAccessibleRole(AccessibleRole::StatusLine);
    showForm(100, 100, 300, 200);
  }

  AtkObject* canvasObject() { return gtk_widget_get_accessible(peer().canvas().Gtk::Widget::gobj()); }
  // The canvas's child, or the panel's child for an index pair.
  AtkObject* child(AtkObject* parent, int i) {
    // The reference is dropped at once, so the pointer is borrowed. A test that needs it past an
    // unload takes its own reference.
    AtkObject* c = atk_object_ref_accessible_child(parent, i);
    g_object_unref(c);  // the peer holds it
    return c;
  }

  PictureBox& background = form->add<PictureBox>("background");
  PictureBox& button = form->add<PictureBox>("button");
  PictureBox& pressed = form->add<PictureBox>("pressed");
  Frame& panel = form->add<Frame>("panel");
  Label& strip = form->add<Label>("strip", &panel);
  TextBox& box = form->add<TextBox>("box", &panel);
  Label& status = form->add<Label>("status");
  std::vector<std::string> events;
};

TEST_F(AccessibleObjects, TheCanvasListsTheDrawnControlsUnderTheWindowAndLeavesDecorationOut) {
  std::vector<std::string> tree;
  // background and the hidden pressed image are absent. The canvas lists button, status and panel,
  // in that order, which the index-based child() calls rely on.
  collect(gtk_widget_get_accessible(GTK_WIDGET(peer().window().gobj())), 0, tree);
  const std::vector<std::string> expected = {
      "panel:",                 // the client area
      "  filler:",              // the canvas
      "    push button:zurück",
      "    statusbar:Status",
      "    panel:Sender",
      "      label:SMTP",
      "  text:SMTP",            // the text box, a widget of its own
  };
  EXPECT_EQ(tree, expected);
}

TEST_F(AccessibleObjects, StatesExtentsAndRelationsFollowTheControls) {
  AtkObject* b = child(canvasObject(), 0);
  for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
    EXPECT_TRUE(hasState(b, s)) << atk_state_type_get_name(s);

  int x = 0, y = 0, w = 0, h = 0;
  atk_component_get_extents(ATK_COMPONENT(b), &x, &y, &w, &h, ATK_XY_SCREEN);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({110, 108, 25, 25}));
  atk_component_get_extents(ATK_COMPONENT(b), &x, &y, &w, &h, ATK_XY_WINDOW);
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({10, 8}));
  // Panel's first child is strip's label. In the panel's frame, 120,240,2775,285 in twips becomes
  // 8,16,185,19 in pixels.
  AtkObject* label = child(child(canvasObject(), 2), 0);
  atk_component_get_extents(ATK_COMPONENT(label), &x, &y, &w, &h, ATK_XY_PARENT);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({8, 16, 185, 19}));

  // The order of signals expected below follows the calls: disabling, then moving, then hiding.
  Signals signals(b);
  button.setEnabled(false);
  button.setLeft(600);
  button.setVisible(false);
  EXPECT_EQ(signals.seen, (std::vector<std::string>{"state-change:enabled:0", "state-change:sensitive:0", "bounds",
                                                    "state-change:visible:0", "state-change:showing:0"}));
  EXPECT_FALSE(hasState(b, ATK_STATE_ENABLED));
  atk_component_get_extents(ATK_COMPONENT(b), &x, &y, &w, &h, ATK_XY_WINDOW);
  // The new left of 600 twips is 40 pixels from the window's edge.
  EXPECT_EQ(x, 40);

  // Hiding a container hides what it holds.
  Signals labelSignals(label);
  panel.setVisible(false);
  EXPECT_EQ(labelSignals.seen, (std::vector<std::string>{"state-change:visible:0", "state-change:showing:0"}));

  // The text box is labelled by the strip, and named after it as the strip's caption changes.
  AtkObject* text = gtk_widget_get_accessible(peer().widgetOf(box)->gobj());
  AtkRelationSet* relations = atk_object_ref_relation_set(text);
  AtkRelation* labelledBy = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
  ASSERT_NE(labelledBy, nullptr);
  GPtrArray* targets = atk_relation_get_target(labelledBy);
  ASSERT_EQ(targets->len, 1u);
  // The relation must point at the very object the canvas lists for strip.
  EXPECT_EQ(g_ptr_array_index(targets, 0), label);
  g_object_unref(relations);
  Signals stripSignals(label);
  strip.setCaption("Server");
  EXPECT_EQ(stripSignals.seen, (std::vector<std::string>{"name:Server"}));
  EXPECT_STREQ(atk_object_get_name(text), "Server");
}

TEST_F(AccessibleObjects, TheStatusLineIsALiveRegionThatTellsOfEveryNewText) {
  AtkObject* line = child(canvasObject(), 1);
  // The attribute list is freed once it has been copied into strings.
  AtkAttributeSet* attributes = atk_object_get_attributes(line);
  std::vector<std::string> pairs;
  for (GSList* a = attributes; a; a = a->next) {
    auto* attribute = static_cast<AtkAttribute*>(a->data);
    pairs.push_back(std::string(attribute->name) + "=" + attribute->value);
  }
  atk_attribute_set_free(attributes);
  EXPECT_EQ(pairs, (std::vector<std::string>{"live=polite", "container-live=polite", "atomic=true"}));
  Signals signals(line);
  status.setCaption("Verbinde...");
  // Setting the same caption again emits no name change.
  status.setCaption("Verbinde...");
  status.setCaption("Fertig");
  EXPECT_EQ(signals.seen, (std::vector<std::string>{"name:Verbinde...", "name:Fertig"}));
}

TEST_F(AccessibleObjects, TheClickActionPressesShowsThePressedImageAndThenReleasesAndClicks) {
  AtkObject* b = child(canvasObject(), 0);
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(b)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(b), 0), "click");
  // The status line offers no actions, so a status label cannot be pushed through the bridge.
  EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(child(canvasObject(), 1))), 0);

  // The action returns before anything has happened; the press and the release come later from the
  // loop, so the test waits for each stage.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(b), 0));
  ASSERT_TRUE(waitUntil([&] { return pressed.Visible(); }, "the pressed image"));
  EXPECT_EQ(events, (std::vector<std::string>{"down"}));
  ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }, "the release and the click"));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_TRUE(button.Visible());

  // A disabled button refuses the action, as it refuses the mouse.
  button.setEnabled(false);
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(b), 0));
  // settle() gives any queued press a chance to run, so that the event count proves nothing came.
  settle();
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(AccessibleObjects, AnObjectOfAnUnloadedFormIsDefunctAndDoesNothing) {
  // Takes its own reference, because the borrowed pointer from child() would not outlive the
  // unload.
  AtkObject* b = ATK_OBJECT(g_object_ref(child(canvasObject(), 0)));
  form->Unload();
  settle();
  EXPECT_TRUE(hasState(b, ATK_STATE_DEFUNCT));
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(b), 0));
  EXPECT_EQ(atk_object_get_n_accessible_children(b), 0);
  g_object_unref(b);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace velmora::testing
