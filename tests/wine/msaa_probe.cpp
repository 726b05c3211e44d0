// The program's window, built through the Win32 backend in this process and
// read back through MSAA as a screen reader reads it. Wine's accessibility
// proxies for standard controls do not cross processes, so the reader runs
// here, on a thread of its own, while the program's thread runs the window;
// it acts as a user would, with the messages the user's actions send.
// Prints one "ok - ..." or "not ok - ..." line per check (UTF-8), the
// readings as "# ..." lines, and exits with the number of failed checks.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "app/app.h"
#include "text/fatal_error.h"
#include "ui/win32/win32_backend.h"

using namespace quillora;

namespace {

int failures = 0;

std::string utf8(std::wstring_view w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  std::string line;
  for (char c : s) {
    if (c != '\r') line += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return line;
}

std::wstring from_cp936(std::string_view s) {
  const int n = MultiByteToWideChar(936, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

void check(bool ok, const std::string& what, const std::string& got = "") {
  std::printf("%s - %s%s\n", ok ? "ok" : "not ok", what.c_str(), ok || got.empty() ? "" : (" (got " + got + ")").c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

// What a screen reader gets from a window's client object.
struct Reading {
  bool found = false;
  std::wstring name, value;
  long role = 0, state = 0;
};

Reading read_client(HWND hwnd) {
  Reading r;
  IAccessible* acc = nullptr;
  const HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&acc));
  if (FAILED(hr) || acc == nullptr) return r;
  r.found = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (acc->get_accName(self, &text) == S_OK && text != nullptr) r.name = text;
  SysFreeString(text);
  text = nullptr;
  if (acc->get_accValue(self, &text) == S_OK && text != nullptr) r.value = text;
  SysFreeString(text);
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(acc->get_accRole(self, &v)) && v.vt == VT_I4) r.role = v.lVal;
  VariantClear(&v);
  if (SUCCEEDED(acc->get_accState(self, &v)) && v.vt == VT_I4) r.state = v.lVal;
  VariantClear(&v);
  acc->Release();
  return r;
}

std::string role_text(long role) {
  wchar_t buffer[80] = L"";
  GetRoleTextW(static_cast<DWORD>(role), buffer, 80);
  return utf8(buffer);
}

bool away(const Reading& r) { return (r.state & (STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_INVISIBLE)) != 0; }

std::wstring window_text(HWND h) {
  std::wstring w(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  w.resize(static_cast<std::size_t>(GetWindowTextW(h, w.data(), static_cast<int>(w.size()))));
  return w;
}

bool ours(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid == GetCurrentProcessId();
}

// The program's window and its controls by design name (the backend numbers
// each control window 1000 + its design index).
struct Window {
  HWND main = nullptr;
  std::map<std::wstring, HWND> controls;

  HWND operator[](const wchar_t* name) const {
    const auto it = controls.find(name);
    return it == controls.end() ? nullptr : it->second;
  }
};

BOOL CALLBACK add_control(HWND h, LPARAM p) {
  auto& w = *reinterpret_cast<Window*>(p);
  const auto id = static_cast<std::size_t>(GetDlgCtrlID(h) - 1000);
  const auto& controls = 窗口1_design().controls;
  if (id < controls.size()) w.controls[from_cp936(controls[id].name)] = h;
  return TRUE;
}

Window find_window() {
  Window w;
  wait_until([&w] {
    HWND h = FindWindowW(L"Quillora", nullptr);
    if (h == nullptr || !ours(h) || !IsWindowVisible(h)) return false;
    w.main = h;
    return true;
  });
  if (w.main != nullptr) EnumChildWindows(w.main, add_control, reinterpret_cast<LPARAM>(&w));
  return w;
}

void dump(const Window& w, const char* stage) {
  std::printf("# %s: stacking, the top first:", stage);
  for (HWND h = GetWindow(w.main, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    for (const auto& [name, control] : w.controls) {
      if (control == h) std::printf(" %s", utf8(name).c_str());
    }
  }
  std::printf("\n");
  for (const auto& [name, h] : w.controls) {
    const Reading r = read_client(h);
    std::printf("# %s: %s: %s, name \"%s\", value \"%s\", state 0x%lx\n", stage, utf8(name).c_str(),
                role_text(r.role).c_str(), utf8(r.name).c_str(), utf8(r.value).c_str(), r.state);
  }
  std::fflush(stdout);
}

constexpr const wchar_t* PROMPT = L"出生日期,如19860121";
constexpr const wchar_t* REFUSED = L"请按正确的格式填写，如19890121, 1-9月/日请用01-09表示.";
constexpr const wchar_t* STARTED = L"已开始计算，结果每秒更新一次。";

// Every control as a reader meets it. name nullptr: a value of the present,
// checked on its own. The entry page's controls are in view there, the
// others on the result page.
struct Expected {
  const wchar_t* control;
  long role;
  const wchar_t* name;
  bool entry_page;
};
const Expected CONTROLS[] = {
    {L"日期编辑框", ROLE_SYSTEM_TEXT, PROMPT, true},  // named by the prompt over it
    {L"标签1", ROLE_SYSTEM_STATICTEXT, PROMPT, true},
    {L"标签2", ROLE_SYSTEM_STATICTEXT, L"", true},
    {L"计算按钮", ROLE_SYSTEM_PUSHBUTTON, L"开始计算", true},
    {L"图片框1", ROLE_SYSTEM_GRAPHIC, L"", true},  // pictures: unnamed graphics
    {L"图片框2", ROLE_SYSTEM_GRAPHIC, L"", false},
    {L"图片框3", ROLE_SYSTEM_GRAPHIC, L"", false},
    {L"标签3", ROLE_SYSTEM_STATICTEXT, L"你已经", false},
    {L"标签4", ROLE_SYSTEM_STATICTEXT, nullptr, false},
    {L"标签5", ROLE_SYSTEM_STATICTEXT, L"你已经存在了", false},
    {L"标签6", ROLE_SYSTEM_STATICTEXT, nullptr, false},
    {L"未来按钮", ROLE_SYSTEM_PUSHBUTTON, L"返回", false},
    {L"未来", ROLE_SYSTEM_PUSHBUTTON, L"未来", false},
};

std::string described(const Reading& r) {
  char state[16];
  std::snprintf(state, sizeof state, "0x%lx", r.state);
  return role_text(r.role) + " \"" + utf8(r.name) + "\" " + state;
}

// Names and roles of every control, and which page is out of sight: its
// controls off-screen, those in view neither off-screen nor hidden (but for
// the prompt, hidden once the box has content).
void check_page(const Window& w, bool entry_page, const std::string& page) {
  for (const Expected& e : CONTROLS) {
    const Reading r = read_client(w[e.control]);
    const std::string what = page + ": " + utf8(e.control);
    check(r.found && r.role == e.role && (e.name == nullptr || r.name == e.name), what + " named and of its role",
          described(r));
    const bool hint = std::wstring_view(e.control) == L"标签1" && !IsWindowVisible(w[e.control]);
    if (e.entry_page == entry_page) {
      check(hint || !away(r), what + " in view", described(r));
    } else {
      check((r.state & STATE_SYSTEM_OFFSCREEN) != 0, what + " off-screen", described(r));
    }
  }
}

// The name a reader reads and the caption the label shows now: one second's
// reading of both (a tick may fall between two reads).
bool reads_current_caption(HWND label, std::wstring& name) {
  return wait_until([&] {
    const std::wstring before = window_text(label);
    name = read_client(label).name;
    return name == before && name == window_text(label) && !name.empty();
  }, 3000);
}

// "N 年", "N 月" ... "N 秒", a blank line between two.
bool seven_counts(const std::wstring& report) {
  std::wstring pattern;
  for (const wchar_t* unit : {L"年", L"月", L"周", L"天", L"小时", L"分钟", L"秒"}) {
    pattern += std::wstring(pattern.empty() ? L"" : L"\r\n\r\n") + L"[0-9]+ " + unit;
  }
  return std::regex_match(report, std::wregex(pattern));
}

void check_result_values(const Window& w) {
  std::wstring age, report;
  check(reads_current_caption(w[L"标签4"], age) && age.ends_with(L"岁了"), "the age line reads its caption",
        utf8(age));
  check(reads_current_caption(w[L"标签6"], report) && seven_counts(report), "the report reads its seven counts",
        utf8(report));
  // The next tick's counts, read as they are shown.
  std::wstring later;
  check(wait_until([&] { return reads_current_caption(w[L"标签6"], later) && later != report; }, 3000),
        "the report reads the next second's counts", utf8(later));
}

// The system's message box, read as a reader reads it: the text and a button.
void check_message_box(HWND box) {
  bool text = false, button = false;
  for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    const Reading r = read_client(c);
    std::printf("# message box: %s\n", described(r).c_str());
    text = text || r.name == STARTED;
    button = button || (GetWindowLongPtrW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  }
  check(text && button, "the message box reads its text and has its button");
}

void press(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

HWND message_box() {
  HWND found = nullptr;
  wait_until([&found] {
    found = FindWindowW(L"#32770", nullptr);
    return found != nullptr && ours(found) && IsWindowVisible(found);
  });
  return found != nullptr && ours(found) ? found : nullptr;
}

bool in_view(const Window& w, const wchar_t* control) {
  RECT r, client;
  GetWindowRect(w[control], &r);
  GetClientRect(w.main, &client);
  MapWindowPoints(w.main, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return IntersectRect(&r, &r, &client);
}

void read_window() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const Window w = find_window();
  check(w.main != nullptr && w.controls.size() == std::size(CONTROLS), "the window and its 13 control windows");
  if (w.main == nullptr || w.controls.size() != std::size(CONTROLS)) {
    if (w.main != nullptr) PostMessageW(w.main, WM_CLOSE, 0, 0);
    return;
  }
  dump(w, "entry page");
  check_page(w, true, "entry page");
  // Where the system's proxies and UI Automation look for an edit box's label.
  check(GetWindow(w[L"日期编辑框"], GW_HWNDPREV) == w[L"标签1"], "the prompt lies just above the box");

  // An empty box refused: the error line reads the sentence.
  press(w[L"计算按钮"]);
  check(wait_until([&w] { return read_client(w[L"标签2"]).name == REFUSED; }), "the error line reads the refusal",
        utf8(read_client(w[L"标签2"]).name));

  // A click on the prompt, the date typed: the box keeps its name, with the date as its value.
  SendMessageW(w[L"标签1"], WM_LBUTTONDOWN, MK_LBUTTON, 0);
  for (wchar_t c : std::wstring(L"19900615")) SendMessageW(w[L"日期编辑框"], WM_CHAR, c, 1);
  const Reading box = read_client(w[L"日期编辑框"]);
  check(box.name == PROMPT && box.value == L"19900615" && (box.state & STATE_SYSTEM_FOCUSED) != 0,
        "the focused box, its prompt hidden, keeps its name and reads the date", described(box) + " " + utf8(box.value));

  press(w[L"计算按钮"]);
  const HWND message = message_box();
  check(message != nullptr, "the message box opens");
  if (message != nullptr) {
    check_message_box(message);
    PostMessageW(message, WM_COMMAND, IDOK, 0);
  }
  check(wait_until([&w] { return in_view(w, L"标签6") && !in_view(w, L"计算按钮"); }), "the result page in view");
  dump(w, "result page");
  check_page(w, false, "result page");
  check_result_values(w);

  press(w[L"未来按钮"]);
  check(wait_until([&w] { return in_view(w, L"计算按钮") && !in_view(w, L"标签6"); }), "the entry page in view again");
  check_page(w, true, "entry page again");
  check(read_client(w[L"日期编辑框"]).value == L"19900615", "the box still reads the date");
  PostMessageW(w.main, WM_CLOSE, 0, 0);
}

}  // namespace

int main() {
  Win32Backend backend(GetModuleHandleW(nullptr));
  install_backend(&backend);
  set_fatal_error_hook(Win32Backend::show_fatal);
  std::thread reader([] {
    read_window();
    CoUninitialize();
  });
  启动子程序();
  reader.join();
  std::printf("%d failed\n", failures);
  return failures;
}
