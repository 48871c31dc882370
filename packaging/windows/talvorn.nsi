; The Windows setup of TALVORN: for the current user only, without an
; administrator, into %LOCALAPPDATA%\Programs\TALVORN. What it writes, the
; uninstaller takes away again, and nothing else: the user's databases, the
; backups (%LOCALAPPDATA%\talvorn) and the remembered folder stay.
;
; makensis -DVERSION=1.0 -DSTAGE=<folder with the files> -DLANGDIR=<folder with
;          Romanian.nlf/.nsh> -DOUTFILE=<setup.exe> talvorn.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "TALVORN"
!define PUBLISHER "Vemora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TALVORN"
!define CLASSES "Software\Classes"
!define PROGID "TALVORN.mss"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\TALVORN"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalare ${PRODUCT}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "2026 ${PUBLISHER}"

!define MUI_ICON "${STAGE}\talvorn.ico"
!define MUI_UNICON "${STAGE}\talvorn.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\talvorn.exe"

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENTA.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; Romanian without diacritics, as every text of the program.
!insertmacro MUI_LANGUAGEEX "${LANGDIR}" "Romanian"

; A running talvorn.exe holds its file: Windows refuses to replace it. Ask the
; user to close it (a silent setup gives up with exit code 2 instead of
; replacing half the files).
!macro WaitForClosedProgram un
Function ${un}WaitForClosedProgram
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\talvorn.exe"
      Return
    ${EndIf}
    ClearErrors
    FileOpen $0 "$INSTDIR\talvorn.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "TALVORN ruleaza. Inchideti programul si apasati $\"Reincercare$\"." \
      /SD IDCANCEL IDRETRY again
    SetErrorLevel 2
    Quit
    again:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForClosedProgram ""
!insertmacro WaitForClosedProgram "un."

Section "TALVORN"
  SetShellVarContext current
  Call WaitForClosedProgram
  SetOutPath "$INSTDIR"
  File "${STAGE}\talvorn.exe"
  File "${STAGE}\talvorn-mss.exe"
  File "${STAGE}\talvorn.ico"
  File "${STAGE}\LICENTA.txt"
  SetOutPath "$INSTDIR\Ajutor"
  File "${STAGE}\Ajutor\TALVORN.htm"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\TALVORN.lnk" "$INSTDIR\talvorn.exe" "" "$INSTDIR\talvorn.ico" 0

  ; The .mss file type, for this user.
  WriteRegStr HKCU "${CLASSES}\.mss" "" "${PROGID}"
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Baza de date TALVORN"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\talvorn.ico"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\talvorn.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; The entry in the list of installed programs.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\talvorn.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.WaitForClosedProgram
  Delete "$INSTDIR\talvorn.exe"
  Delete "$INSTDIR\talvorn-mss.exe"
  Delete "$INSTDIR\talvorn.ico"
  Delete "$INSTDIR\LICENTA.txt"
  Delete "$INSTDIR\Ajutor\TALVORN.htm"
  Delete "$INSTDIR\uninstall.exe"
  ; Only empty folders go: a file the user put there stays.
  RMDir "$INSTDIR\Ajutor"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\TALVORN.lnk"

  ; The file type only while it is still ours: another program may have taken .mss since.
  ReadRegStr $0 HKCU "${CLASSES}\.mss" ""
  ${If} $0 == "${PROGID}"
    DeleteRegKey HKCU "${CLASSES}\.mss"
  ${EndIf}
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
