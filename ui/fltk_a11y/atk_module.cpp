// The module that speaks to screen readers: the program's window as ATK
// objects, served over AT-SPI by ATK's bridge, told of every change the
// program reports. Loaded only when the session wants a reader served.
#include <FL/Fl.H>
#include <atk-bridge.h>
#include <glib.h>

#include <cstdio>

#include "ui/fltk_a11y/atk_internal.h"
#include "ui/fltk_a11y/glib_loop.h"

namespace quillora::atk_module {

namespace {

AtkRole atk_role(a11y::Role role) {
  switch (role) {
    case a11y::Role::label: return ATK_ROLE_LABEL;
    case a11y::Role::notification: return ATK_ROLE_NOTIFICATION;
    case a11y::Role::push_button: return ATK_ROLE_PUSH_BUTTON;
    case a11y::Role::entry: return ATK_ROLE_ENTRY;
    case a11y::Role::none: break;
  }
  return ATK_ROLE_UNKNOWN;
}

// The characters [start, end) of a UTF-8 text.
std::string chars(const std::string& s, glong start, glong end) {
  gchar* part = g_utf8_substring(s.c_str(), start, end);
  std::string out(part);
  g_free(part);
  return out;
}

// Tells readers what changed in a text as one removal and one insertion, of
// the characters between the unchanged start and the unchanged end.
void announce_text_change(AtkObject* object, const std::string& before, const std::string& after) {
  const glong old_n = g_utf8_strlen(before.c_str(), -1), new_n = g_utf8_strlen(after.c_str(), -1);
  const gchar *a = before.c_str(), *b = after.c_str();
  glong head = 0;
  while (head < old_n && head < new_n && g_utf8_get_char(a) == g_utf8_get_char(b)) {
    a = g_utf8_next_char(a);
    b = g_utf8_next_char(b);
    ++head;
  }
  glong tail = 0;
  while (tail < old_n - head && tail < new_n - head &&
         g_utf8_get_char(g_utf8_offset_to_pointer(before.c_str(), old_n - 1 - tail)) ==
             g_utf8_get_char(g_utf8_offset_to_pointer(after.c_str(), new_n - 1 - tail))) {
    ++tail;
  }
  const auto pos = static_cast<gint>(head);
  if (old_n - head - tail > 0) {
    const std::string gone = chars(before, head, old_n - tail);
    g_signal_emit_by_name(object, "text-remove", pos, static_cast<gint>(old_n - head - tail), gone.c_str());
  }
  if (new_n - head - tail > 0) {
    const std::string come = chars(after, head, new_n - tail);
    g_signal_emit_by_name(object, "text-insert", pos, static_cast<gint>(new_n - head - tail), come.c_str());
  }
}

class Bridge final : public a11y::Listener {
 public:
  explicit Bridge(a11y::Host& host);
  void announce_window();
  void text_changed(int id) override;
  void focus_changed(int id) override;
  void layout_changed() override;
  void dialog_opened() override;
  void dialog_closed() override;
  bool key_event(const a11y::KeyEvent& key) override;

 private:
  static void check_layout(void* self);
  void state(AtkObject* object, AtkStateType s, bool on) { atk_object_notify_state_change(object, s, on); }
  void set_showing(AtkObject* object, bool on) {
    state(object, ATK_STATE_SHOWING, on);
    state(object, ATK_STATE_VISIBLE, on);
  }
  Tree& t_ = tree();
  int focus_ = -1;
  bool layout_due_ = false;
};

Bridge::Bridge(a11y::Host& host) {
  t_.host = &host;
  t_.application = new_node(Kind::application, -1, ATK_ROLE_APPLICATION, nullptr);
  t_.frame = new_node(Kind::frame, -1, ATK_ROLE_FRAME, t_.application);
  t_.order = host.controls();
  for (int id : t_.order) {
    const a11y::ControlFacts f = host.control(id);
    t_.controls[id] = new_node(Kind::control, id, atk_role(f.role), t_.frame);
    t_.told[id] = f;
    t_.told[id].text = valid(f.text);
    if (f.focused) focus_ = id;
  }
  for (int id : t_.order) {
    const a11y::ControlFacts& f = t_.told[id];
    if (f.labelled_by && t_.controls.count(*f.labelled_by)) {
      atk_object_add_relationship(t_.controls[id], ATK_RELATION_LABELLED_BY, t_.controls[*f.labelled_by]);
    }
    if (f.label_for && t_.controls.count(*f.label_for)) {
      atk_object_add_relationship(t_.controls[id], ATK_RELATION_LABEL_FOR, t_.controls[*f.label_for]);
    }
  }
}

// A reader that came after the window: where the user is now.
void Bridge::announce_window() {
  if (t_.dialog != nullptr) return;
  g_signal_emit_by_name(t_.frame, "create");
  g_signal_emit_by_name(t_.frame, "activate");
  if (focus_ >= 0) state(t_.controls[focus_], ATK_STATE_FOCUSED, true);
  glib_loop::poke();
}

void Bridge::text_changed(int id) {
  const auto it = t_.controls.find(id);
  if (it == t_.controls.end()) return;
  AtkObject* object = it->second;
  a11y::ControlFacts now = t_.host->control(id);
  now.text = valid(std::move(now.text));
  a11y::ControlFacts& before = t_.told[id];
  if (now.text != before.text) announce_text_change(object, before.text, now.text);
  if (now.name != before.name) g_object_notify(G_OBJECT(object), "accessible-name");
  if (now.caret != before.caret && now.caret >= 0) g_signal_emit_by_name(object, "text-caret-moved", now.caret);
  before.text = now.text;
  before.name = now.name;
  before.caret = now.caret;
  // A message line is announced each time it is given something to say, the
  // same sentence again included: it shows again. Other controls show and
  // hide with the pages, looked at once the layout settles.
  if (now.role == a11y::Role::notification) {
    if (before.showing) set_showing(object, false);
    if (now.showing) set_showing(object, true);
    before.showing = now.showing;
  }
  glib_loop::poke();
}

void Bridge::focus_changed(int id) {
  if (id == focus_) return;
  if (focus_ >= 0 && t_.controls.count(focus_)) state(t_.controls[focus_], ATK_STATE_FOCUSED, false);
  focus_ = id;
  if (id >= 0 && t_.controls.count(id) && t_.dialog == nullptr) state(t_.controls[id], ATK_STATE_FOCUSED, true);
  glib_loop::poke();
}

// The pages switch in a burst of moves: looked at once, when it is over.
void Bridge::layout_changed() {
  if (layout_due_) return;
  layout_due_ = true;
  Fl::add_timeout(0.0, check_layout, this);
}

void Bridge::check_layout(void* self) {
  auto* b = static_cast<Bridge*>(self);
  b->layout_due_ = false;
  for (int id : b->t_.order) {
    const a11y::ControlFacts now = b->t_.host->control(id);
    a11y::ControlFacts& before = b->t_.told[id];
    if (now.showing != before.showing) b->set_showing(b->t_.controls[id], now.showing);
    before.showing = now.showing;
    before.box = now.box;
  }
  g_signal_emit_by_name(b->t_.frame, "visible-data-changed");
  glib_loop::poke();
}

void Bridge::dialog_opened() {
  const a11y::DialogFacts* d = t_.host->dialog();
  if (d == nullptr || t_.dialog != nullptr) return;
  t_.dialog = new_node(Kind::dialog, -1, ATK_ROLE_DIALOG, t_.application);
  t_.dialog_children = {new_node(Kind::dialog_text, -1, ATK_ROLE_LABEL, t_.dialog)};
  for (int i = 0; i < static_cast<int>(d->buttons.size()); ++i) {
    t_.dialog_children.push_back(new_node(Kind::dialog_button, i, ATK_ROLE_PUSH_BUTTON, t_.dialog));
  }
  g_signal_emit_by_name(t_.application, "children-changed::add", 1, t_.dialog);
  // The window's control loses the focus to the box (the tree says so while
  // the box is open), as it gets it back when the box closes.
  if (focus_ >= 0 && t_.controls.count(focus_)) state(t_.controls[focus_], ATK_STATE_FOCUSED, false);
  g_signal_emit_by_name(t_.frame, "deactivate");
  state(t_.frame, ATK_STATE_ACTIVE, false);
  g_signal_emit_by_name(t_.dialog, "create");
  g_signal_emit_by_name(t_.dialog, "activate");
  if (d->focused >= 0 && d->focused + 1 < static_cast<int>(t_.dialog_children.size())) {
    state(t_.dialog_children[static_cast<std::size_t>(d->focused) + 1], ATK_STATE_FOCUSED, true);
  }
  glib_loop::poke();
}

// The box is gone: the window is active again, and the focus where it was.
void Bridge::dialog_closed() {
  if (t_.dialog == nullptr) return;
  AtkObject* dialog = t_.dialog;
  g_signal_emit_by_name(dialog, "deactivate");
  g_signal_emit_by_name(dialog, "destroy");
  t_.dialog = nullptr;
  g_signal_emit_by_name(t_.application, "children-changed::remove", 1, dialog);
  for (AtkObject* child : t_.dialog_children) {
    atk_object_notify_state_change(child, ATK_STATE_DEFUNCT, TRUE);
    t_.names.erase(child);
    g_object_unref(child);
  }
  t_.dialog_children.clear();
  atk_object_notify_state_change(dialog, ATK_STATE_DEFUNCT, TRUE);
  t_.names.erase(dialog);
  t_.descriptions.erase(dialog);
  g_object_unref(dialog);
  state(t_.frame, ATK_STATE_ACTIVE, true);
  g_signal_emit_by_name(t_.frame, "activate");
  if (focus_ >= 0 && t_.controls.count(focus_)) state(t_.controls[focus_], ATK_STATE_FOCUSED, true);
  glib_loop::poke();
}

bool Bridge::key_event(const a11y::KeyEvent& key) {
  const bool taken = key_listeners_take(key);
  glib_loop::poke();
  return taken;
}

Bridge* g_bridge = nullptr;

void announce(void*) { g_bridge->announce_window(); }

}  // namespace

Tree& tree() {
  static Tree t;
  return t;
}

}  // namespace quillora::atk_module

extern "C" __attribute__((visibility("default"))) quillora::a11y::Listener* quillora_atk_start(int abi_version,
                                                                                  quillora::a11y::Host* host) {
  using namespace quillora;
  using namespace quillora::atk_module;
  if (abi_version != a11y::ABI_VERSION || host == nullptr || g_bridge != nullptr) return nullptr;
  if (g_get_prgname() == nullptr) g_set_prgname("quillora");
  install_util();
  // The interfaces' signals must exist before the bridge asks to hear them.
  for (GType t : {ATK_TYPE_TEXT, ATK_TYPE_COMPONENT, ATK_TYPE_ACTION, ATK_TYPE_WINDOW}) g_type_default_interface_ref(t);
  g_bridge = new Bridge(*host);
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    std::fprintf(stderr, "quillora: accessibility is off: the AT-SPI bridge did not start\n");
    return nullptr;
  }
  glib_loop::start();
  // Announced once the bridge has registered the program with the reader's registry.
  Fl::add_timeout(0.1, announce);
  return g_bridge;
}
