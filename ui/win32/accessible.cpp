/*
 * Gives each control window that make_accessible subclasses an IAccessible of its own, wrapping
 * the system's standard proxy for the window's client area. make_accessible keeps a heap copy of
 * the control's facts as the subclass data. On a WM_GETOBJECT for the client object, answer loads
 * oleacc and COM, asks for the standard proxy and wraps it in Accessible. Accessible overrides the
 * role, the state and, for an edit box with a prompt, the name, and forwards every other call to
 * the proxy. The copy is freed at WM_NCDESTROY; each wrapper lives until its last COM reference is
 * released.
 */
#include "ui/win32/accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

#include "ui/accessible_facts.h"
#include "ui/win32/backend_internal.h"

namespace quillora {

namespace {

// oleacc and COM are loaded at the first question of a reader.
struct Oleacc {
  decltype(&CreateStdAccessibleObject) create_std = nullptr;
  decltype(&LresultFromObject) lresult_from_object = nullptr;
};

const Oleacc& oleacc() {
  // Runs once, at the first call. If ole32 is missing or the thread's COM apartment cannot be
  // entered, both functions stay null and every later answer declines.
  static const Oleacc functions = [] {
    const auto co_initialize = system_function<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    if (co_initialize == nullptr || FAILED(co_initialize(nullptr, COINIT_APARTMENTTHREADED))) return Oleacc{};
    return Oleacc{system_function<decltype(&CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject"),
                  system_function<decltype(&LresultFromObject)>(L"oleacc.dll", "LresultFromObject")};
  }();
  return functions;
}

BSTR system_string(const std::wstring& text) {
  static const auto allocate =
      system_function<decltype(&SysAllocStringLen)>(L"oleaut32.dll", "SysAllocStringLen");
  // Returns nullptr when oleaut32 or its allocator is missing, just as on a failed allocation.
  // get_accName then reports E_OUTOFMEMORY.
  return allocate != nullptr ? allocate(text.c_str(), static_cast<UINT>(text.size())) : nullptr;
}

// MSAA's name for each role (ui/accessible_facts.h). A picture, which readers
// on Linux are not shown, keeps its window here: MSAA calls it a graphic.
LONG msaa_role(const ControlDesign& design) {
  switch (a11y::role_of(design)) {
    case a11y::Role::label:
    case a11y::Role::notification: return ROLE_SYSTEM_STATICTEXT;
    case a11y::Role::push_button: return ROLE_SYSTEM_PUSHBUTTON;
    case a11y::Role::entry: return ROLE_SYSTEM_TEXT;
    case a11y::Role::none: break;
  }
  // A role of none falls through to here: a picture box becomes a graphic and everything else the
  // generic client role.
  return design.kind == ControlKind::picture_box ? ROLE_SYSTEM_GRAPHIC : ROLE_SYSTEM_CLIENT;
}

// Out of sight: nothing of the control within its parents' client areas, up
// to the top window's.
bool out_of_sight(HWND hwnd) {
  RECT seen;
  // A window whose rectangle cannot be read counts as in sight.
  if (!GetWindowRect(hwnd, &seen)) return false;
  for (HWND parent = GetAncestor(hwnd, GA_PARENT); parent != nullptr && parent != GetDesktopWindow();
       parent = GetAncestor(parent, GA_PARENT)) {
    RECT client;
    GetClientRect(parent, &client);
    // A RECT is two POINTs, so mapping two points turns the parent's client rectangle into screen
    // coordinates, the same space as seen.
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // IntersectRect narrows seen in place. Each higher ancestor is therefore tested only against
    // what its child parts still show, and an empty intersection at any level means the control is
    // out of sight.
    if (!IntersectRect(&seen, &seen, &client)) return true;
  }
  return false;
}

// Only a VT_I4 CHILDID_SELF counts as the control itself. Any other form of the child id goes to
// the proxy unchanged.
bool self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Everything else is the system proxy's answer.
class Accessible final : public IAccessible {
 public:
  Accessible(IAccessible* system, HWND hwnd, const AccessibleControl& control)
      : system_(system), hwnd_(hwnd), control_(control) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // Any other interface comes from the proxy itself, so the caller then holds the proxy's
    // pointer and not this wrapper.
    return system_->QueryInterface(riid, out);  // IOleWindow, IEnumVARIANT
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // When the count reaches zero, the wrapper drops the one proxy reference it was given and
    // deletes itself. The destructor is private, so Release is the only way to free it.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      system_->Release();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // Children and a null out-pointer get the proxy's answer, whatever that may be.
    if (!self(child) || role == nullptr) return system_->get_accRole(child, role);
    role->vt = VT_I4;
    role->lVal = msaa_role(*control_.design);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT hr = system_->get_accState(child, state);
    // Starts from the proxy's state and changes it only for the control itself and only when the
    // state is a VT_I4 bit set. Focusable is cleared where the design forbids it, and off-screen
    // is added while out_of_sight holds.
    if (FAILED(hr) || !self(child) || state->vt != VT_I4) return hr;
    if (!control_.design->focusable) state->lVal &= ~STATE_SYSTEM_FOCUSABLE;
    if (out_of_sight(hwnd_)) state->lVal |= STATE_SYSTEM_OFFSCREEN;
    return hr;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return system_->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
    return system_->GetTypeInfo(i, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
    return system_->GetIDsOfNames(riid, names, n, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* info, UINT* arg) override {
    return system_->Invoke(id, riid, lcid, flags, params, result, info, arg);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return system_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return system_->get_accChildCount(n); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return system_->get_accChild(child, out);
  }
  // The prompt's text, shown or not: the system would look for a label only
  // among the shown ones, and find the error line once the prompt is hidden.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!self(child) || name == nullptr || control_.prompt == nullptr) return system_->get_accName(child, name);
    const std::wstring text = window_text(control_.prompt);
    *name = system_string(text);
    // The prompt's text is read at each call, so a caption changed at run time becomes the name at
    // once.
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return system_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return system_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return system_->get_accHelp(child, text); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return system_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return system_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return system_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return system_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT child) override {
    return system_->accLocation(x, y, w, h, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return system_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return system_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return system_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return system_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_->put_accValue(child, value);
  }

 private:
  ~Accessible() = default;

  IAccessible* system_;
  HWND hwnd_;
  AccessibleControl control_;
  // Starts at 1 for the reference the creator holds.
  LONG references_ = 1;
};

LRESULT answer(HWND hwnd, WPARAM wp, const AccessibleControl& control) {
  const Oleacc& f = oleacc();
  IAccessible* system = nullptr;
  if (f.create_std == nullptr || f.lresult_from_object == nullptr ||
      FAILED(f.create_std(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&system)))) {
    // Returning 0 lets the subclass pass the message on, so the window gives its default answer.
    return 0;
  }
  auto* accessible = new Accessible(system, hwnd, control);
  const LRESULT result = f.lresult_from_object(__uuidof(IAccessible), wp, accessible);
  // LresultFromObject takes its own reference to the wrapper, so the creator's reference is
  // dropped here. If the call failed, this frees the wrapper and its proxy.
  accessible->Release();  // the result holds its own reference
  return result;
}

LRESULT CALLBACK accessible_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* control = reinterpret_cast<AccessibleControl*>(data);
  // The object id is a 32-bit value, whatever the width of lp.
  if (msg == WM_GETOBJECT && static_cast<LONG>(lp) == OBJID_CLIENT) {
    // A zero result falls through to DefSubclassProc like any other message.
    if (const LRESULT result = answer(hwnd, wp, *control)) return result;
  }
  // WM_NCDESTROY is the window's last message: the subclass is removed and the kept copy freed,
  // and the message still goes on to the default procedure.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, accessible_subclass, 0);
    delete control;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void make_accessible(HWND hwnd, const AccessibleControl& control) {
  // The copy outlives the caller's argument and belongs to the subclass. It is freed here only
  // when the subclass cannot be set.
  auto* kept = new AccessibleControl(control);
  if (!SetWindowSubclass(hwnd, accessible_subclass, 0, reinterpret_cast<DWORD_PTR>(kept))) delete kept;
}

}  // namespace quillora
