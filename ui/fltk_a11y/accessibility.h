#pragma once
// The program's side of accessibility: nothing at all unless the session has
// a bus; then a small module watches whether the session wants a screen
// reader served, and only then is the module that speaks to readers loaded.
// The backend tells what changed; each call is a no-op while that is off.
#include "ui/fltk_a11y/accessible.h"

namespace quillora::a11y {

class Accessibility {
 public:
  // Starts watching the session's wish without waiting for any answer.
  void start(Host& host);
  bool on() const { return listener_ != nullptr; }

  void text_changed(int id) {
    if (listener_) listener_->text_changed(id);
  }
  void focus_changed(int id) {
    if (listener_) listener_->focus_changed(id);
  }
  void layout_changed() {
    if (listener_) listener_->layout_changed();
  }
  void dialog_opened() {
    if (listener_) listener_->dialog_opened();
  }
  void dialog_closed() {
    if (listener_) listener_->dialog_closed();
  }
  bool key_event(const KeyEvent& key) { return listener_ != nullptr && listener_->key_event(key); }

 private:
  static void wanted(void* self);
  void load_reader_module();

  Host* host_ = nullptr;
  Listener* listener_ = nullptr;
  bool tried_ = false;
};

// Whether a session bus address may be used without starting anything:
// only addresses to connect to, never one that launches a bus.
bool bus_address_usable(const char* address);

}  // namespace quillora::a11y
