#pragma once
// What the desktop program and its accessibility module say to each other.
// Text here is UTF-8, converted from code page 936 by the program before it
// crosses (a screen reader's bus refuses anything else); offsets in text count
// characters, not bytes. The module is built from this same tree: ABI_VERSION
// only guards against a module left over from another build.
#include <optional>
#include <string>
#include <vector>

#include "ui/accessible_role.h"

namespace quillora::a11y {

inline constexpr int ABI_VERSION = 2;
inline constexpr const char* ATK_MODULE_FILE = "a11y-atk.so";
inline constexpr const char* ATK_MODULE_ENTRY = "quillora_atk_start";
inline constexpr const char* STATUS_MODULE_FILE = "a11y-status.so";
inline constexpr const char* STATUS_MODULE_ENTRY = "quillora_status_watch";


struct Box {
  int x = 0, y = 0, width = 0, height = 0;  // screen pixels
};

struct ControlFacts {
  Role role = Role::none;
  std::string name;
  std::string text;        // as drawn; lines end in '\n'
  bool showing = false;    // shown, and inside the window: not on the page moved away
  bool focusable = false;
  bool focused = false;
  bool editable = false;
  bool multi_line = false;
  int caret = -1;          // characters, for an edit box
  std::optional<int> labelled_by;  // the control whose text names this one
  std::optional<int> label_for;    // the control this one names
  Box box;
};

struct DialogFacts {
  std::string title, text;
  std::vector<std::string> buttons;
  int focused = -1;  // the button with the focus
  Box box, text_box;
  std::vector<Box> button_boxes;
};

struct KeyEvent {
  bool press = true;
  unsigned state = 0;    // X modifier mask
  unsigned keysym = 0;
  unsigned keycode = 0;  // the hardware one
  unsigned time_ms = 0;
  std::string text;      // what the key types, UTF-8
};

// What the module asks of the program.
class Host {
 public:
  virtual std::string title() const = 0;
  virtual Box window_box() const = 0;
  virtual std::vector<int> controls() const = 0;  // in reading order, top to bottom, left to right
  virtual ControlFacts control(int id) const = 0;
  // Where the character at offset is drawn; width 0 when it is not.
  virtual Box character_box(int id, int offset) const = 0;
  virtual const DialogFacts* dialog() const = 0;  // nullptr when no message box is open
  // A reader's actions, run from the program's loop after the request is answered.
  virtual void click(int id) = 0;
  virtual void focus(int id) = 0;
  virtual void click_dialog_button(int index) = 0;

 protected:
  ~Host() = default;
};

// What the program tells the module.
class Listener {
 public:
  virtual void text_changed(int id) = 0;  // caption or content, or an edit box's caret
  virtual void focus_changed(int id) = 0;
  virtual void layout_changed() = 0;      // places, sizes, visibility: the pages switched
  virtual void dialog_opened() = 0;
  virtual void dialog_closed() = 0;
  // Before the program sees the key; true when a reader took it (a command of its own).
  virtual bool key_event(const KeyEvent& key) = 0;

 protected:
  ~Listener() = default;
};

// The modules' entry points (C linkage, found with dlsym).
using AtkStart = Listener* (*)(int abi_version, Host* host);
// Calls wanted(data) once, from the program's loop, when the session asks for
// accessibility; false when it cannot watch (no usable session bus).
using StatusWatch = bool (*)(int abi_version, void (*wanted)(void* data), void* data);

}  // namespace quillora::a11y
