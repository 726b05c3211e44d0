#!/usr/bin/env bash
# The Windows installer under Wine, in a bare prefix with an English locale,
# as a new user has it. Silent runs: a fresh install (files, the Start-menu
# shortcut read back, the Apps & features entry), the installed program's
# result page read back by OCR, an upgrade in place from an older release, a
# move to another folder, an install for all users, and each uninstall leaving
# the prefix as it was. Then, with Chinese faces for the wizard: the first
# page read by OCR, and a run while the program is open, which waits for it.
# Usage: installer_test.sh BUILD_DIR WORK_DIR [WHY_NOT]
# Exits 77 (skipped) with the reason when there is no .exe of this build, no
# Wine or no makensis.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/x11/lib.sh"
[[ -z ${3:-} ]] || skip "$3"
build=$(realpath "$1")
work=$(realpath -m "$2")
exe=$build/windows/app/quillora.exe
probe=$build/windows/tests/wine/window_probe.exe
shortcut_probe=$build/windows/tests/wine/shortcut_probe.exe
[[ -f $exe && -f $probe && -f $shortcut_probe ]] || skip "$exe or its probes were not built"
command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
command -v makensis >/dev/null || skip "makensis is not installed (scripts/deps.sh windows)"
rm -rf "$work"
mkdir -p "$work/shots" "$work/home"

# This build's installer, and an older release's: a lower version and other bytes.
bash "$root/scripts/make-windows-installer.sh" "$build" "$work/new" >/dev/null || { echo "not ok - the installer builds"; exit 1; }
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$build/windows/packaging/windows/build.nsh")
mkdir -p "$work/old-build/windows/app" "$work/old-build/windows/packaging/windows"
{ cat "$exe"; printf 'an older release'; } >"$work/old-build/windows/app/quillora.exe"
sed 's/^!define VERSION .*/!define VERSION "0.9.0.0"/' "$build/windows/packaging/windows/build.nsh" \
  >"$work/old-build/windows/packaging/windows/build.nsh"
bash "$root/scripts/make-windows-installer.sh" "$work/old-build" "$work/old" >/dev/null || { echo "not ok - the older installer builds"; exit 1; }
new_setup=$work/new/quillora-$version-setup.exe
old_setup=$work/old/quillora-0.9.0.0-setup.exe

# The installer's own version record and icon, as Explorer shows them.
windres=$(command -v x86_64-w64-mingw32-windres)
if [[ -n $windres ]]; then
  resources=$("$windres" -J coff -i "$new_setup" -O rc 2>/dev/null)
  for line in '"CompanyName", "The Quillora developers"' '"ProductName", "Quillora"' "\"FileVersion\", \"$version\"" \
              '"FileDescription", L"\x751f\x9022\x4f55\x65f6 (Quillora) \x5b89\x88c5\x7a0b\x5e8f"' \
              '"LegalCopyright", L"Copyright \251 2026 The Quillora developers"'; do
    check "installer's version record: $line" grep -qxF "      VALUE $line" <<<"$resources"
  done
  icon() { "$windres" -J coff -i "$1" -O rc 2>/dev/null | awk '/^\/\* Type: icon/ { f = 1; next } /^\/\* Type:/ { f = 0 } f' | grep '^  '; }  # the image data
  check "the installer has an icon" test -n "$(icon "$new_setup")"
  check "the installer shows the program's icon" eq "$(icon "$new_setup" | md5sum)" "$(icon "$exe" | md5sum)"
fi

start_x
# A private home and no menu builder: Wine would otherwise copy shortcuts into
# the machine's desktop menus.
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null
  stop_x
}
trap cleanup EXIT
LANG=en_US.UTF-8 make_wine_prefix "$WINEPREFIX"

KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall'
NAME='生逢何时 (Quillora)'
IFS='|' read -r local_app_data app_data program_data program_files < <(
  wine cmd /c 'echo %LOCALAPPDATA%^|%APPDATA%^|%ProgramData%^|%ProgramFiles%' | tr -d '\r')

# What the prefix holds, but for the user's Temp folder: the uninstaller runs
# from a copy of itself there, which Windows removes at the next start.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -print | sort)
}
# reg_export ROOT: the uninstall entries under ROOT (HKCU or HKLM) as UTF-8 text
reg_export() {
  rm -f "$work/reg.txt"
  wine reg export "$1\\$KEY" "$(winepath -w "$work/reg.txt")" /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$work/reg.txt" 2>/dev/null | tr -d '\r'
}
# reg_entry ROOT: the Quillora entry, as the .reg text writes it
reg_entry() { reg_export "$1" | sed -n '/^\[.*\\Uninstall\\Quillora\]$/,/^$/p'; }
# value_in ENTRY NAME: one value of an entry reg_entry printed
value_in() { sed -n "s/^\"$2\"=//p" <<<"$1"; }
# reg_value ROOT NAME: one value of the Quillora entry
reg_value() { value_in "$(reg_entry "$1")" "$2"; }
entries() {  # entries: how many uninstall entries name the program, for this user and for all
  { reg_export HKCU; reg_export HKLM; } | grep -c "^\"DisplayName\"=\"$NAME\"$"
}
run_silent() {  # run_silent SETUP ARGS...: the installer's exit code, once every process is done
  local code
  wine "$@"
  code=$?
  wineserver -w
  return $code
}
uninstall_quietly() {  # uninstall_quietly ROOT: runs the entry's QuietUninstallString
  local command program
  command=$(reg_value "$1" QuietUninstallString | sed 's/^"//; s/"$//; s/\\"/"/g; s/\\\\/\\/g')
  # "PROGRAM" ARGUMENTS: cmd /c would get the quotes escaped, so the words go to wine.
  program=${command#\"}
  program=${program%%\"*}
  # shellcheck disable=SC2086 # the arguments are words
  wine "$program" ${command#\"$program\" }
  wineserver -w
}

# check_installed TAG ROOT FOLDER START_MENU VERSION EXE MODE: the files, the
# shortcut read back, and every value of the Apps & features entry.
check_installed() {
  local tag=$1 hive=$2 folder=$3 menu=$4 want_version=$5 want_exe=$6 mode=$7 unix kib link
  unix=$(winepath -u "$folder" 2>/dev/null)
  check "$tag: the folder holds quillora.exe and uninstall.exe" eq "$(ls -A "$unix" 2>/dev/null | tr '\n' ' ')" "quillora.exe uninstall.exe "
  check "$tag: quillora.exe is the release's" cmp -s "$unix/quillora.exe" "$want_exe"
  link=$(winepath -u "$menu\\$NAME.lnk" 2>/dev/null)
  check "$tag: the Start-menu shortcut $NAME.lnk" test -f "$link"
  wine "$shortcut_probe" "$menu\\$NAME.lnk" | tr -d '\r' >"$work/link.txt"
  check "$tag: the shortcut starts $folder\\quillora.exe" grep -qxF "target=$folder\\quillora.exe" "$work/link.txt"
  check "$tag: the shortcut starts in $folder" grep -qxF "folder=$folder" "$work/link.txt"
  check "$tag: the shortcut shows the program's icon" grep -qxF "icon=$folder\\quillora.exe,0" "$work/link.txt"
  local f=${folder//\\/\\\\} entry
  # One export read for every value: each wine command costs a second.
  entry=$(reg_entry "$hive")
  check "$tag: DisplayName" eq "$(value_in "$entry" DisplayName)" "\"$NAME\""
  check "$tag: DisplayVersion" eq "$(value_in "$entry" DisplayVersion)" "\"$want_version\""
  check "$tag: Publisher" eq "$(value_in "$entry" Publisher)" '"The Quillora developers"'
  check "$tag: DisplayIcon" eq "$(value_in "$entry" DisplayIcon)" "\"$f\\\\quillora.exe,0\""
  check "$tag: InstallLocation" eq "$(value_in "$entry" InstallLocation)" "\"$f\""
  check "$tag: UninstallString" eq "$(value_in "$entry" UninstallString)" "\"\\\"$f\\\\uninstall.exe\\\" /$mode\""
  check "$tag: QuietUninstallString" eq "$(value_in "$entry" QuietUninstallString)" "\"\\\"$f\\\\uninstall.exe\\\" /$mode /S\""
  check "$tag: NoModify" eq "$(value_in "$entry" NoModify)" dword:00000001
  check "$tag: NoRepair" eq "$(value_in "$entry" NoRepair)" dword:00000001
  kib=$(( ($(stat -c %s "$unix/quillora.exe") + $(stat -c %s "$unix/uninstall.exe")) / 1024 ))
  check "$tag: EstimatedSize is the folder's size in KiB" eq "$(value_in "$entry" EstimatedSize)" "$(printf 'dword:%08x' "$kib")"
  check "$tag: one entry in Apps & features" eq "$(entries)" 1
}

check_removed() {  # check_removed TAG: nothing of the program left, the prefix as before
  check "$1: no entry left" eq "$(entries)" 0
  snapshot >"$work/after.txt"
  diff "$work/before.txt" "$work/after.txt" | sed 's/^/    /'
  check "$1: every file, shortcut and folder is gone" cmp -s "$work/before.txt" "$work/after.txt"
}

start_program() {  # start_program FOLDER [ARGS]: sets PID and WIN; the clock starts at $START when set
  if [[ -n ${START:-} ]]; then
    faketime "$START" wine "$1\\quillora.exe" "${@:2}" >/dev/null 2>&1 &
  else
    wine "$1\\quillora.exe" "${@:2}" >/dev/null 2>&1 &
  fi
  PID=$!
  WIN=$(wait_for_window '^Quillora$' 30)
}

close_program() {  # close_program TAG
  xdotool mousemove --window "$WIN" 700 450 click 1
  sleep 0.3
  escape_ends_program "$PID" "$1: Esc ends the program"
}

# The installed program shows its result page, read back against the captions.
check_program_runs() {  # check_program_runs TAG FOLDER
  local captions
  # At the instant the Wine tests read this page at (OCR misreads 秒 after some counts).
  START="2024-03-01 10:00:00" start_program "$2" 19860121
  [[ -n $WIN ]] || { check "$1: the installed program opens its window" false; return; }
  for _ in $(seq 10); do
    captions=$(wine "$probe" captions | tr -d '\r')
    import -window "$WIN" "$work/shots/$1-result.png"
    [[ $(wine "$probe" captions | tr -d '\r') == "$captions" ]] && break
    sleep 0.3
  done
  check_report_reads_back "$work/shots/$1-result.png" "$(grep -F '秒' <<<"$captions" | head -n 1)" \
    "$(grep -F '岁了' <<<"$captions" | head -n 1)" "$1"
  close_program "$1"
}

user_folder="$local_app_data\\Programs\\Quillora"
user_menu="$app_data\\Microsoft\\Windows\\Start Menu\\Programs"
snapshot >"$work/before.txt"

# A fresh install for this user, the program, and the uninstall.
run_silent "$new_setup" /S
check "silent install: exit code 0" eq $? 0
check_installed "silent install" HKCU "$user_folder" "$user_menu" "$version" "$exe" CurrentUser
check "silent install: no desktop shortcut unless asked for" test -z "$(find "$WINEPREFIX/drive_c/users" -path '*/Desktop/*.lnk')"
check_program_runs "installed program" "$user_folder"
uninstall_quietly HKCU
check_removed "silent uninstall"

# An older release in a folder of its own, upgraded in place, then moved.
run_silent "$old_setup" /S '/D=C:\Quillora-old'
check "older release: DisplayVersion 0.9.0.0" eq "$(reg_value HKCU DisplayVersion)" '"0.9.0.0"'
run_silent "$new_setup" /S
check "upgrade: exit code 0" eq $? 0
check_installed "upgrade in place" HKCU 'C:\Quillora-old' "$user_menu" "$version" "$exe" CurrentUser
run_silent "$new_setup" /S '/D=C:\Quillora'
check_installed "install into another folder" HKCU 'C:\Quillora' "$user_menu" "$version" "$exe" CurrentUser
check "install into another folder: the old folder is gone" test ! -e "$WINEPREFIX/drive_c/Quillora-old"
uninstall_quietly HKCU
check_removed "uninstall after the upgrades"

# For all users (Wine's user is an administrator).
run_silent "$new_setup" /S /AllUsers
check "all users: exit code 0" eq $? 0
check_installed "all users" HKLM "$program_files\\Quillora" "$program_data\\Microsoft\\Windows\\Start Menu\\Programs" \
  "$version" "$exe" AllUsers
check "all users: nothing for this user alone" eq "$(reg_value HKCU DisplayName)" ""
uninstall_quietly HKLM
check_removed "all users, uninstall"

# A silent run while the program is open waits for it, changing nothing meanwhile.
run_silent "$new_setup" /S
uninstaller=$(winepath -u "$user_folder\\uninstall.exe")
written=$(stat -c %y "$uninstaller" 2>/dev/null)
start_program "$user_folder"
wine "$new_setup" /S &
setup_pid=$!
sleep 4
check "silent run, program open: the installer waits" kill -0 "$setup_pid"
check "silent run, program open: nothing written yet" eq "$(stat -c %y "$uninstaller")" "$written"
close_program "silent run, program open"
wait_until 30 "silent run, program closed: the installer goes on and ends" bash -c "! kill -0 $setup_pid"
wait "$setup_pid"
check "silent run, program closed: exit code 0" eq $? 0
check_installed "silent run after the program closed" HKCU "$user_folder" "$user_menu" "$version" "$exe" CurrentUser

# The wizard as a Chinese Windows shows it: its dialogs ask for 宋体, the faces
# for Wine's own dialogs and message boxes get a Chinese face too.
wineserver -w
for face in 宋体 SimSun Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" /d "Noto Sans CJK SC" /f >/dev/null 2>&1
done
wineserver -w

ocr_window() {  # ocr_window WIN FILE: the window's text, white space removed
  import -window "$1" "$2" 2>/dev/null || return 1
  convert "$2" -resize 200% "$2.big.png"
  tesseract "$2.big.png" - -l chi_sim --psm 6 2>/dev/null | tr -d ' \t\n'
}
reads() { [[ $(ocr_window "$1" "$2") == *"$3"* ]]; }  # reads WIN FILE TEXT

# The program is open when the wizard starts; Next (the same place on every
# page, from the bottom right corner) leads through the mode, components and
# folder pages to the install, which asks to close the program first.
click_next() {  # click_next WIZARD: 下一步, 安装 or 完成
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $((WIDTH - 159)) $((HEIGHT - 31)) click 1
}
start_program "$user_folder"
program_pid=$PID program_win=$WIN
written=$(stat -c %y "$uninstaller")
wine "$new_setup" &
setup_pid=$!
wizard=$(wait_for_window '^生逢何时 \(Quillora\) 安装$' 30)
check "wizard: its window opens" test -n "$wizard"
[[ -n $wizard ]] || { kill "$setup_pid"; echo "$FAILURES failed"; exit 1; }
wait_until 20 "wizard: the first page reads 欢迎使用 … 安装程序 (OCR)" reads "$wizard" "$work/shots/wizard-welcome.png" 欢迎使用
reads "$wizard" "$work/shots/wizard-welcome.png" 安装程序 || echo "    OCR read: $(ocr_window "$wizard" "$work/shots/wizard-welcome.png")"
for page in mode components folder; do
  click_next "$wizard"
  sleep 1.5
  import -window "$wizard" "$work/shots/wizard-$page.png"
done
windows_before=$(xdotool search --onlyvisible --name . | sort)
click_next "$wizard"
box=""
for _ in $(seq 100); do
  box=$(comm -13 <(echo "$windows_before") <(xdotool search --onlyvisible --name . | sort) | head -n 1)
  [[ -n $box ]] && break
  sleep 0.1
done
check "wizard, program open: a message box appears" test -n "$box"
[[ -n $box ]] || { kill "$setup_pid"; echo "$FAILURES failed"; exit 1; }
sleep 1
wait_until 10 "wizard, program open: the box says the program is running (OCR 正在运行)" \
  reads "$box" "$work/shots/wizard-running.png" 正在运行
check "wizard, program open: nothing written while it asks" eq "$(stat -c %y "$uninstaller")" "$written"
PID=$program_pid WIN=$program_win
close_program "wizard, program open"
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return  # 重试, the box's default button
wait_until 30 "wizard: after 重试 the install ends on the finish page" bash -c "[[ \$(stat -c %y '$uninstaller') != '$written' ]]"
sleep 1
import -window "$wizard" "$work/shots/wizard-finish.png"
# 完成, with 运行 checked as it comes: the program starts.
click_next "$wizard"
wait_until 20 "wizard: 完成 ends the wizard" bash -c "! kill -0 $setup_pid" || kill "$setup_pid"
wait "$setup_pid"
check "wizard: exit code 0" eq $? 0
WIN=$(wait_for_window '^Quillora$' 30)
check "wizard: the finish page starts the program" test -n "$WIN"
[[ -n $WIN ]] && { xdotool mousemove --window "$WIN" 700 450 click 1; sleep 0.3; xdotool key Escape; }
wineserver -w
check_installed "wizard" HKCU "$user_folder" "$user_menu" "$version" "$exe" CurrentUser
uninstall_quietly HKCU
check_removed "uninstall after the wizard"

echo "$FAILURES failed"
exit $((FAILURES > 0))
