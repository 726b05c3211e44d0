; The Windows installer of Quillora, with a Simplified Chinese wizard.
; For the current user without administrator rights by default, into
; %LOCALAPPDATA%\Programs\Quillora; for all users, into Program Files, when
; started as administrator and asked to (the page that offers it, or /AllUsers).
; Silent: /S, with /D=FOLDER for the folder.
; scripts/make-windows-installer.sh builds it, defining EXE (the program to
; install), ICON, OUTFILE, BUILD_NSH (the version and names from the build)
; and, when signing, SIGN_COMMAND (signs the file named by its last argument).
; 64-bit like the program: a 64-bit Windows may lack the 32-bit subsystem.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
!include "${BUILD_NSH}"
!include LogicLib.nsh
!include FileFunc.nsh

!define PROGRAM_NAME "生逢何时 (Quillora)"
!define SHORTCUT "${PROGRAM_NAME}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillora"
; While a window of this class is open, quillora.exe cannot be replaced or removed.
!define WINDOW_CLASS "Quillora"
; How long a silent run waits for the program to be closed, in half seconds.
!define SILENT_WAIT 60

Name "${PROGRAM_NAME}"
OutFile "${OUTFILE}"
BrandingText "${PROGRAM_NAME} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

; The four numbers of the program's own version record, read from the .exe.
!getdllversion "${EXE}" EXE_VERSION_
!define FOUR_NUMBERS "${EXE_VERSION_1}.${EXE_VERSION_2}.${EXE_VERSION_3}.${EXE_VERSION_4}"

!ifdef SIGN_COMMAND
  !uninstfinalize '${SIGN_COMMAND} "%1"'
!endif

; "Standard" asks Windows for no elevation, so a double click never raises a
; UAC prompt; the all-users choice is still offered when the installer was
; started as administrator (MultiUser offers it only when this is defined).
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_EXECUTIONLEVEL_ALLUSERS
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Quillora"
; An upgrade goes where the installed version is.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION KeepCommandLineFolder
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "你的账户没有管理员权限，不能为本机所有用户安装 $(^Name)。请以管理员身份运行安装程序。"
!include MultiUser.nsh
!include MUI2.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${PROGRAM_NAME}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${FOUR_NUMBERS}"
VIFileVersion "${FOUR_NUMBERS}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Quillora"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${FOUR_NUMBERS}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PROGRAM_NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${FOUR_NUMBERS}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "OriginalFilename" "quillora-${VERSION}-setup.exe"

; The folder given with /D, which no install mode may replace.
Var CommandLineFolder

Function KeepCommandLineFolder
  ${If} $CommandLineFolder != ""
    StrCpy $INSTDIR $CommandLineFolder
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $CommandLineFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; Waits until no window of the program is open: asks to close it (retry or
; cancel), or in a silent run waits a while. Cancelled or timed out, the run
; ends before anything is changed.
!macro WAIT_FOR_PROGRAM PREFIX
  Function ${PREFIX}WaitForProgramToClose
    StrCpy $1 0
    ${Do}
      FindWindow $0 "${WINDOW_CLASS}"
      ${If} $0 = 0
        Return
      ${EndIf}
      ${If} ${Silent}
        ${If} $1 >= ${SILENT_WAIT}
          DetailPrint "${PROGRAM_NAME} 仍在运行，未做任何更改。"
          SetErrorLevel 3
          Quit
        ${EndIf}
        IntOp $1 $1 + 1
        Sleep 500
      ${ElseIf} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PROGRAM_NAME} 正在运行。$\r$\n$\r$\n请先关闭它（按 Esc 键或点击窗口的关闭按钮），然后点击“重试”。点击“取消”则不做任何更改并退出。" IDCANCEL`
        SetErrorLevel 3
        Quit
      ${EndIf}
    ${Loop}
  FunctionEnd
!macroend
!insertmacro WAIT_FOR_PROGRAM ""
!insertmacro WAIT_FOR_PROGRAM "un."

; An installed version in another folder (the new one was given another)
; goes first, so that one entry and one copy remain.
Function RemoveVersionElsewhere
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "卸载 $0 中的旧版本"
    ExecWait '"$0\uninstall.exe" /S /$MultiUser.InstallMode _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}
FunctionEnd

Function WriteUninstallEntry
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PROGRAM_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillora.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  ; The mode goes with the command, so the uninstaller cleans the same place.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

Section "${PROGRAM_NAME}" SectionProgram
  SectionIn RO
  Call WaitForProgramToClose
  Call RemoveVersionElsewhere
  SetOutPath "$INSTDIR"
  File "/oname=quillora.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\quillora.exe" "" "$INSTDIR\quillora.exe" 0
  Call WriteUninstallEntry
SectionEnd

Section /o "桌面快捷方式" SectionDesktop
  CreateShortCut "$DESKTOP\${SHORTCUT}" "$INSTDIR\quillora.exe" "" "$INSTDIR\quillora.exe" 0
SectionEnd

Section "Uninstall"
  Call un.WaitForProgramToClose
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"
  Delete "$INSTDIR\quillora.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $MultiUser.InstallMode == "CurrentUser"
    ; The installer may have made it; removed only when nothing else is in it.
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
