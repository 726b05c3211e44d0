#pragma once
// GLib's default main context, run from FLTK's loop: its file descriptors are
// watched by FLTK and its next timeout is an FLTK timeout, so the screen
// reader's bus is served without a thread and without polling.
namespace quillora::glib_loop {

void start();
// Something may have been queued (a signal sent to a reader): run the context soon.
void poke();

}  // namespace quillora::glib_loop
