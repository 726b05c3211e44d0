#!/usr/bin/python3
"""Drives a headless GNOME Shell over its session bus, one command a line on
standard input, each answered by one line ("done", or the answer):
  ready?              whether the shell answers, its overview left ("yes"/"no")
  windows             the shell's windows as JSON (GetWindows: app-id, title, has-focus, size)
  shot FILE           the focused window's content, as PNG
  screen FILE         the whole screen, as PNG
  key NAME [NAME...]  keys pressed together, then let go (evdev names below)
  type TEXT           digits and lower-case letters, one key after another
  scale N             the monitor's scale (its first mode)
The shell answers screenshots and the list of windows only to names it
knows: this process owns two of them."""
import sys

from gi.repository import Gio, GLib

KEYS = {"Escape": 1, "Tab": 15, "space": 57, "Return": 28, "Alt": 56, "F4": 62}
KEYS.update({str(d): 2 + (d - 1) % 10 for d in range(1, 11)})
KEYS["0"] = 11
for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    KEYS.update({c: first + i for i, c in enumerate(row)})

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 20000).unpack()


def own(name):
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         GLib.Variant("(su)", (name, 4)), "(u)")


class Keyboard:
    def __init__(self):
        rd = "org.gnome.Mutter.RemoteDesktop"
        (session,) = call(rd, "/org/gnome/Mutter/RemoteDesktop", rd, "CreateSession", None, "(o)")
        self.session = session
        call(rd, session, rd + ".Session", "Start")

    def keys(self, codes):
        for pressed, order in ((True, codes), (False, reversed(codes))):
            for code in order:
                call("org.gnome.Mutter.RemoteDesktop", self.session, "org.gnome.Mutter.RemoteDesktop.Session",
                     "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))


def windows():
    import json
    (found,) = call("org.gnome.Shell", "/org/gnome/Shell/Introspect", "org.gnome.Shell.Introspect",
                    "GetWindows", None, "(a{ta{sv}})")
    return json.dumps([dict(props, id=wid) for wid, props in sorted(found.items())], ensure_ascii=False)


def overview_left():
    (value,) = call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")), "(v)")
    return not value


def shot(path, whole=False):
    method, args = ("Screenshot", (False, False, path)) if whole else ("ScreenshotWindow", (True, False, False, path))
    ok, _ = call("org.gnome.Shell", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                 method, GLib.Variant("(bbs)" if whole else "(bbbs)", args), "(bs)")
    if not ok:
        raise RuntimeError("no screenshot")


def set_scale(scale):
    dc = "org.gnome.Mutter.DisplayConfig"
    serial, monitors, logical, _ = call(dc, "/org/gnome/Mutter/DisplayConfig", dc, "GetCurrentState", None,
                                        "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    spec, modes, _ = monitors[0]
    mode = next((m for m in modes if m[6].get("is-current")), modes[0])
    config = [(0, 0, scale, 0, True, [(spec[0], mode[0], {})])]
    call(dc, "/org/gnome/Mutter/DisplayConfig", dc, "ApplyMonitorsConfig",
         GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, 1, config, {})))


def main():
    own("org.gnome.Screenshot")
    own("org.freedesktop.impl.portal.desktop.gtk")
    keyboard = Keyboard()
    print("ready", flush=True)
    for line in sys.stdin:
        word, _, rest = line.strip().partition(" ")
        try:
            if word == "ready?":
                answer = "yes" if overview_left() else "no"
            elif word == "windows":
                answer = windows()
            elif word in ("shot", "screen"):
                shot(rest, whole=word == "screen")
                answer = "done"
            elif word == "key":
                keyboard.keys([KEYS[k] for k in rest.split()])
                answer = "done"
            elif word == "type":
                for c in rest:
                    keyboard.keys([KEYS[c]])
                answer = "done"
            elif word == "scale":
                set_scale(float(rest))
                answer = "done"
            else:
                answer = "unknown command " + word
        except (GLib.Error, RuntimeError, KeyError, StopIteration, IndexError) as e:
            answer = "error " + str(e).replace("\n", " ")
        print(answer, flush=True)


if __name__ == "__main__":
    main()
