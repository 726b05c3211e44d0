#!/usr/bin/env python3
"""A pointer for a headless compositor: one virtual pointer device
(zwlr_virtual_pointer_v1), kept for the whole session, driven by lines on
standard input. A headless compositor has no pointer at all, and a pointer
made for a single click comes and goes before a client has taken up the
seat's new pointer capability, so the click is lost; this one is made before
the program starts and stays.

Usage: pointer.py WIDTH HEIGHT   (the output layout's size in logical pixels)
Prints "ready" once the device exists, then for each line "done" once the
compositor has handled it:
  move X Y            the pointer to X,Y of the layout, logical pixels
  click [BUTTON]      press and release (left, right or middle; left unless said)
  press|release [BUTTON]
Only the Python standard library: the wire format is small (see the Wayland
protocol's "Wire Format"), and no binding of the wlroots protocol ships.
"""
import os
import socket
import struct
import sys
import time

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}  # linux/input-event-codes.h


class Connection:
    def __init__(self):
        path = os.environ["WAYLAND_DISPLAY"]
        if not path.startswith("/"):
            path = os.path.join(os.environ["XDG_RUNTIME_DIR"], path)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.globals = {}  # interface -> (name, version)
        self.registry = None
        self.done = set()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def roundtrip(self):
        """wl_display.sync, then read events until its callback is done."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        while callback not in self.done:
            self.read_events()

    def read_events(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            sys.exit("pointer.py: the compositor closed the connection")
        self.buffer += chunk
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buffer) < size:
                break
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            self.event(obj, opcode, body)

    def event(self, obj, opcode, body):
        if obj == 1 and opcode == 0:  # wl_display.error(object, code, message)
            _, code, length = struct.unpack_from("<III", body)
            sys.exit(f"pointer.py: protocol error {code}: {body[12:12 + length - 1].decode()}")
        if obj == self.registry and opcode == 0:  # wl_registry.global(name, interface, version)
            name, length = struct.unpack_from("<II", body)
            interface = body[8:8 + length - 1].decode()
            (version,) = struct.unpack_from("<I", body, 8 + length + (-length % 4))
            self.globals[interface] = (name, version)
        elif opcode == 0:  # wl_callback.done, the only other event asked for
            self.done.add(obj)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    wl = Connection()
    wl.registry = wl.new_id()
    wl.send(1, 1, struct.pack("<I", wl.registry))  # wl_display.get_registry
    wl.roundtrip()
    interface = "zwlr_virtual_pointer_manager_v1"
    if interface not in wl.globals:
        sys.exit(f"pointer.py: the compositor offers no {interface}")
    manager = wl.new_id()
    name, _ = wl.globals[interface]
    wl.send(wl.registry, 0, struct.pack("<I", name) + wl.string(interface) + struct.pack("<II", 1, manager))
    pointer = wl.new_id()
    wl.send(manager, 0, struct.pack("<II", 0, pointer))  # create_virtual_pointer(seat: the default, id)
    wl.roundtrip()
    print("ready", flush=True)

    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def button(which, state):
        wl.send(pointer, 2, struct.pack("<III", now(), BUTTONS[which], state))  # button
        wl.send(pointer, 4)  # frame

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "move":
                x, y = int(words[1]), int(words[2])
                # motion_absolute(time, x, y, x_extent, y_extent), then frame
                wl.send(pointer, 1, struct.pack("<IIIII", now(), x, y, width, height))
                wl.send(pointer, 4)
            elif words[0] in ("click", "press", "release"):
                which = words[1] if len(words) > 1 else "left"
                if words[0] != "release":
                    button(which, 1)
                if words[0] == "click":
                    wl.roundtrip()
                    time.sleep(0.05)  # a press and release apart, as a hand makes them
                if words[0] != "press":
                    button(which, 0)
            else:
                raise ValueError(line.strip())
        except (IndexError, KeyError, ValueError) as e:
            print(f"error {e}", flush=True)
            continue
        wl.roundtrip()
        print("done", flush=True)


if __name__ == "__main__":
    main()
