; Sorvane's installer: for the user who runs it, without administrator rights.
; It copies the saver that fits this Windows into %LOCALAPPDATA%\Programs\Sorvane,
; makes it the user's screen saver and registers an uninstaller in Apps & features.
; /S installs (and uninstalls) silently. English or Japanese by the system's language.
;
; scripts/release builds it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.1.0 -DSTAGE=DIR -DOUTFILE=FILE -DICON=FILE installer.nsi
; STAGE holds i686\Sorvane.scr and x86_64\Sorvane.scr.

Unicode true
SetCompressor /SOLID lzma
; No file dates in the installer: the same commit gives the same bytes anywhere.
SetDateSave off
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh
!include x64.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane"
!define DESKTOP_KEY "Control Panel\Desktop"
!define PUBLISHER "Sorvane Project"
!define ADDRESS "https://github.com/sorvane/sorvane"

Name "Sorvane"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Sorvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Sorvane ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(OpenSettings)"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the fallback for a system in neither language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString OpenSettings ${LANG_ENGLISH} "Open the Screen Saver settings"
LangString OpenSettings ${LANG_JAPANESE} "スクリーン セーバーの設定を開く"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Sorvane"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Sorvane ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

Section
  SetOutPath "$INSTDIR"
  ; The 64-bit build on x64 Windows, and on Windows 11 on ARM, which runs x64
  ; programs; the 32-bit build everywhere else (Windows 10 on ARM emulates x86 only).
  StrCpy $0 "i686"
  ${If} ${IsNativeAMD64}
    StrCpy $0 "x86_64"
  ${ElseIf} ${IsNativeARM64}
  ${AndIf} ${AtLeastBuild} 22000
    StrCpy $0 "x86_64"
  ${EndIf}
  ${If} $0 == "x86_64"
    File "/oname=Sorvane.scr" "${STAGE}/x86_64/Sorvane.scr"
  ${Else}
    File "/oname=Sorvane.scr" "${STAGE}/i686/Sorvane.scr"
  ${EndIf}

  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Sorvane.scr"
  ; SPI_SETSCREENSAVEACTIVE, written to the profile and announced to running programs.
  System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)"

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Sorvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Sorvane.scr,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${ADDRESS}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${ADDRESS}"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Function OpenScreenSaverSettings
  ; The system's own control.exe, not the 32-bit one a 32-bit installer would get.
  ${DisableX64FSRedirection}
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
  ${EnableX64FSRedirection}
FunctionEnd

Section "Uninstall"
  ; The screen saver is cleared only when it is this Sorvane, in either spelling of
  ; its path; another saver the user chose since stays.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ExpandEnvStrings $0 $0
  GetFullPathName /SHORT $1 "$INSTDIR\Sorvane.scr"
  ${If} $0 == "$INSTDIR\Sorvane.scr"
  ${OrIf} $0 == $1
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}

  Delete "$INSTDIR\Sorvane.scr"
  Delete "$INSTDIR\Sorvane.ini"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
