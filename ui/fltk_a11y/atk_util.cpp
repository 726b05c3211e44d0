// The toolkit's side of ATK's utility class: what the bridge calls to find
// the root and to hear of events (GTK's own does the same with its widgets).
#include <cstring>
#include <utility>

#include "ui/fltk_a11y/atk_internal.h"

namespace quillora::atk_module {

namespace {

// Remembers which signal an emission hook sits on, as removing the hook needs both ids.
struct Hook {
  guint signal;
  gulong hook;
};
std::map<guint, Hook> g_hooks;
struct KeyListener {
  AtkKeySnoopFunc listener;
  gpointer data;
};
std::map<guint, KeyListener> g_key_listeners;
// One counter for both listener maps, starting at 1 so that 0 can mean failure.
guint g_next_id = 1;

// "window:activate" is AtkWindow's signal; "Toolkit:Type:signal" names a type's.
guint signal_of(const char* event_type) {
  // Splits into at most three parts: "window:activate" gives AtkWindow's activate signal, and
  // "X:AtkObject:state-change" looks the type up by its middle part. Any other form, or an unknown
  // type or signal, gives 0.
  gchar** parts = g_strsplit(event_type, ":", 3);
  guint signal = 0;
  GType type = 0;
  const char* name = nullptr;
  if (parts[0] != nullptr && std::strcmp(parts[0], "window") == 0 && parts[1] != nullptr) {
    type = ATK_TYPE_WINDOW;
    name = parts[1];
  } else if (parts[0] != nullptr && parts[1] != nullptr && parts[2] != nullptr) {
    type = g_type_from_name(parts[1]);
    name = parts[2];
  }
  if (type != 0 && name != nullptr) {
    // An interface's signals exist once its default table does.
    gpointer table = G_TYPE_IS_INTERFACE(type) ? g_type_default_interface_ref(type) : g_type_class_ref(type);
    signal = g_signal_lookup(name, type);
    G_TYPE_IS_INTERFACE(type) ? g_type_default_interface_unref(table) : g_type_class_unref(table);
  }
  g_strfreev(parts);
  return signal;
}

guint add_global_listener(GSignalEmissionHook listener, const gchar* event_type) {
  const guint signal = signal_of(event_type);
  if (signal == 0) return 0;
  const guint id = g_next_id++;
  // The hook gets its own copy of the event string as data, freed by g_free when the hook is
  // removed; detail 0 hears every detail.
  g_hooks[id] = {signal, g_signal_add_emission_hook(signal, 0, listener, g_strdup(event_type), g_free)};
  return id;
}

void remove_global_listener(guint id) {
  const auto it = g_hooks.find(id);
  if (it == g_hooks.end()) return;
  g_signal_remove_emission_hook(it->second.signal, it->second.hook);
  g_hooks.erase(it);
}

guint add_key_listener(AtkKeySnoopFunc listener, gpointer data) {
  const guint id = g_next_id++;
  g_key_listeners[id] = {listener, data};
  return id;
}

void remove_key_listener(guint id) { g_key_listeners.erase(id); }

AtkObject* root() { return tree().application; }
const gchar* toolkit_name() { return "FLTK"; }
const gchar* toolkit_version() { return "1.3"; }

}  // namespace

void install_util() {
  // Overrides the class's functions in place; the class reference is kept, so the overrides stay
  // for the program's life.
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->add_global_event_listener = add_global_listener;
  util->remove_global_event_listener = remove_global_listener;
  util->add_key_event_listener = add_key_listener;
  util->remove_key_event_listener = remove_key_listener;
  util->get_root = root;
  util->get_toolkit_name = toolkit_name;
  util->get_toolkit_version = toolkit_version;
}

bool key_listeners_take(const a11y::KeyEvent& key) {
  std::string text = key.text;
  AtkKeyEventStruct event{};
  event.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  event.state = key.state;
  event.keyval = key.keysym;
  event.length = static_cast<gint>(text.size());
  // The event's string points into the local copy, valid only during this call.
  event.string = text.data();
  event.keycode = static_cast<guint16>(key.keycode);
  event.timestamp = key.time_ms;
  bool taken = false;
  // A copy: a listener may remove itself.
  const std::map<guint, KeyListener> listeners = g_key_listeners;
  // Every listener is called even after one has taken the key, since the call comes before the ||;
  // the key counts as taken if any returned TRUE.
  for (const auto& [id, l] : listeners) taken = l.listener(&event, l.data) != FALSE || taken;
  return taken;
}

}  // namespace quillora::atk_module
