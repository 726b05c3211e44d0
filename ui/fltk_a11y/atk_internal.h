#pragma once
// Inside the ATK module: the objects a reader sees, and the module's state.
#include <atk/atk.h>

#include <map>
#include <string>
#include <vector>

#include "ui/fltk_a11y/accessible.h"

namespace quillora::atk_module {

enum class Kind { application, frame, control, dialog, dialog_text, dialog_button };

// One object of the tree: the application, the window, a control (id), the
// message box, its text or one of its buttons (id: the button's index).
struct Node {
  AtkObject parent;
  Kind kind;
  int id;
};

AtkObject* new_node(Kind kind, int id, AtkRole role, AtkObject* parent);
Node* node_of(AtkObject* object);

// The module's picture of the program, read by the objects' functions.
struct Tree {
  a11y::Host* host = nullptr;
  AtkObject* application = nullptr;
  AtkObject* frame = nullptr;
  std::vector<int> order;                      // the controls in reading order
  std::map<int, AtkObject*> controls;
  std::map<int, a11y::ControlFacts> told;      // what readers were last told of each control
  AtkObject* dialog = nullptr;
  std::vector<AtkObject*> dialog_children;     // the text, then the buttons
  std::map<const AtkObject*, std::string> names;  // keeps each returned name alive
  std::map<const AtkObject*, std::string> descriptions;
};
Tree& tree();

// The module's own AtkUtil: the root, global event listeners as emission
// hooks, key listeners; keys go to the listeners with key_listeners_take.
void install_util();
bool key_listeners_take(const a11y::KeyEvent& key);

// The text of a node that has one (UTF-8), and where a character of it lies.
std::string text_of(AtkObject* object);
a11y::Box character_box(AtkObject* object, int offset);
a11y::Box box_of(AtkObject* object);

// The text made valid UTF-8: a broken byte on the bus would end the program.
std::string valid(std::string s);

// Runs a reader's request after the current D-Bus call is answered.
void later(void (*action)(int), int argument);

}  // namespace quillora::atk_module
