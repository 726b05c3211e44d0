// The compositor's globals looked up on an event queue of our own, so that
// none of FLTK's events are dispatched while we wait for its answers.
#pragma once

#ifdef QUILLORA_FLTK_1_4
#include <wayland-client.h>

namespace quillora::fltk_ui {

class PrivateRegistry {
 public:
  // Announces the globals to LISTENER with DATA before it returns.
  PrivateRegistry(wl_display* display, const wl_registry_listener& listener, void* data)
      : display_(display),
        queue_(wl_display_create_queue(display)),
        wrapper_(static_cast<wl_display*>(wl_proxy_create_wrapper(display))) {
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    registry_ = wl_display_get_registry(wrapper_);
    wl_registry_add_listener(registry_, &listener, data);
    roundtrip();
  }
  ~PrivateRegistry() {
    wl_registry_destroy(registry_);
    wl_proxy_wrapper_destroy(wrapper_);
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }
  PrivateRegistry(const PrivateRegistry&) = delete;
  PrivateRegistry& operator=(const PrivateRegistry&) = delete;

  // The answers to every request made so far on objects bound from it.
  void roundtrip() { wl_display_roundtrip_queue(display_, queue_); }

 private:
  wl_display* display_;
  wl_event_queue* queue_;
  wl_display* wrapper_;
  wl_registry* registry_ = nullptr;
};

}  // namespace quillora::fltk_ui
#endif
