// The window as the desktop sees it: named as its desktop file, given the
// launcher's activation, its title bar's state shown as soon as it changes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/fltk/widgets.h"

#ifdef QUILLORA_FLTK_1_4
#include <dlfcn.h>
#include <wayland-client.h>
#include "ui/fltk/wayland_registry.h"
#ifdef QUILLORA_XDG_ACTIVATION
#include "xdg-activation-v1-client-protocol.h"
#endif
#endif

namespace quillora::fltk_ui {

namespace {

std::string g_app_id;

#if defined(QUILLORA_FLTK_1_4) && defined(QUILLORA_XDG_ACTIVATION)
void on_activation_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, xdg_activation_v1_interface.name) != 0) return;
  *static_cast<xdg_activation_v1**>(data) =
      static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}
void on_activation_global_remove(void*, wl_registry*, std::uint32_t) {}

// The launcher's token handed to the compositor's activation interface.
void activate_on_wayland(Fl_Window& window, const char* token) {
  static const wl_registry_listener listener = {on_activation_global, on_activation_global_remove};
  xdg_activation_v1* activation = nullptr;
  PrivateRegistry registry(fl_wl_display(), listener, &activation);
  if (activation == nullptr) return;
  xdg_activation_v1_activate(activation, token, fl_wl_surface(fl_wl_xid(&window)));
  xdg_activation_v1_destroy(activation);
}
#else
void activate_on_wayland(Fl_Window&, const char*) {}
#endif

// X11: the window manager takes the launch's id (and its time) from the
// window's property, also when it comes after the window maps.
void activate_on_x11(Fl_Window& window, const char* id) {
  const Window xid = fl_xid(&window);
  if (fl_display == nullptr || xid == 0) return;
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_STARTUP_ID", False),
                  XInternAtom(fl_display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(id), static_cast<int>(std::strlen(id)));
  XFlush(fl_display);
}

#ifdef QUILLORA_FLTK_1_4
void commit_surface(void* data) {
  Fl::remove_check(commit_surface, data);
  auto* window = static_cast<Fl_Window*>(data);
  if (!window->shown()) return;
  wl_surface_commit(fl_wl_surface(fl_wl_xid(window)));
  wl_display_flush(fl_wl_display());
}
#endif

}  // namespace

void set_app_id(std::string_view app_id) {
  g_app_id = app_id;
  Fl_Window::default_xclass(g_app_id.c_str());
}

void pass_on_activation(Fl_Window& window) {
  const bool wayland = on_wayland();
  const char* name = wayland ? "XDG_ACTIVATION_TOKEN" : "DESKTOP_STARTUP_ID";
  const char* token = std::getenv(name);
  if (token != nullptr && *token != '\0') {
    if (wayland) {
      activate_on_wayland(window, token);
    } else {
      activate_on_x11(window, token);
    }
  }
  // Used once: programs started from here (the browser) must not take it up.
  unsetenv("XDG_ACTIVATION_TOKEN");
  unsetenv("DESKTOP_STARTUP_ID");
}

void show_configured_decoration([[maybe_unused]] Fl_Window& window) {
#ifdef QUILLORA_FLTK_1_4
  if (on_wayland()) Fl::add_check(commit_surface, &window);
#endif
}

}  // namespace quillora::fltk_ui

#ifdef QUILLORA_FLTK_1_4
// FLTK 1.4.3 gives libdecor the program file's name as the Wayland app_id
// (1.4.5 takes the window's class, as on X11): the app_id the program set
// replaces it, so that the desktop matches the window to its desktop file.
extern "C" {
struct libdecor_frame;
void libdecor_frame_set_app_id(libdecor_frame* frame, const char* app_id) {
  using SetAppId = void (*)(libdecor_frame*, const char*);
  static const auto next = reinterpret_cast<SetAppId>(dlsym(RTLD_NEXT, "libdecor_frame_set_app_id"));
  if (next != nullptr) next(frame, quillora::fltk_ui::g_app_id.empty() ? app_id : quillora::fltk_ui::g_app_id.c_str());
}
}
#endif
