// The objects of the tree and the interfaces they answer through: each kind's
// states, its place on the screen, its text in characters, a button's click.
#include <FL/Fl.H>

#include <algorithm>

#include "ui/fltk_a11y/atk_internal.h"

namespace quillora::atk_module {

namespace {

// The types registered by register_types; a zero g_node_type means none is registered yet. Each
// node's type comes from type_for, by its kind and role.
GType g_node_type, g_widget_type, g_window_type, g_text_type, g_button_type;

// Null while no message box is open, so each dialog node's answer checks it before reading its
// title, text or buttons.
const a11y::DialogFacts* dialog_facts() { return tree().host->dialog(); }

// The object's children: the window (and the message box) of the application,
// the controls of the window, the text and buttons of the message box.
std::vector<AtkObject*> children_of(const Node* n) {
  Tree& t = tree();
  switch (n->kind) {
    // The window comes first and an open message box second, which is why the box is reported
    // added and removed at index 1.
    case Kind::application: {
      std::vector<AtkObject*> c{t.frame};
      if (t.dialog != nullptr) c.push_back(t.dialog);
      return c;
    }
    case Kind::frame: {
      std::vector<AtkObject*> c;
      for (int id : t.order) c.push_back(t.controls[id]);
      return c;
    }
    case Kind::dialog: return t.dialog_children;
    default: return {};
  }
}

// ATK keeps the returned pointer, so the string lives in the tree's names map, one slot per
// object, until the next call for that object replaces it or, for message box objects, the box
// closes and erases it.
const gchar* keep_name(AtkObject* object, std::string name) {
  std::string& kept = tree().names[object];
  kept = valid(std::move(name));
  return kept.c_str();
}

const gchar* keep_description(AtkObject* object, std::string text) {
  std::string& kept = tree().descriptions[object];
  kept = valid(std::move(text));
  return kept.c_str();
}

// Names are read from the host on each call, so a renamed control answers its new name at once;
// Bridge::text_changed only sends the notice.
const gchar* node_name(AtkObject* object) {
  const Node* n = node_of(object);
  const a11y::DialogFacts* d = dialog_facts();
  switch (n->kind) {
    case Kind::application: return "quillora";
    case Kind::frame: return keep_name(object, tree().host->title());
    case Kind::control: return keep_name(object, tree().host->control(n->id).name);
    case Kind::dialog: return keep_name(object, d ? d->title : "");
    case Kind::dialog_text: return keep_name(object, d ? d->text : "");
    case Kind::dialog_button:
      // A button index past the host's list gives an empty name instead of reading outside it.
      return keep_name(object, d && n->id < static_cast<int>(d->buttons.size()) ? d->buttons[n->id] : "");
  }
  return "";
}

// The message box is described by its text, as readers read a dialog's
// description when it opens.
const gchar* node_description(AtkObject* object) {
  const a11y::DialogFacts* d = dialog_facts();
  return node_of(object)->kind == Kind::dialog && d != nullptr ? keep_description(object, d->text) : nullptr;
}

gint n_children(AtkObject* object) { return static_cast<gint>(children_of(node_of(object)).size()); }

// Out-of-range indexes give null; otherwise the caller receives a new reference and must release
// it.
AtkObject* ref_child(AtkObject* object, gint i) {
  const std::vector<AtkObject*> c = children_of(node_of(object));
  if (i < 0 || i >= static_cast<gint>(c.size())) return nullptr;
  return ATK_OBJECT(g_object_ref(c[static_cast<std::size_t>(i)]));
}

// Found by searching the parent's current children, so the message box is 1 while open and -1 once
// it is no longer listed.
gint index_in_parent(AtkObject* object) {
  AtkObject* parent = atk_object_get_parent(object);
  if (parent == nullptr) return -1;
  const std::vector<AtkObject*> c = children_of(node_of(parent));
  const auto it = std::find(c.begin(), c.end(), object);
  return it == c.end() ? -1 : static_cast<gint>(it - c.begin());
}

AtkStateSet* ref_state_set(AtkObject* object) {
  AtkStateSet* set = atk_state_set_new();
  const Node* n = node_of(object);
  const a11y::DialogFacts* d = dialog_facts();
  const auto add = [set](AtkStateType s) { atk_state_set_add_state(set, s); };
  if (n->kind == Kind::application) return set;
  add(ATK_STATE_ENABLED);
  add(ATK_STATE_SENSITIVE);
  // Controls show only when the host says so, as pages hide them; every other node is shown
  // whenever it exists.
  if (n->kind != Kind::control) {
    add(ATK_STATE_SHOWING);
    add(ATK_STATE_VISIBLE);
  }
  switch (n->kind) {
    case Kind::frame:
      // The window stops being active while a message box is open, matching the deactivate signal
      // sent when the box opens.
      if (d == nullptr) add(ATK_STATE_ACTIVE);
      break;
    case Kind::dialog:
      add(ATK_STATE_ACTIVE);
      add(ATK_STATE_MODAL);
      break;
    case Kind::dialog_text: add(ATK_STATE_MULTI_LINE); break;
    case Kind::dialog_button:
      add(ATK_STATE_FOCUSABLE);
      if (d != nullptr && d->focused == n->id) add(ATK_STATE_FOCUSED);
      break;
    case Kind::control: {
      const a11y::ControlFacts f = tree().host->control(n->id);
      if (f.showing) {
        add(ATK_STATE_SHOWING);
        add(ATK_STATE_VISIBLE);
      }
      if (f.focusable) add(ATK_STATE_FOCUSABLE);
      // A control reports no focus while a message box is open, even if the host still marks it
      // focused.
      if (f.focused && d == nullptr) add(ATK_STATE_FOCUSED);
      if (f.editable) {
        add(ATK_STATE_EDITABLE);
        add(ATK_STATE_SINGLE_LINE);
      }
      if (f.multi_line) add(ATK_STATE_MULTI_LINE);
      break;
    }
    default: break;
  }
  return set;
}

AtkAttributeSet* attributes(AtkObject*) {
  auto* toolkit = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  toolkit->name = g_strdup("toolkit");
  toolkit->value = g_strdup("FLTK");
  return g_slist_append(nullptr, toolkit);
}

// Only the base node class sets these; the derived types pass no class_init and inherit them
// through GObject's copy of the parent class.
void node_class_init(gpointer klass, gpointer) {
  auto* c = ATK_OBJECT_CLASS(klass);
  c->get_name = node_name;
  c->get_description = node_description;
  c->get_n_children = n_children;
  c->ref_child = ref_child;
  c->get_index_in_parent = index_in_parent;
  c->ref_state_set = ref_state_set;
  c->get_attributes = attributes;
}

// Component: places in screen pixels, or from the top-level window's corner.
AtkObject* top_level(AtkObject* object) {
  // Walks up the parents to the first window-like node, the frame or the message box; null for the
  // application or a node with no such ancestor.
  AtkObject* o = object;
  while (o != nullptr && node_of(o)->kind != Kind::frame && node_of(o)->kind != Kind::dialog) o = atk_object_get_parent(o);
  return o;
}

void to_coordinates(AtkObject* object, a11y::Box& b, AtkCoordType coords) {
  // Screen coordinates pass through; any other type subtracts the top-level's corner, e.g. a
  // control at (120,80) in a window at (100,50) becomes (20,30).
  if (coords == ATK_XY_SCREEN) return;
  AtkObject* top = top_level(object);
  if (top == nullptr) return;
  const a11y::Box origin = box_of(top);
  b.x -= origin.x;
  b.y -= origin.y;
}

void extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  AtkObject* object = ATK_OBJECT(component);
  a11y::Box b = box_of(object);
  to_coordinates(object, b, coords);
  if (x) *x = b.x;
  if (y) *y = b.y;
  if (width) *width = b.width;
  if (height) *height = b.height;
}

void focus_control(int id) { tree().host->focus(id); }

gboolean grab_focus(AtkComponent* component) {
  const Node* n = node_of(ATK_OBJECT(component));
  if (n->kind != Kind::control || !tree().host->control(n->id).focusable) return FALSE;
  // Focus moves later from the FLTK loop, so TRUE here means accepted, not done.
  later(focus_control, n->id);
  return TRUE;
}

AtkLayer layer(AtkComponent* component) {
  const Kind k = node_of(ATK_OBJECT(component))->kind;
  return k == Kind::frame || k == Kind::dialog ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void component_init(gpointer iface, gpointer) {
  auto* i = static_cast<AtkComponentIface*>(iface);
  i->get_extents = extents;
  i->grab_focus = grab_focus;
  i->get_layer = layer;
}

void window_init(gpointer, gpointer) {}  // AtkWindow: its signals only

// Text, in characters.
gint char_count(AtkText* text) { return static_cast<gint>(g_utf8_strlen(text_of(ATK_OBJECT(text)).c_str(), -1)); }

gchar* slice(const std::string& s, gint start, gint end) {
  const glong n = g_utf8_strlen(s.c_str(), -1);
  // An end below zero or past the text means the text's end, and start is kept within [0, end];
  // for a 5-character text, (-3, 9) gives all 5 characters and (4, 2) the empty text at 2.
  if (end < 0 || end > n) end = static_cast<gint>(n);
  start = std::clamp<gint>(start, 0, end);
  return g_utf8_substring(s.c_str(), start, end);
}

gchar* get_text(AtkText* text, gint start, gint end) { return slice(text_of(ATK_OBJECT(text)), start, end); }

gunichar char_at(AtkText* text, gint offset) {
  const std::string s = text_of(ATK_OBJECT(text));
  // An offset outside the text gives 0 instead of a character.
  if (offset < 0 || offset >= g_utf8_strlen(s.c_str(), -1)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
}

gint caret(AtkText* text) {
  const Node* n = node_of(ATK_OBJECT(text));
  // Only controls have a caret; the message box text reports 0, and a negative host caret is also
  // reported as 0.
  if (n->kind != Kind::control) return 0;
  return std::max(0, tree().host->control(n->id).caret);
}

// The unit around offset: a character, a word (up to the next word's start),
// or a line (with its line end); sentences and paragraphs are lines here.
void unit_around(const std::string& s, gint offset, AtkTextGranularity unit, gint* start, gint* end) {
  std::vector<gunichar> chars;
  // Decoded once into code points so the scans below move by characters, not bytes.
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) chars.push_back(g_utf8_get_char(p));
  const gint n = static_cast<gint>(chars.size());
  // The offset is clamped to [0, n]; at n the character unit is empty.
  offset = std::clamp<gint>(offset, 0, n);
  gint b = offset, e = offset;
  if (unit == ATK_TEXT_GRANULARITY_CHAR) {
    e = std::min(n, offset + 1);
  } else if (unit == ATK_TEXT_GRANULARITY_WORD) {
    // A word runs from after the preceding space through the spaces after it: in "ab cd" offset 1
    // gives [0, 3), the text "ab ".
    const auto space = [&chars](gint i) { return g_unichar_isspace(chars[static_cast<std::size_t>(i)]); };
    while (b > 0 && !space(b - 1)) --b;
    while (e < n && !space(e)) ++e;
    while (e < n && space(e)) ++e;
  } else {
    while (b > 0 && chars[static_cast<std::size_t>(b - 1)] != '\n') --b;
    while (e < n && chars[static_cast<std::size_t>(e)] != '\n') ++e;
    // A line keeps its newline: for ab, a newline, then cd, offset 0 gives [0, 3) and offset 4
    // gives [3, 5).
    if (e < n) ++e;
  }
  *start = b;
  *end = e;
}

gchar* string_at(AtkText* text, gint offset, AtkTextGranularity unit, gint* start, gint* end) {
  const std::string s = text_of(ATK_OBJECT(text));
  unit_around(s, offset, unit, start, end);
  return slice(s, *start, *end);
}

AtkTextGranularity granularity_of(AtkTextBoundary boundary) {
  switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR: return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END: return ATK_TEXT_GRANULARITY_WORD;
    // Word start and word end share one rule; sentence, line and paragraph boundaries all fall to
    // the line rule.
    default: return ATK_TEXT_GRANULARITY_LINE;
  }
}

gchar* text_at(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  return string_at(text, offset, granularity_of(boundary), start, end);
}

void char_extents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  AtkObject* object = ATK_OBJECT(text);
  // Controls get their box from the host; the message box text splits its block evenly, as
  // character_box does.
  a11y::Box b = character_box(object, offset);
  to_coordinates(object, b, coords);
  *x = b.x;
  *y = b.y;
  *width = b.width;
  *height = b.height;
}

void range_extents(AtkText* text, gint start, gint end, AtkCoordType coords, AtkTextRectangle* rect) {
  AtkObject* object = ATK_OBJECT(text);
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  // Characters with no width add nothing; the result is the union of the rest, e.g. boxes
  // (10,5,4,8) and (14,5,6,8) give (10,5,10,8). With no box at all the rectangle is all zeros.
  end = std::min(end, char_count(text));
  for (gint i = std::max(0, start); i < end; ++i) {
    const a11y::Box b = character_box(object, i);
    if (b.width <= 0) continue;
    left = any ? std::min(left, b.x) : b.x;
    top = any ? std::min(top, b.y) : b.y;
    right = any ? std::max(right, b.x + b.width) : b.x + b.width;
    bottom = any ? std::max(bottom, b.y + b.height) : b.y + b.height;
    any = true;
  }
  a11y::Box u{left, top, right - left, bottom - top};
  if (any) to_coordinates(object, u, coords);
  *rect = {u.x, u.y, u.width, u.height};
}

gint offset_at_point(AtkText* text, gint x, gint y, AtkCoordType coords) {
  AtkObject* object = ATK_OBJECT(text);
  const gint n = char_count(text);
  // A linear scan testing each character's box, half-open on the right and bottom; the first hit
  // wins and no hit gives -1.
  for (gint i = 0; i < n; ++i) {
    a11y::Box b = character_box(object, i);
    to_coordinates(object, b, coords);
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return i;
  }
  return -1;
}

gint n_selections(AtkText*) { return 0; }

gchar* selection(AtkText*, gint, gint* start, gint* end) {
  *start = *end = 0;
  return nullptr;
}

AtkAttributeSet* run_attributes(AtkText* text, gint, gint* start, gint* end) {
  *start = 0;
  *end = char_count(text);
  return nullptr;
}

void text_init(gpointer iface, gpointer) {
  auto* i = static_cast<AtkTextIface*>(iface);
  i->get_text = get_text;
  i->get_character_at_offset = char_at;
  i->get_character_count = char_count;
  i->get_caret_offset = caret;
  i->get_text_at_offset = text_at;
  i->get_string_at_offset = string_at;
  i->get_character_extents = char_extents;
  i->get_range_extents = range_extents;
  i->get_offset_at_point = offset_at_point;
  i->get_n_selections = n_selections;
  i->get_selection = selection;
  i->get_run_attributes = run_attributes;
}

// Action: a push button's one action, run from the loop (a message box it
// opens must not nest inside the reader's call).
void click_control(int id) { tree().host->click(id); }
void click_dialog_button(int index) { tree().host->click_dialog_button(index); }

gint n_actions(AtkAction*) { return 1; }

gboolean do_action(AtkAction* action, gint i) {
  const Node* n = node_of(ATK_OBJECT(action));
  if (i != 0) return FALSE;
  // Message box buttons are clicked by their index, controls by their host id.
  later(n->kind == Kind::dialog_button ? click_dialog_button : click_control, n->id);
  return TRUE;
}

const gchar* action_name(AtkAction*, gint i) { return i == 0 ? "click" : nullptr; }

void action_init(gpointer iface, gpointer) {
  auto* i = static_cast<AtkActionIface*>(iface);
  i->get_n_actions = n_actions;
  i->do_action = do_action;
  i->get_name = action_name;
  i->get_localized_name = action_name;
}

// Every type shares the base class size and the instance size of a Node, which is what lets
// node_of reinterpret any of these objects.
GType register_type(GType parent, const char* name, GClassInitFunc class_init,
                    std::initializer_list<std::pair<GType, GInterfaceInitFunc>> interfaces) {
  GTypeInfo info{};
  info.class_size = sizeof(AtkObjectClass);
  info.class_init = class_init;
  info.instance_size = sizeof(Node);
  const GType type = g_type_register_static(parent, name, &info, GTypeFlags(0));
  for (const auto& [interface, init] : interfaces) {
    const GInterfaceInfo i{init, nullptr, nullptr};
    g_type_add_interface_static(type, interface, &i);
  }
  return type;
}

void register_types() {
  // Registration happens once; later calls return at once, as a GType name can be registered only
  // once.
  if (g_node_type != 0) return;
  g_node_type = register_type(ATK_TYPE_OBJECT, "QuilloraNode", node_class_init, {});
  // Widget adds Component; the window, text and button types each derive from it and add one
  // interface, so all of them answer for their place on screen.
  g_widget_type = register_type(g_node_type, "QuilloraWidget", nullptr, {{ATK_TYPE_COMPONENT, component_init}});
  g_window_type = register_type(g_widget_type, "QuilloraWindow", nullptr, {{ATK_TYPE_WINDOW, window_init}});
  g_text_type = register_type(g_widget_type, "QuilloraText", nullptr, {{ATK_TYPE_TEXT, text_init}});
  g_button_type = register_type(g_widget_type, "QuilloraButton", nullptr, {{ATK_TYPE_ACTION, action_init}});
}

GType type_for(Kind kind, AtkRole role) {
  register_types();
  if (kind == Kind::application) return g_node_type;
  if (kind == Kind::frame || kind == Kind::dialog) return g_window_type;
  // Dialog text has the label role and dialog buttons the push-button role, so they get the text
  // and button types as controls do.
  if (role == ATK_ROLE_PUSH_BUTTON) return g_button_type;
  if (role == ATK_ROLE_LABEL || role == ATK_ROLE_ENTRY || role == ATK_ROLE_NOTIFICATION) return g_text_type;
  return g_widget_type;
}

}  // namespace

// Each node is a new object whose one reference the tree holds; kind and id say where its answers
// come from, the id being a control id or a message box button index.
AtkObject* new_node(Kind kind, int id, AtkRole role, AtkObject* parent) {
  auto* object = ATK_OBJECT(g_object_new(type_for(kind, role), nullptr));
  Node* n = node_of(object);
  n->kind = kind;
  n->id = id;
  object->role = role;  // set before anyone can see it: no change to announce
  if (parent != nullptr) atk_object_set_parent(object, parent);
  return object;
}

Node* node_of(AtkObject* object) { return reinterpret_cast<Node*>(object); }

// Whatever reaches the bus is UTF-8: a broken byte would end the program.
std::string valid(std::string s) {
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
  gchar* mended = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  std::string out(mended);
  g_free(mended);
  return out;
}


std::string text_of(AtkObject* object) {
  const Node* n = node_of(object);
  // The text is fetched from the host on every call; only controls and the message box text have
  // any.
  if (n->kind == Kind::control) return valid(tree().host->control(n->id).text);
  const a11y::DialogFacts* d = dialog_facts();
  if (n->kind == Kind::dialog_text && d != nullptr) return valid(d->text);
  return {};
}

a11y::Box box_of(AtkObject* object) {
  const Node* n = node_of(object);
  const a11y::DialogFacts* d = dialog_facts();
  switch (n->kind) {
    case Kind::frame: return tree().host->window_box();
    case Kind::control: return tree().host->control(n->id).box;
    case Kind::dialog: return d ? d->box : a11y::Box{};
    case Kind::dialog_text: return d ? d->text_box : a11y::Box{};
    case Kind::dialog_button:
      // Out-of-range button indexes and a closed message box give an empty box.
      return d && n->id < static_cast<int>(d->button_boxes.size()) ? d->button_boxes[static_cast<std::size_t>(n->id)]
                                                                    : a11y::Box{};
    default: return {};
  }
}

// The message box's text is one block: each character gets its share of it.
a11y::Box character_box(AtkObject* object, int offset) {
  const Node* n = node_of(object);
  if (n->kind == Kind::control) return tree().host->character_box(n->id, offset);
  const a11y::Box b = box_of(object);
  const int count = static_cast<int>(g_utf8_strlen(text_of(object).c_str(), -1));
  // A block 100 wide holding 4 characters puts offset 1 at x+25 with width 25; the width is at
  // least 1, and an empty text or outside offset gives an empty box.
  if (count == 0 || offset < 0 || offset >= count) return {};
  return {b.x + b.width * offset / count, b.y, std::max(1, b.width / count), b.height};
}

// Runs action(argument) once from the FLTK loop; the heap pair carries both and is freed after the
// call.
void later(void (*action)(int), int argument) {
  Fl::add_timeout(0.0, [](void* data) {
    auto* call = static_cast<std::pair<void (*)(int), int>*>(data);
    call->first(call->second);
    delete call;
  }, new std::pair<void (*)(int), int>(action, argument));
}

}  // namespace quillora::atk_module
