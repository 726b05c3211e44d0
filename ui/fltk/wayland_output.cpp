// The screen's size as the compositor counts it. FLTK 1.4.3 divides an
// output's mode by the whole scale the compositor announces, which at a
// fractional scale (150 % announced as 2) is smaller than the real one:
// xdg-output gives the output's size in logical pixels itself.
#include <cstring>

#include "ui/fltk/widgets.h"

#if defined(QUILLORA_FLTK_1_4) && defined(QUILLORA_XDG_OUTPUT)
#include <wayland-client.h>

#include "ui/fltk/wayland_registry.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#endif

namespace quillora::fltk_ui {

#if defined(QUILLORA_FLTK_1_4) && defined(QUILLORA_XDG_OUTPUT)
namespace {

struct Globals {
  int outputs = 0;
  wl_output* output = nullptr;  // the first
  zxdg_output_manager_v1* manager = nullptr;
  LogicalSize mode{0, 0};  // its current mode, in its pixels
};

// The output bound at version 3, which can be released: one left bound would
// take part in the window's enter events, which FLTK reads as its own outputs.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto& g = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_output_interface.name) == 0 && g.outputs++ == 0 && version >= 3) {
    g.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 3));
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && g.manager == nullptr) {
    g.manager = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
  }
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

void on_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                 const char*, std::int32_t) {}
void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) static_cast<Globals*>(data)->mode = {width, height};
}
void on_output_done(void*, wl_output*) {}
void on_scale(void*, wl_output*, std::int32_t) {}
void on_output_name(void*, wl_output*, const char*) {}
void on_output_description(void*, wl_output*, const char*) {}

void on_position(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void on_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  *static_cast<std::optional<LogicalSize>*>(data) = LogicalSize{width, height};
}
void on_done(void*, zxdg_output_v1*) {}
void on_name(void*, zxdg_output_v1*, const char*) {}
void on_description(void*, zxdg_output_v1*, const char*) {}

}  // namespace

std::optional<LogicalSize> wayland_output_size() {
  wl_display* display = fl_wl_display();
  if (display == nullptr) return std::nullopt;
  static const wl_registry_listener registry_listener = {on_global, on_global_remove};
  Globals g;
  PrivateRegistry registry(display, registry_listener, &g);
  std::optional<LogicalSize> size;
  if (g.outputs == 1 && g.output != nullptr && g.manager != nullptr) {
    static const wl_output_listener mode_listener = {on_geometry, on_mode, on_output_done, on_scale, on_output_name,
                                                     on_output_description};
    wl_output_add_listener(g.output, &mode_listener, &g);
    zxdg_output_v1* output = zxdg_output_manager_v1_get_xdg_output(g.manager, g.output);
    static const zxdg_output_v1_listener output_listener = {on_position, on_size, on_done, on_name, on_description};
    zxdg_output_v1_add_listener(output, &output_listener, &size);
    registry.roundtrip();
    zxdg_output_v1_destroy(output);
    // A compositor that lays its outputs out in their own pixels (mutter
    // without fractional scaling) gives that size: FLTK's count is right there.
    if (size && size->width >= g.mode.width && size->height >= g.mode.height) size.reset();
  }
  if (g.manager != nullptr) zxdg_output_manager_v1_destroy(g.manager);
  if (g.output != nullptr) wl_output_release(g.output);
  return size;
}
#else
std::optional<LogicalSize> wayland_output_size() { return std::nullopt; }
#endif

}  // namespace quillora::fltk_ui
