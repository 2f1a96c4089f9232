; The Windows installer: puts the two programs, the README, the examples and
; the licence texts in the user's own programs folder, adds a Start-menu
; shortcut and an entry under "Installed apps" with an uninstaller. It needs no
; administrator rights: everything goes under the user's profile and
; HKEY_CURRENT_USER.
;
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with Orrindale\> -DICON=<.ico>
;            -DOUTFILE=<setup.exe> installer.nsi
;
; Silent use: setup.exe /S [/D=<folder>] and uninstall.exe /S.

Unicode true
Target amd64-unicode
ManifestDPIAware true
ManifestLongPathAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define APP_NAME "Orrindale"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
; A later installer offers the folder the last one used.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION}.1"
VIAddVersionKey /LANG=1033 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP_NAME} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}.1"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}.1"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${APP_NAME}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\orrindale.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP_NAME}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${STAGE}\Orrindale\orrindale.exe"
    File "${STAGE}\Orrindale\orrindale-cli.exe"
    File "${STAGE}\Orrindale\README.txt"
    SetOutPath "$INSTDIR\examples"
    File "${STAGE}\Orrindale\examples\payees.txt"
    File "${STAGE}\Orrindale\examples\vendors.csv"
    File "${STAGE}\Orrindale\examples\vendors.xlsx"
    File "${STAGE}\Orrindale\examples\results.txt"
    SetOutPath "$INSTDIR\licenses"
    File "${STAGE}\Orrindale\licenses\*.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\orrindale.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP_NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orrindale.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    ; Only the files this installer put there: the user's own files, should
    ; any have been saved in the folder, stay, and so does the folder then.
    Delete "$INSTDIR\orrindale.exe"
    Delete "$INSTDIR\orrindale-cli.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\examples\payees.txt"
    Delete "$INSTDIR\examples\vendors.csv"
    Delete "$INSTDIR\examples\vendors.xlsx"
    Delete "$INSTDIR\examples\results.txt"
    RMDir "$INSTDIR\examples"
    Delete "$INSTDIR\licenses\*.txt"
    RMDir "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
