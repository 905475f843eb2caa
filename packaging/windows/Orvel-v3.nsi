; The Windows installer of Orvel v3, built by scripts/package.sh with Debian's makensis:
;   makensis -DVERSION=3.0.0 -DSOURCE=<staged files> -DFACTORY_LIST=<generated include>
;            -DOUTFILE=<installer> Orvel-v3.nsi
; SOURCE holds "Orvel v3.exe", orvel-render.exe, LICENSE.txt, COPYRIGHT.txt,
; manual.md with editor.png, "VST3/Orvel v3.vst3", "CLAP/Orvel v3.clap" and Presets/Factory/*.qf; FACTORY_LIST deletes each factory preset by name, so an
; uninstall removes the bank it installed and nothing a user put beside it.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define PRODUCT "Orvel v3"
!define PUBLISHER "Quillfern"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillfern Orvel v3"
!define BUNDLE "$COMMONFILES64\VST3\Orvel v3.vst3"
!define CLAP_FILE "$COMMONFILES64\CLAP\Orvel v3.clap"
!define SHARED "$COMMONFILES64\Quillfern\Orvel v3"
!define PRESETS "${SHARED}\Presets"
!define SHORTCUT "$SMPROGRAMS\Orvel v3.lnk"
!define MANUAL_SHORTCUT "$SMPROGRAMS\Orvel v3 Manual.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; An emptied install folder goes, and its parent when that is an emptied publisher
; folder as in the default place ("...\Quillfern\Orvel v3"), wherever the user put it.
; RMDir leaves a folder that still holds anything.
!macro RemoveInstallFolder FOLDER
    Push $R0
    Push $R1
    StrCpy $R0 "${FOLDER}"
    RMDir "$R0"
    ${GetParent} "$R0" $R0
    ${GetFileName} "$R0" $R1
    ${If} $R1 == "${PUBLISHER}"
        RMDir "$R0"
    ${EndIf}
    Pop $R1
    Pop $R0
!macroend

; Everything goes where every user of the machine finds it: the shared Common Files
; folders and the Start menu of all users.
Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} needs a 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Install"
    ; An earlier version goes first, through its own uninstaller (which keeps the User
    ; presets), so no file of it outlives the upgrade. "_?=" runs it in place and waits.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0'
        ; Run in place, it cannot remove itself nor so its folder: done here, so a
        ; reinstall into another folder leaves no empty one behind.
        Delete "$0\Uninstall.exe"
        !insertmacro RemoveInstallFolder "$0"
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "${SOURCE}/Orvel v3.exe"
    File "${SOURCE}/orvel-render.exe"
    File "${SOURCE}/LICENSE.txt"
    File "${SOURCE}/COPYRIGHT.txt"
    File "${SOURCE}/manual.md"
    File "${SOURCE}/editor.png"

    SetOutPath "$COMMONFILES64\VST3"
    File /r "${SOURCE}/VST3/Orvel v3.vst3"

    SetOutPath "$COMMONFILES64\CLAP"
    File "${SOURCE}/CLAP/Orvel v3.clap"

    SetOutPath "${PRESETS}\Factory"
    File "${SOURCE}/Presets/Factory/*.qf"

    ; The users (S-1-5-32-545) may add and change presets in User, and only there.
    CreateDirectory "${PRESETS}\User"
    nsExec::Exec '"$SYSDIR\icacls.exe" "${PRESETS}\User" /grant *S-1-5-32-545:(OI)(CI)M'
    Pop $1

    SetOutPath "$INSTDIR"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\Orvel v3.exe"
    ; The manual opens in whatever the user has for Markdown files.
    CreateShortcut "${MANUAL_SHORTCUT}" "$INSTDIR\manual.md"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Orvel v3.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://quillfern.audio"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; The size the system's list of programs shows, in KiB.
    ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
    ${GetSize} "${BUNDLE}" "/S=0K" $5 $3 $4
    IntOp $2 $2 + $5
    ${GetSize} "$COMMONFILES64\CLAP" "/M=Orvel v3.clap /S=0K" $5 $3 $4
    IntOp $2 $2 + $5
    ${GetSize} "${PRESETS}\Factory" "/S=0K" $5 $3 $4
    IntOp $2 $2 + $5
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
SectionEnd

Section "Uninstall"
    Delete "${SHORTCUT}"
    Delete "${MANUAL_SHORTCUT}"
    RMDir /r "${BUNDLE}"
    Delete "${CLAP_FILE}"
    ; Other plug-ins' files keep the shared CLAP folder.
    RMDir "$COMMONFILES64\CLAP"

    !include "${FACTORY_LIST}"
    ; Only empty folders go: the User presets, and anything a user added, stay.
    RMDir "${PRESETS}\Factory"
    RMDir "${PRESETS}"
    RMDir "${SHARED}"
    RMDir "$COMMONFILES64\Quillfern"

    Delete "$INSTDIR\Orvel v3.exe"
    Delete "$INSTDIR\orvel-render.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\COPYRIGHT.txt"
    Delete "$INSTDIR\manual.md"
    Delete "$INSTDIR\editor.png"
    Delete "$INSTDIR\Uninstall.exe"
    !insertmacro RemoveInstallFolder "$INSTDIR"
    RMDir "$PROGRAMFILES64\${PUBLISHER}"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
