; Sorvane's installer: for the user who runs it, without administrator rights.
; It copies the saver that fits this Windows into %LOCALAPPDATA%\Programs\Sorvane,
; makes it the user's screen saver on a first install and registers an uninstaller
; in Apps & features. /S installs (and uninstalls) silently. English or Japanese by
; the system's language.
;
; A saver that is running (the Screen Saver settings keep its preview running)
; cannot be replaced or removed: both ask to close it and try again, or, silently,
; wait a few seconds and then end with exit code 2, having changed nothing.
;
; scripts/release builds it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.2.0 -DSTAGE=DIR -DOUTFILE=FILE -DICON=FILE installer.nsi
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

; Silently, a saver in use is waited for this many times a quarter of a second.
!define SILENT_TRIES 40
; What an install or uninstall that changed nothing because the saver was in use
; ends with (NSIS's own code for an install its script abandoned).
!define IN_USE_EXIT 2

Var FirstInstall  ; 1 when no Sorvane was installed here before
Var OldDir        ; where the installed Sorvane is, from its uninstall entry
Var TakeSaver     ; 1 when Sorvane is to become (or stay) the screen saver
Var Tries

!define MUI_WELCOMEPAGE_TEXT "$(Welcome)"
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
LangString Welcome ${LANG_ENGLISH} "This installs Sorvane ${VERSION} for you alone, in $INSTDIR. No administrator rights are needed, and nothing needs a restart.$\r$\n$\r$\nOn a first install Sorvane becomes your screen saver. Over an installed Sorvane, your settings and your choice of screen saver stay as they are.$\r$\n$\r$\nIf the Screen Saver settings are open, close them first: they keep Sorvane's preview running.$\r$\n$\r$\n$_CLICK"
LangString Welcome ${LANG_JAPANESE} "Sorvane ${VERSION} を、このユーザーだけのために $INSTDIR へインストールします。管理者の権限も再起動も要りません。$\r$\n$\r$\n初めてのインストールでは、Sorvane がスクリーン セーバーになります。インストール済みの Sorvane に上書きするときは、設定と選んであるスクリーン セーバーはそのまま残ります。$\r$\n$\r$\nスクリーン セーバーの設定を開いているときは、先に閉じてください。Sorvane のプレビューが動いたままになります。$\r$\n$\r$\n$_CLICK"
LangString InUse ${LANG_ENGLISH} "Sorvane is running, so it cannot be replaced: its preview in the Screen Saver settings, its settings or its show.$\r$\n$\r$\nClose the Screen Saver settings and Sorvane, then choose Retry. Cancel leaves everything as it is."
LangString InUse ${LANG_JAPANESE} "Sorvane が動いているため、置き換えられません (スクリーン セーバーの設定のプレビュー、Sorvane の設定、またはスクリーン セーバーそのもの)。$\r$\n$\r$\nスクリーン セーバーの設定と Sorvane を閉じてから [再試行] を選んでください。[キャンセル] では何も変わりません。"
LangString NothingInstalled ${LANG_ENGLISH} "Sorvane is in use: nothing was changed."
LangString NothingInstalled ${LANG_JAPANESE} "Sorvane が使用中のため、何も変更しませんでした。"
LangString UnInUse ${LANG_ENGLISH} "Sorvane is running, so it cannot be removed: its preview in the Screen Saver settings, its settings or its show.$\r$\n$\r$\nClose the Screen Saver settings and Sorvane, then choose Retry. Cancel leaves Sorvane installed as it is."
LangString UnInUse ${LANG_JAPANESE} "Sorvane が動いているため、削除できません (スクリーン セーバーの設定のプレビュー、Sorvane の設定、またはスクリーン セーバーそのもの)。$\r$\n$\r$\nスクリーン セーバーの設定と Sorvane を閉じてから [再試行] を選んでください。[キャンセル] では Sorvane はインストールされたまま残ります。"
LangString NothingRemoved ${LANG_ENGLISH} "Sorvane is in use: nothing was removed, and Sorvane stays in Apps & features."
LangString NothingRemoved ${LANG_JAPANESE} "Sorvane が使用中のため、何も削除しませんでした。Sorvane は [アプリと機能] に残っています。"
LangString RemoveSettings ${LANG_ENGLISH} "Remove your Sorvane settings as well?$\r$\n$\r$\n$INSTDIR\Sorvane.ini$\r$\n$APPDATA\Sorvane$\r$\n$\r$\nChoose No to keep them for a later install."
LangString RemoveSettings ${LANG_JAPANESE} "Sorvane の設定も削除しますか?$\r$\n$\r$\n$INSTDIR\Sorvane.ini$\r$\n$APPDATA\Sorvane$\r$\n$\r$\n後でまたインストールするときのために残すには [いいえ] を選んでください。"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Sorvane"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Sorvane ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

; The installer's and the uninstaller's own copies (NSIS keeps their functions apart).
!macro SaverFunctions UN
; $0 = 1 when the installed saver may be replaced or removed: no program runs it
; or holds it. A running program's file cannot be opened for writing by anyone.
Function ${UN}SaverIsFree
  System::Call 'kernel32::CreateFileW(w "$INSTDIR\Sorvane.scr", i 0x40000000, i 0, p 0, i 3, i 0, p 0) p.r1 ?e'
  Pop $2
  ${If} $1 <> -1
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 1
  ${ElseIf} $2 = 2  ; ERROR_FILE_NOT_FOUND
  ${OrIf} $2 = 3    ; ERROR_PATH_NOT_FOUND
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd

; $0 = 1 when SCRNSAVE.EXE ($1) names the saver in folder $2, in either spelling
; of its path.
Function ${UN}NamesSaverIn
  StrCpy $0 0
  ${If} $2 != ""
    GetFullPathName /SHORT $3 "$2\Sorvane.scr"
    ${If} $1 == "$2\Sorvane.scr"
    ${OrIf} $1 == $3
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro SaverFunctions ""
!insertmacro SaverFunctions "un."

; $0 = 1 once Sorvane.scr.new has taken the old saver's place in one step; 0 when
; the old one stays in use (the user cancelled, or silently it stayed too long).
Function PutNewSaverInPlace
  StrCpy $Tries 0
  again:
    Call SaverIsFree
    ${If} $0 = 1
      ; MOVEFILE_REPLACE_EXISTING: afterwards the old file or the new one, never neither.
      System::Call 'kernel32::MoveFileExW(w "$INSTDIR\Sorvane.scr.new", w "$INSTDIR\Sorvane.scr", i 1) i.r0'
      ${IfThen} $0 <> 0 ${|} Return ${|}
    ${EndIf}
    ${If} ${Silent}
      IntOp $Tries $Tries + 1
      ${If} $Tries < ${SILENT_TRIES}
        Sleep 250
        Goto again
      ${EndIf}
    ${Else}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(InUse)" IDRETRY again
    ${EndIf}
  StrCpy $0 0
FunctionEnd

Section
  ReadRegStr $OldDir HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCpy $FirstInstall 0
  ${If} $OldDir == ""
  ${AndIfNot} ${FileExists} "$INSTDIR\Sorvane.scr"
    StrCpy $FirstInstall 1
  ${EndIf}
  ; The user's choice of screen saver is theirs: only a first install takes it, or
  ; an upgrade of the Sorvane it names (the path is written anew).
  StrCpy $TakeSaver $FirstInstall
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ExpandEnvStrings $1 $1
  StrCpy $2 $INSTDIR
  Call NamesSaverIn
  ${IfThen} $0 = 1 ${|} StrCpy $TakeSaver 1 ${|}
  StrCpy $2 $OldDir
  Call NamesSaverIn
  ${IfThen} $0 = 1 ${|} StrCpy $TakeSaver 1 ${|}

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
  ; Beside the old saver first, so that nothing changes until it can be replaced.
  Delete "$INSTDIR\Sorvane.scr.new"
  ClearErrors
  ${If} $0 == "x86_64"
    File "/oname=Sorvane.scr.new" "${STAGE}/x86_64/Sorvane.scr"
  ${Else}
    File "/oname=Sorvane.scr.new" "${STAGE}/i686/Sorvane.scr"
  ${EndIf}
  ${If} ${Errors}
    Delete "$INSTDIR\Sorvane.scr.new"
    RMDir "$INSTDIR"
    SetErrorLevel 1
    Abort
  ${EndIf}
  Call PutNewSaverInPlace
  ${If} $0 = 0
    Delete "$INSTDIR\Sorvane.scr.new"
    RMDir "$INSTDIR"
    SetErrorLevel ${IN_USE_EXIT}
    Abort "$(NothingInstalled)"
  ${EndIf}

  ; The first show shows the user's own pictures rather than asking for a folder:
  ; a settings file as the saver writes one in UTF-16 (the keys are Japanese, and
  ; the path may hold any character), with the folder alone so every other key
  ; takes its default. Settings of the user's, here or per user, are never touched.
  ${If} $FirstInstall = 1
  ${AndIf} $PICTURES != ""
  ${AndIfNot} ${FileExists} "$INSTDIR\Sorvane.ini"
  ${AndIfNot} ${FileExists} "$APPDATA\Sorvane\Sorvane.ini"
    ClearErrors
    FileOpen $3 "$INSTDIR\Sorvane.ini.tmp" w
    ${IfNot} ${Errors}
      FileWriteUTF16LE /BOM $3 "[Section]$\r$\n画像のﾌｫﾙﾀﾞ=$PICTURES$\r$\n"
      FileClose $3
      Rename "$INSTDIR\Sorvane.ini.tmp" "$INSTDIR\Sorvane.ini"
    ${EndIf}
    Delete "$INSTDIR\Sorvane.ini.tmp"
  ${EndIf}

  ${If} $TakeSaver = 1
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Sorvane.scr"
    ; SPI_SETSCREENSAVEACTIVE, written to the profile and announced to running programs.
    System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)"
  ${EndIf}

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

; $0 = 1 once the saver is gone; 0 when it stays in use (the user cancelled, or
; silently it stayed too long).
Function un.RemoveSaver
  StrCpy $Tries 0
  again:
    Call un.SaverIsFree
    ${If} $0 = 1
      Delete "$INSTDIR\Sorvane.scr"
      ${IfNot} ${FileExists} "$INSTDIR\Sorvane.scr"
        StrCpy $0 1
        Return
      ${EndIf}
    ${EndIf}
    ${If} ${Silent}
      IntOp $Tries $Tries + 1
      ${If} $Tries < ${SILENT_TRIES}
        Sleep 250
        Goto again
      ${EndIf}
    ${Else}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(UnInUse)" IDRETRY again
    ${EndIf}
  StrCpy $0 0
FunctionEnd

Section "Uninstall"
  ; The screen saver is cleared only when it is this Sorvane, in either spelling of
  ; its path; another saver the user chose since stays. Asked while the file is
  ; there: a short path exists only for a file that does.
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ExpandEnvStrings $1 $1
  StrCpy $2 $INSTDIR
  Call un.NamesSaverIn
  StrCpy $TakeSaver $0

  ; The saver first: while it is in use, everything stays as it was, its entry in
  ; Apps & features included, so that it can be removed later. (A removal at the
  ; next start, MOVEFILE_DELAY_UNTIL_REBOOT, is for administrators only.)
  Call un.RemoveSaver
  ${If} $0 = 0
    SetErrorLevel ${IN_USE_EXIT}
    Abort "$(NothingRemoved)"
  ${EndIf}
  ${IfThen} $TakeSaver = 1 ${|} DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" ${|}

  ; The settings are the user's: asked for, both files alike; silently kept.
  ${If} ${FileExists} "$INSTDIR\Sorvane.ini"
  ${OrIf} ${FileExists} "$APPDATA\Sorvane\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(RemoveSettings)" /SD IDNO IDNO settings_done
    Delete "$INSTDIR\Sorvane.ini"
    Delete "$INSTDIR\Sorvane.ini.tmp"
    RMDir /r "$APPDATA\Sorvane"
  ${EndIf}
  settings_done:

  Delete "$INSTDIR\Sorvane.scr.new"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ; Apps & features keeps offering the removal for as long as its uninstaller is there.
  ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
