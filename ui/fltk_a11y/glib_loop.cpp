/*
 * Runs GLib's default main context inside FLTK's event loop. run dispatches whatever GLib has
 * ready, then hands the context's descriptors and next timeout to FLTK through watch, so FLTK
 * calls run again when a descriptor is ready or the timeout expires. poke asks for a run from the
 * FLTK loop, folding repeated requests into one until that run starts, and start runs once
 * directly.
 */
#include "ui/fltk_a11y/glib_loop.h"

#include <FL/Fl.H>
#include <glib.h>

#include <vector>

namespace quillora::glib_loop {

namespace {

std::vector<GPollFD> g_watched;  // what FLTK watches for GLib now
bool g_poked = false;

int fl_events(gushort events) {
  // Input, hang-up and error all wake as readable.
  return ((events & (G_IO_IN | G_IO_HUP | G_IO_ERR)) ? FL_READ : 0) | ((events & G_IO_OUT) ? FL_WRITE : 0) |
         ((events & G_IO_PRI) ? FL_EXCEPT : 0);
}

void run(void* = nullptr);
void fd_ready(FL_SOCKET, void*) { run(); }

bool same(const std::vector<GPollFD>& a, const std::vector<GPollFD>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].fd != b[i].fd || a[i].events != b[i].events) return false;
  }
  return true;
}

void watch(const std::vector<GPollFD>& fds, int timeout_ms) {
  // Descriptors are re-registered only when the set changes.
  if (!same(fds, g_watched)) {
    for (const GPollFD& p : g_watched) Fl::remove_fd(p.fd, fl_events(p.events));
    for (const GPollFD& p : fds) Fl::add_fd(p.fd, fl_events(p.events), fd_ready, nullptr);
    g_watched = fds;
  }
  Fl::remove_timeout(run);
  if (timeout_ms >= 0) Fl::add_timeout(timeout_ms / 1000.0, run);
}

// Dispatches what is ready, a few rounds at most, then waits in FLTK on the
// descriptors and the timeout of the last round.
void run(void*) {
  g_poked = false;
  GMainContext* context = g_main_context_default();
  // If another thread owns the context, nothing is dispatched and no wake-up is scheduled.
  if (!g_main_context_acquire(context)) return;
  std::vector<GPollFD> fds(8);
  gint timeout_ms = -1;
  bool ready = true;
  for (int round = 0; round < 8 && ready; ++round) {
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint n;
    fds.resize(fds.capacity());
    // The query returns how many descriptors it needs; the buffer grows and is queried again until
    // they fit.
    while ((n = g_main_context_query(context, priority, &timeout_ms, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size())) {
      fds.resize(static_cast<std::size_t>(n));
    }
    fds.resize(static_cast<std::size_t>(n));
    g_poll(fds.data(), static_cast<guint>(fds.size()), 0);
    ready = g_main_context_check(context, priority, fds.data(), n);
    if (ready) g_main_context_dispatch(context);
  }
  g_main_context_release(context);
  for (GPollFD& p : fds) p.revents = 0;
  // Still ready after eight rounds means come back at once; otherwise wait for GLib's timeout, -1
  // meaning none.
  watch(fds, ready ? 0 : timeout_ms);
}

}  // namespace

void start() { run(); }

void poke() {
  if (g_poked) return;
  g_poked = true;
  Fl::add_timeout(0.0, run);
}

}  // namespace quillora::glib_loop
