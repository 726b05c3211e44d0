#!/usr/bin/python3
"""Drives a headless GNOME Shell over its session bus, one command a line on
standard input, each answered by one line ("done", or the answer):
  overview            whether the shell's overview is shown ("shown"/"hidden")
  hide-overview       asks the shell to leave its overview (it answers at once;
                      "overview" says when it is really gone)
  windows             the shell's windows as JSON (GetWindows: app-id, title, has-focus, size)
  shot FILE           the focused window with what the shell counts as its frame, as PNG
  screen FILE         the whole screen, as PNG
  find SCREEN PART    "X Y" where the picture PART lies in the picture SCREEN, pixel for pixel
  key NAME [NAME...]  keys pressed together, then let go (evdev names below)
  type TEXT           digits and lower-case letters, one key after another
  point X Y W H       the pointer to X,Y of the screen, W x H, in logical pixels
  click               the left button pressed and let go
  scale N             the monitor's scale (its first mode)
  monitor             the monitor's scale as the shell has it applied ("2")
The shell answers screenshots and the list of windows only to names it
knows: this process owns two of them."""
import json
import subprocess
import sys
import time

from gi.repository import Gio, GLib

from key_codes import KEYS

BTN_LEFT = 0x110

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 20000).unpack()


def own(name):
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         GLib.Variant("(su)", (name, 4)), "(u)")


class RemoteDesktop:
    """Keys and the pointer, through one remote desktop session kept open."""
    RD = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self):
        (self.session,) = call(self.RD, "/org/gnome/Mutter/RemoteDesktop", self.RD, "CreateSession", None, "(o)")
        self.session_call("Start")
        self.at = None

    def session_call(self, method, signature=None, args=None):
        call(self.RD, self.session, self.RD + ".Session", method, GLib.Variant(signature, args) if signature else None)

    def keys(self, codes):
        for pressed, order in ((True, codes), (False, reversed(codes))):
            for code in order:
                self.session_call("NotifyKeyboardKeycode", "(ub)", (code, pressed))

    def point(self, x, y, width, height):
        # Absolute motion needs a screen cast stream: relative motion from the
        # bottom right corner, which any far move down and right reaches (the
        # top left one is the shell's hot corner, which opens the overview).
        if self.at is None:
            self.session_call("NotifyPointerMotionRelative", "(dd)", (100000.0, 100000.0))
            self.at = (width - 1.0, height - 1.0)
        # A jump onto a surface is an enter, which libdecor takes for the
        # title bar but not for the button under the pointer: a last step of
        # one pixel is a motion on it.
        self.session_call("NotifyPointerMotionRelative", "(dd)", (x - 1 - self.at[0], y - self.at[1]))
        self.session_call("NotifyPointerMotionRelative", "(dd)", (1.0, 0.0))
        self.at = (x, y)

    def click(self):
        self.session_call("NotifyPointerButton", "(ib)", (BTN_LEFT, True))
        time.sleep(0.05)  # a press and release apart, as a hand makes them
        self.session_call("NotifyPointerButton", "(ib)", (BTN_LEFT, False))


def windows():
    (found,) = call("org.gnome.Shell", "/org/gnome/Shell/Introspect", "org.gnome.Shell.Introspect",
                    "GetWindows", None, "(a{ta{sv}})")
    return json.dumps([dict(props, id=wid) for wid, props in sorted(found.items())], ensure_ascii=False)


def shell_property(name):
    (value,) = call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", ("org.gnome.Shell", name)), "(v)")
    return value


def hide_overview():
    call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
         GLib.Variant("(ssv)", ("org.gnome.Shell", "OverviewActive", GLib.Variant("b", False))))


def shot(path, whole=False):
    method, args = ("Screenshot", (False, False, path)) if whole else ("ScreenshotWindow", (True, False, False, path))
    ok, _ = call("org.gnome.Shell", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                 method, GLib.Variant("(bbs)" if whole else "(bbbs)", args), "(bs)")
    if not ok:
        raise RuntimeError("no screenshot")


def pixels(path):
    """(width, height, RGB bytes) of a picture, through ImageMagick's PPM."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    return int(fields[1]), int(fields[2]), fields[4]


def find(screen, part):
    """Where PART lies in SCREEN: its middle row searched for, the whole checked."""
    sw, sh, sp = pixels(screen)
    pw, ph, pp = pixels(part)
    row = lambda data, width, y, x=0, n=None: data[3 * (y * width + x):3 * (y * width + x + (n or width))]
    middle = ph // 2
    needle = row(pp, pw, middle)
    start = sp.find(needle)
    while start >= 0:
        x, y = (start // 3) % sw, (start // 3) // sw - middle
        if start % 3 == 0 and x + pw <= sw and 0 <= y <= sh - ph and \
                all(row(sp, sw, y + r, x, pw) == row(pp, pw, r) for r in range(ph)):
            return f"{x} {y}"
        start = sp.find(needle, start + 1)
    raise RuntimeError("not on the screen")


def set_scale(scale):
    dc = "org.gnome.Mutter.DisplayConfig"
    serial, monitors, logical, _ = call(dc, "/org/gnome/Mutter/DisplayConfig", dc, "GetCurrentState", None,
                                        "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    connector, modes, _ = monitors[0]
    mode = next((m for m in modes if m[6].get("is-current")), modes[0])
    config = [(0, 0, scale, 0, True, [(connector[0], mode[0], {})])]
    call(dc, "/org/gnome/Mutter/DisplayConfig", dc, "ApplyMonitorsConfig",
         GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, 1, config, {})))


def monitor_scale():
    dc = "org.gnome.Mutter.DisplayConfig"
    _, _, logical, _ = call(dc, "/org/gnome/Mutter/DisplayConfig", dc, "GetCurrentState", None,
                            "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    return f"{logical[0][2]:g}"


def answer(remote, word, rest):
    if word == "overview":
        return "shown" if shell_property("OverviewActive") else "hidden"
    if word == "hide-overview":
        hide_overview()
    elif word == "windows":
        return windows()
    elif word in ("shot", "screen"):
        shot(rest, whole=word == "screen")
    elif word == "find":
        return find(*rest.split())
    elif word == "key":
        remote.keys([KEYS[k] for k in rest.split()])
    elif word == "type":
        for c in rest:
            remote.keys([KEYS[c]])
    elif word == "point":
        remote.point(*map(float, rest.split()))
    elif word == "click":
        remote.click()
    elif word == "scale":
        set_scale(float(rest))
    elif word == "monitor":
        return monitor_scale()
    else:
        return "unknown command " + word
    return "done"


def main():
    own("org.gnome.Screenshot")
    own("org.freedesktop.impl.portal.desktop.gtk")
    remote = RemoteDesktop()
    print("ready", flush=True)
    for line in sys.stdin:
        word, _, rest = line.strip().partition(" ")
        try:
            reply = answer(remote, word, rest)
        except (GLib.Error, RuntimeError, KeyError, StopIteration, IndexError, ValueError, TypeError,
                subprocess.CalledProcessError) as e:
            reply = "error " + str(e).replace("\n", " ")
        print(reply, flush=True)


if __name__ == "__main__":
    main()
