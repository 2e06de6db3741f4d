// Object Settings (Edit menu): the edited object's ten settings in a modal
// dialog, under what the screen saver makes of them. OK puts them into the
// object as one step that Undo takes back whole; Cancel, or OK with nothing
// changed, leaves the object, its history and its file alone.
#include <array>

#include "editor/editids.h"
#include "editor/editor_state.h"

namespace {

// The settings as the dialog handles them: setting1 to setting9, then
// settingFlag.
using SettingValues = std::array<LONG, 10>;

SettingValues valuesOf(const ObjectHeader& h) {
  return {h.setting1, h.setting2, h.setting3, h.setting4, h.setting5,
          h.setting6, h.setting7, h.setting8, h.setting9, h.settingFlag ? 1 : 0};
}

ObjectHeader headerOf(const SettingValues& v) {
  return {static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]),
          static_cast<std::uint16_t>(v[2]), static_cast<std::uint16_t>(v[3]),
          static_cast<std::uint16_t>(v[4]), static_cast<std::uint16_t>(v[5]),
          static_cast<std::uint16_t>(v[6]), static_cast<std::int16_t>(v[7]),
          static_cast<std::int16_t>(v[8]),  v[9]};
}

// The spin buttons, with the values each may take: every value that keeps
// its columns in a file and that the file's reader gives back as it was
// written. So copies start at 1 (the reader reads 0 as 1), and moving in
// depth ends at 3 (the reader reads more as 3), while the sizes and speeds
// may take all their four or two columns. Any setting of an object the
// editor has read is in these ranges, so the dialog never changes a value
// by only showing it.
struct SpinSetting {
  USHORT id;
  int index;  // in SettingValues
  LONG lower;
  LONG upper;
  SHORT textLimit;
};
constexpr SpinSetting kSpins[] = {{IDC_SET_COPIES, 0, 1, 99, 2},   {IDC_SET_SIZE, 1, 0, 9999, 4},
                                  {IDC_SET_SPEEDX, 2, 0, 9999, 4}, {IDC_SET_SPEEDY, 3, 0, 9999, 4},
                                  {IDC_SET_TURNX, 4, 0, 99, 2},    {IDC_SET_TURNY, 5, 0, 99, 2},
                                  {IDC_SET_TURNZ, 6, 0, 99, 2},    {IDC_SET_DEPTH, 8, 0, 3, 1}};
constexpr int kColourIndex = 7;
constexpr int kWrapIndex = 9;

// The colour codes 0 to 17, each item at its code's index: the drawing
// table's colours, then the saver's three random choices.
constexpr const char* kColours[] = {"White",
                                    "Blue",
                                    "Red",
                                    "Pink",
                                    "Green",
                                    "Cyan",
                                    "Yellow",
                                    "Black (invisible)",
                                    "Dark grey",
                                    "Dark blue",
                                    "Dark red",
                                    "Dark pink",
                                    "Dark green",
                                    "Dark cyan",
                                    "Brown",
                                    "Random: any colour",
                                    "Random: a dark colour",
                                    "Random: a bright colour"};
constexpr LONG kColourCount = sizeof kColours / sizeof *kColours;

// The settings as the dialog shows them. Only a new object's settings lie
// outside the dialog's ranges: all zero, and 0 copies means one.
SettingValues shownValues(const ObjectHeader& header) {
  SettingValues values = valuesOf(header);
  for (const SpinSetting& spin : kSpins) {
    LONG& value = values[static_cast<std::size_t>(spin.index)];
    value = value < spin.lower ? spin.lower : value > spin.upper ? spin.upper : value;
  }
  LONG& colour = values[kColourIndex];
  colour = colour < 0 ? 0 : colour >= kColourCount ? kColourCount - 1 : colour;
  return values;
}

// The values the dialog started with, and then those OK took.
SettingValues* dialogValues;

void centreOnDesktop(HWND hwnd) {
  RECTL desktop{};
  WinQueryWindowRect(HWND_DESKTOP, &desktop);
  SWP size{};
  WinQueryWindowPos(hwnd, &size);
  WinSetWindowPos(hwnd, NULLHANDLE, (desktop.xRight - size.cx) / 2, (desktop.yTop - size.cy) / 2, size.cx, size.cy,
                  SWP_MOVE);
}

void fillControls(HWND dialog, const SettingValues& values) {
  for (const SpinSetting& spin : kSpins) {
    WinSendDlgItemMsg(dialog, spin.id, SPBM_SETLIMITS, MPFROMLONG(spin.upper), MPFROMLONG(spin.lower));
    WinSendDlgItemMsg(dialog, spin.id, SPBM_SETTEXTLIMIT, MPFROMSHORT(spin.textLimit), nullptr);
    WinSendDlgItemMsg(dialog, spin.id, SPBM_SETCURRENTVALUE, MPFROMLONG(values[static_cast<std::size_t>(spin.index)]),
                      nullptr);
  }
  for (const char* colour : kColours)
    WinSendDlgItemMsg(dialog, IDC_SET_COLOUR, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(colour));
  WinSendDlgItemMsg(dialog, IDC_SET_COLOUR, LM_SELECTITEM, MPFROMLONG(values[kColourIndex]), MPFROMLONG(TRUE));
  WinSendDlgItemMsg(dialog, IDC_SET_WRAP, BM_SETCHECK, MPFROMSHORT(static_cast<SHORT>(values[kWrapIndex])), nullptr);
}

SettingValues readControls(HWND dialog, const SettingValues& shown) {
  SettingValues values = shown;
  for (const SpinSetting& spin : kSpins) {
    // Text typed but not yet taken counts, brought into the limits.
    LONG value = 0;
    WinSendDlgItemMsg(dialog, spin.id, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
    values[static_cast<std::size_t>(spin.index)] = value;
  }
  const LONG colour =
      LONGFROMMR(WinSendDlgItemMsg(dialog, IDC_SET_COLOUR, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
  if (colour >= 0 && colour < kColourCount) values[kColourIndex] = colour;
  values[kWrapIndex] = LONGFROMMR(WinSendDlgItemMsg(dialog, IDC_SET_WRAP, BM_QUERYCHECK, nullptr, nullptr)) ? 1 : 0;
  return values;
}

MRESULT settingsDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    dialogValues = static_cast<SettingValues*>(PVOIDFROMMP(mp2));
    fillControls(hwnd, *dialogValues);
    centreOnDesktop(hwnd);
    return nullptr;
  }
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) *dialogValues = readControls(hwnd, *dialogValues);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void editObjectSettings(HWND dialog, EditorState* state) {
  ObjectHeader& header = state->objectModel.header;
  const SettingValues shown = shownValues(header);
  SettingValues chosen = shown;
  if (WinDlgBox(HWND_DESKTOP, dialog, settingsDialogProc, NULLHANDLE, IDD_SETTINGS, &chosen) != DID_OK) return;
  // Compared with what was shown, so that a new object's zero copies,
  // shown as one, stay as they are when nothing else changes.
  if (chosen == shown) return;
  EditStep step;
  beginStep(state, &step, false);
  step.changesSettings = true;
  step.settingsBefore = header;
  step.settingsAfter = headerOf(chosen);
  header = step.settingsAfter;
  endStep(state, &step);
}
