"""Reads the page's calendar file as a calendar program would (python3-icalendar)
and checks each event against the page's own moments in one zone.
Usage: calendar_check.py ZONE PAGE.html FILE.ics HEADERS"""
import datetime
import re
import sys
import zoneinfo

import icalendar

zone_name, page_path, ics_path, headers_path = sys.argv[1:5]
zone = zoneinfo.ZoneInfo(zone_name)
page = open(page_path, encoding="utf-8").read()
raw = open(ics_path, "rb").read()
headers = open(headers_path, encoding="latin-1").read().lower()
problems = []

def wall(text):
    return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S")

# The page's moments: each milestone by its count and unit, the two birthdays.
milestones = {(int(c), u): wall(t) for t, c, u in
              re.findall(r'datetime="([^"]*)" data-count="([0-9]+)" data-unit="([^"]*)"', page)}
def first_time(section):
    m = re.search(r'id="%s".*?datetime="([^"]*)"' % section, page, re.S)
    return wall(m.group(1)) if m else None
birthday = first_time("next-birthday")
lunar = first_time("lunar-birthday")
birth = re.search(r'<h1><time datetime="(\d{4})-(\d\d)-(\d\d)', page).groups()

for line in raw.split(b"\r\n")[:-1]:
    if len(line) > 75:
        problems.append("line longer than 75 octets: %r" % line[:40])
if not raw.endswith(b"\r\n") or b"\n" in raw.replace(b"\r\n", b""):
    problems.append("lines must end in CRLF")
if 'content-disposition: attachment; filename="quillora-%s.ics"' % "".join(birth) not in headers:
    problems.append("no attachment file name for %s" % "".join(birth))
for h in ("content-type: text/calendar", "content-security-policy:", "x-content-type-options: nosniff"):
    if h not in headers:
        problems.append("header missing: " + h)

calendar = icalendar.Calendar.from_ical(raw)
if str(calendar.get("version")) != "2.0" or not calendar.get("prodid"):
    problems.append("VERSION or PRODID missing")
events = calendar.walk("VEVENT")
uids = [str(e["uid"]) for e in events]
if len(set(uids)) != len(uids):
    problems.append("UIDs repeat")
seen_milestones = set()
kinds = set()
for e in events:
    uid = str(e["uid"])
    start = e["dtstart"].dt
    if start.tzinfo is None or start.utcoffset() != datetime.timedelta(0):
        problems.append("%s: DTSTART not in UTC" % uid)
        continue
    alarms = e.walk("VALARM")
    if len(alarms) != 1 or alarms[0]["trigger"].dt != datetime.timedelta(days=-1) or \
            str(alarms[0]["action"]) != "DISPLAY":
        problems.append("%s: no display alarm a day before" % uid)
    m = re.fullmatch(r"quillora-(\d{8})-([a-z]+)-(\d+)@future\.quillora", uid)
    if not m or m.group(1) != "".join(birth):
        problems.append("%s: UID not of the birth" % uid)
        continue
    kind, number = m.group(2), int(m.group(3))
    kinds.add(kind)
    if kind == "birthday":
        expected = birthday
    elif kind == "lunar":
        expected = lunar
    else:
        unit = {"years": "年", "months": "月", "weeks": "周", "days": "天", "hours": "小时",
                "minutes": "分钟", "seconds": "秒"}[kind]
        expected = milestones.get((number, unit))
        seen_milestones.add((number, unit))
    if expected is None:
        problems.append("%s: not on the page" % uid)
        continue
    # The first instant at which the zone's clock reads the page's time: a
    # skipped hour is reached when the clock jumps past it.
    at = start.astimezone(zone).replace(tzinfo=None)
    before = (start - datetime.timedelta(seconds=1)).astimezone(zone).replace(tzinfo=None)
    if not (at >= expected and before < expected):
        problems.append("%s: %s UTC is %s in %s, the page says %s" % (uid, start, at, zone_name, expected))
missing = set(milestones) - seen_milestones
if missing:
    problems.append("milestones of the page not in the file: %s" % sorted(missing))
if birthday and "birthday" not in kinds:
    problems.append("next birthday missing")
if lunar and "lunar" not in kinds:
    problems.append("next lunar birthday missing")
for p in problems:
    print("FAILED %s %s: %s" % ("".join(birth), zone_name, p))
print("checked %d events" % len(events))
sys.exit(1 if problems else 0)
