/*
 * Makes the process DPI aware and reads DPI values and DPI-scaled sizes. Each function looks up
 * the newest system call at its first use and falls back to older ones where it is missing. The
 * last fallback is the screen's LOGPIXELSX, or 96.
 */
#include "ui/win32/dpi.h"

#include "ui/win32/backend_internal.h"

namespace quillora {

namespace {

// shcore's values: PROCESS_PER_MONITOR_DPI_AWARE, MDT_EFFECTIVE_DPI.
constexpr int PER_MONITOR_AWARE = 2;
constexpr int EFFECTIVE_DPI = 0;

UINT monitor_dpi(HMONITOR monitor);

UINT monitor_dpi(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto get = system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  // Falls back to the system DPI when shcore or the monitor is missing, the call fails, or it
  // reports 0.
  if (get != nullptr && monitor != nullptr && SUCCEEDED(get(monitor, EFFECTIVE_DPI, &x, &y)) && x > 0) return x;
  return system_dpi();
}

}  // namespace

UINT system_dpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  // Falls back to 96 when the device reports no positive value.
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void become_dpi_aware() {
  using ContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  using AwarenessFn = HRESULT(WINAPI*)(int);
  using AwareFn = BOOL(WINAPI*)();
  // Tries per-monitor v2 awareness first, then shcore's per-monitor awareness, then plain system
  // awareness. Once a newer call is found, the older ones are not tried.
  if (const auto context = system_function<ContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // Refused when the manifest has set it already, as it should have.
    if (context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) || GetLastError() == ERROR_ACCESS_DENIED) return;
  }
  if (const auto awareness = system_function<AwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
    awareness(PER_MONITOR_AWARE);
    return;
  }
  if (const auto aware = system_function<AwareFn>(L"user32.dll", "SetProcessDPIAware")) aware();
}

UINT primary_dpi() {
  const POINT origin{0, 0};
  return monitor_dpi(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY));
}

UINT window_dpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get = system_function<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (get != nullptr) {
    // A zero from GetDpiForWindow falls through to the monitor's DPI.
    if (const UINT dpi = get(window)) return dpi;
  }
  return monitor_dpi(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

int system_metric(int index, UINT dpi) {
  using MetricFn = int(WINAPI*)(int, UINT);
  static const auto get = system_function<MetricFn>(L"user32.dll", "GetSystemMetricsForDpi");
  if (get != nullptr) return get(index, dpi);
  // Scales the system-DPI metric. For example, a metric of 20 at 96 DPI asked for 144 gives
  // MulDiv(20, 144, 96) = 30.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(system_dpi()));
}

SIZE outer_size(int client_width, int client_height, DWORD style, DWORD ex_style, UINT dpi) {
  using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = system_function<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT r{0, 0, client_width, client_height};
  // Without AdjustWindowRectExForDpi, or when it fails, the frame is measured at the system DPI,
  // whatever dpi was passed.
  if (adjust == nullptr || !adjust(&r, style, FALSE, ex_style, dpi)) AdjustWindowRectEx(&r, style, FALSE, ex_style);
  // Gives the outer size for the client size. A client of 400 by 300 with a border of 8 and a
  // caption of 31 becomes 416 by 339.
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace quillora
