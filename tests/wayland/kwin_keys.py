#!/usr/bin/env python3
"""Keys for KWin, through its org_kde_kwin_fake_input (KWin lets any client
use it when KWIN_WAYLAND_NO_PERMISSION_CHECKS=1): Linux key codes, read with
KWin's own keymap. A virtual keyboard of the compositor KWin is nested in
brings a keymap of its own, which KWin does not take up.
Prints "ready" once the device is there, then for each line "done" once KWin
has handled it:
  key NAME [NAME...]  keys pressed together, then let go (names in key_codes.py)
  type TEXT           digits and lower-case letters, one key after another
Speaks the wire protocol with pointer.py's connection."""
import struct
import sys

from key_codes import KEYS
from pointer import Connection

AUTHENTICATE, KEYBOARD_KEY = 0, 10  # requests of org_kde_kwin_fake_input (keyboard_key since version 4)


def main():
    wl = Connection()
    wl.registry = wl.new_id()
    wl.send(1, 1, struct.pack("<I", wl.registry))  # wl_display.get_registry
    wl.roundtrip()
    interface = "org_kde_kwin_fake_input"
    if wl.globals.get(interface, (0, 0))[1] < 4:
        sys.exit(f"kwin_keys.py: the compositor offers no {interface} of version 4 or later")
    name, _ = wl.globals[interface]
    fake = wl.new_id()
    wl.send(wl.registry, 0, struct.pack("<I", name) + wl.string(interface) + struct.pack("<II", 4, fake))
    wl.send(fake, AUTHENTICATE, wl.string("quillora tests") + wl.string("keys for the program under test"))
    wl.roundtrip()
    print("ready", flush=True)

    def keys(codes):
        for state, order in ((1, codes), (0, list(reversed(codes)))):
            for code in order:
                wl.send(fake, KEYBOARD_KEY, struct.pack("<II", code, state))
        wl.roundtrip()

    for line in sys.stdin:
        word, _, rest = line.strip().partition(" ")
        try:
            if word == "key":
                keys([KEYS[k] for k in rest.split()])
            elif word == "type":
                for c in rest:
                    keys([KEYS[c]])
            else:
                print("unknown command " + word, flush=True)
                continue
        except KeyError as e:
            print(f"error no key {e}", flush=True)
            continue
        print("done", flush=True)


if __name__ == "__main__":
    main()
