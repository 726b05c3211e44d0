// The module that watches whether the session wants a screen reader served:
// org.a11y.Status on the session bus, read once and then followed through
// its PropertiesChanged signal. libdbus only, driven by the program's own
// loop: no thread, no wake-up while nothing changes, and nothing is started
// (every call goes out with auto-start off).
#include <FL/Fl.H>
#include <dbus/dbus.h>

#include <cstdlib>
#include <cstring>

#include "ui/fltk_a11y/accessible.h"

namespace {

// The bus launcher's well-known name and object path; its org.a11y.Status properties are read
// through the standard Properties interface.
constexpr const char* STATUS_SERVICE = "org.a11y.Bus";
constexpr const char* STATUS_PATH = "/org/a11y/bus";
constexpr const char* STATUS_INTERFACE = "org.a11y.Status";
constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";

// There is a single connection, and told stays true after the first call, so the wanted callback
// runs at most once.
struct Watcher {
  DBusConnection* bus = nullptr;
  void (*wanted)(void*) = nullptr;
  void* data = nullptr;
  bool told = false;
};
Watcher g_watcher;

// Checks told again because several zero-delay timeouts can be queued before the first one runs.
void tell_wanted(void*) {
  if (g_watcher.told) return;
  g_watcher.told = true;
  g_watcher.wanted(g_watcher.data);
}

// Told from the loop, not from inside libdbus: loading the reader's module
// connects to buses of its own.
void note(bool enabled) {
  // A false state is never passed on: once the reader is wanted, nothing takes that back.
  if (enabled && !g_watcher.told) Fl::add_timeout(0.0, tell_wanted);
}

// IsEnabled or ScreenReaderEnabled true among a{sv}; anything else is ignored.
bool any_wish(DBusMessageIter* array) {
  // Stays false for an empty dictionary or a reply of another shape. Every entry is scanned, so
  // {IsEnabled: false, ScreenReaderEnabled: true} still says yes.
  bool wish = false;
  if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY) return false;
  DBusMessageIter entries;
  dbus_message_iter_recurse(array, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
    DBusMessageIter entry, value;
    dbus_message_iter_recurse(&entries, &entry);
    // An entry with a non-string key or a non-boolean value is skipped, and the scan goes on.
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&entry, &name);
    if (!dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
    dbus_message_iter_recurse(&entry, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
    dbus_bool_t on = FALSE;
    dbus_message_iter_get_basic(&value, &on);
    if (on && (std::strcmp(name, "IsEnabled") == 0 || std::strcmp(name, "ScreenReaderEnabled") == 0)) wish = true;
  }
  return wish;
}

void status_read(DBusPendingCall* pending, void*) {
  // read_status keeps the reference that send_with_reply returned, and it is dropped here.
  DBusMessage* reply = dbus_pending_call_steal_reply(pending);
  dbus_pending_call_unref(pending);
  if (reply == nullptr) return;
  DBusMessageIter args;
  // An error (no status service yet) says no; its arrival is watched for.
  if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && dbus_message_iter_init(reply, &args)) {
    note(any_wish(&args));
  }
  dbus_message_unref(reply);
}

// Each method call is built with auto-start off, so an absent service is not launched. Null when
// libdbus cannot build the message; the caller unrefs it otherwise.
DBusMessage* call(const char* service, const char* path, const char* interface, const char* method) {
  DBusMessage* m = dbus_message_new_method_call(service, path, interface, method);
  if (m != nullptr) dbus_message_set_auto_start(m, FALSE);
  return m;
}

// Asks GetAll for the Status interface and returns at once; status_read gets the answer during a
// later dispatch. If appending or sending fails, nothing is pending and no retry happens until a
// signal comes.
void read_status() {
  DBusMessage* m = call(STATUS_SERVICE, STATUS_PATH, PROPERTIES, "GetAll");
  if (m == nullptr) return;
  const char* interface = STATUS_INTERFACE;
  DBusPendingCall* pending = nullptr;
  if (dbus_message_append_args(m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID) &&
      dbus_connection_send_with_reply(g_watcher.bus, m, &pending, DBUS_TIMEOUT_USE_DEFAULT) && pending != nullptr) {
    dbus_pending_call_set_notify(pending, status_read, nullptr, nullptr);
  }
  dbus_message_unref(m);
}

// Sends without waiting. A null match sends no argument, as Hello needs. The replies pass through
// the filter and are not read.
void send_to_bus(const char* method, const char* match) {
  DBusMessage* m = call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, method);
  if (m == nullptr) return;
  if (match == nullptr || dbus_message_append_args(m, DBUS_TYPE_STRING, &match, DBUS_TYPE_INVALID)) {
    dbus_connection_send(g_watcher.bus, m, nullptr);
  }
  dbus_message_unref(m);
}

// The filter sees each incoming message and returns NOT_YET_HANDLED for all of them, so it
// consumes none.
DBusHandlerResult on_signal(DBusConnection*, DBusMessage* m, void*) {
  if (dbus_message_is_signal(m, PROPERTIES, "PropertiesChanged")) {
    DBusMessageIter args;
    const char* interface = nullptr;
    if (dbus_message_iter_init(m, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&args, &interface);
      if (std::strcmp(interface, STATUS_INTERFACE) == 0 && dbus_message_iter_next(&args)) {
        note(any_wish(&args));
        read_status();  // invalidated properties come without values
      }
    }
  } else if (dbus_message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
    read_status();  // the status service came (or went): ask it afresh
  }
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// libdbus's sockets and timers in FLTK's loop.
int fl_events(DBusWatch* w) {
  const unsigned flags = dbus_watch_get_flags(w);
  return ((flags & DBUS_WATCH_READABLE) ? FL_READ : 0) | ((flags & DBUS_WATCH_WRITABLE) ? FL_WRITE : 0);
}

// Drains every queued message. It runs after each socket or timer event, and from dispatch_status
// through a zero timeout.
void dispatch(void*) {
  while (dbus_connection_dispatch(g_watcher.bus) == DBUS_DISPATCH_DATA_REMAINS) {
  }
}

// libdbus reads or writes for this watch, then whatever arrived is dispatched in the same FLTK
// callback.
void fd_ready(FL_SOCKET, void* data) {
  auto* w = static_cast<DBusWatch*>(data);
  const unsigned flags = dbus_watch_get_flags(w);
  dbus_watch_handle(w, flags & (DBUS_WATCH_READABLE | DBUS_WATCH_WRITABLE));
  dispatch(nullptr);
}

// Removed with the same descriptor and event mask it was added with.
void unwatch(DBusWatch* w, void*) { Fl::remove_fd(dbus_watch_get_unix_fd(w), fl_events(w)); }

// A disabled watch is not given to FLTK until it is toggled on. TRUE tells libdbus the watch was
// accepted.
dbus_bool_t watch(DBusWatch* w, void*) {
  if (dbus_watch_get_enabled(w)) Fl::add_fd(dbus_watch_get_unix_fd(w), fl_events(w), fd_ready, w);
  return TRUE;
}

void watch_toggled(DBusWatch* w, void* data) {
  unwatch(w, data);
  watch(w, data);
}

void timeout_due(void* data) {
  auto* t = static_cast<DBusTimeout*>(data);
  // Rescheduled before handling. If handling removes the timeout, untime cancels this new entry;
  // rescheduling afterwards would bring it back. Milliseconds become seconds: 25000 gives 25.0.
  Fl::repeat_timeout(dbus_timeout_get_interval(t) / 1000.0, timeout_due, t);  // libdbus's timeouts repeat
  dbus_timeout_handle(t);
  dispatch(nullptr);
}

void untime(DBusTimeout* t, void*) { Fl::remove_timeout(timeout_due, t); }

dbus_bool_t time(DBusTimeout* t, void*) {
  if (dbus_timeout_get_enabled(t)) Fl::add_timeout(dbus_timeout_get_interval(t) / 1000.0, timeout_due, t);
  return TRUE;
}

void time_toggled(DBusTimeout* t, void* data) {
  untime(t, data);
  time(t, data);
}

// Dispatching is put off to a zero timeout rather than done inside this libdbus callback.
void dispatch_status(DBusConnection*, DBusDispatchStatus status, void*) {
  if (status == DBUS_DISPATCH_DATA_REMAINS) Fl::add_timeout(0.0, dispatch);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool quillora_status_watch(int abi_version, void (*wanted)(void*),
                                                                            void* data) {
  // Refused for a different ABI version, or while a connection is already held, so a second call
  // never replaces the first.
  if (abi_version != quillora::a11y::ABI_VERSION || g_watcher.bus != nullptr) return false;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr) return false;
  DBusError error;
  dbus_error_init(&error);
  // A private connection, opened without the blocking hello of dbus_bus_get:
  // the hello goes out first and nobody waits for its answer.
  DBusConnection* bus = dbus_connection_open_private(address, &error);
  if (bus == nullptr) {
    dbus_error_free(&error);
    return false;
  }
  // A lost session bus must not end the program.
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  // Filled before the callbacks are installed, because those callbacks read g_watcher.bus.
  g_watcher = {bus, wanted, data, false};
  dbus_connection_set_watch_functions(bus, watch, unwatch, watch_toggled, nullptr, nullptr);
  dbus_connection_set_timeout_functions(bus, time, untime, time_toggled, nullptr, nullptr);
  dbus_connection_set_dispatch_status_function(bus, dispatch_status, nullptr, nullptr);
  dbus_connection_add_filter(bus, on_signal, nullptr, nullptr);
  // Hello must be the first message on a private connection. The matches and GetAll queue behind
  // it in order.
  send_to_bus("Hello", nullptr);
  // arg0 keeps only PropertiesChanged signals about the Status interface.
  send_to_bus("AddMatch", "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
                          "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                          "arg0='org.a11y.Status'");
  // NameOwnerChanged for org.a11y.Bus fires whenever that service appears or goes.
  send_to_bus("AddMatch", "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                          "member='NameOwnerChanged',arg0='org.a11y.Bus'");
  // Returns true before any answer arrives; the answer comes through FLTK's loop.
  read_status();
  return true;
}
