#include "ui/fltk_a11y/accessibility.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/program_folder.h"

#ifndef QUILLORA_MODULE_DIR
#define QUILLORA_MODULE_DIR "../lib/quillora"
#endif

namespace quillora::a11y {

namespace {

// The modules' folder, relative to the program file: the same in the build
// tree and wherever the program is installed.
std::string module_path(const char* file) {
  const std::string dir = program_folder();
  if (dir.empty()) return {};
  return dir + QUILLORA_MODULE_DIR + "/" + file;
}

void* symbol_of(const char* file, const char* entry) {
  const std::string path = module_path(file);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "quillora: accessibility is off: %s\n", dlerror());
    return nullptr;
  }
  void* found = dlsym(module, entry);
  if (found == nullptr) std::fprintf(stderr, "quillora: accessibility is off: %s has no %s\n", path.c_str(), entry);
  return found;  // modules stay loaded: their libraries keep state and threads of their own
}

}  // namespace

bool bus_address_usable(const char* address) {
  if (address == nullptr || *address == '\0') return false;
  // A list of alternatives separated by ';': each must be one to connect to.
  std::string_view rest(address);
  while (!rest.empty()) {
    const std::string_view entry = rest.substr(0, rest.find(';'));
    rest = entry.size() < rest.size() ? rest.substr(entry.size() + 1) : std::string_view{};
    if (entry.empty()) continue;
    if (!entry.starts_with("unix:") && !entry.starts_with("tcp:") && !entry.starts_with("nonce-tcp:")) return false;
  }
  return true;
}

void Accessibility::start(Host& host) {
  host_ = &host;
  if (!bus_address_usable(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) return;
  auto watch = reinterpret_cast<StatusWatch>(symbol_of(STATUS_MODULE_FILE, STATUS_MODULE_ENTRY));
  if (watch != nullptr) watch(ABI_VERSION, &Accessibility::wanted, this);
}

void Accessibility::wanted(void* self) { static_cast<Accessibility*>(self)->load_reader_module(); }

void Accessibility::load_reader_module() {
  if (tried_) return;
  tried_ = true;
  auto begin = reinterpret_cast<AtkStart>(symbol_of(ATK_MODULE_FILE, ATK_MODULE_ENTRY));
  if (begin != nullptr) listener_ = begin(ABI_VERSION, host_);
}

}  // namespace quillora::a11y
