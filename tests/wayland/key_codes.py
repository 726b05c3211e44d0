"""Linux key codes (linux/input-event-codes.h) of the keys the desktop tests
press, by the names they use: digits, lower-case letters and a few others."""
KEYS = {"Escape": 1, "Tab": 15, "space": 57, "Return": 28, "Alt": 56, "F4": 62, "Super": 125}
KEYS.update({str(d): 2 + (d - 1) % 10 for d in range(1, 11)})
KEYS["0"] = 11
for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    KEYS.update({c: first + i for i, c in enumerate(row)})
