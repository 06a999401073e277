// The program's resource identifiers, shared by the resource script and the
// code that loads them.
#pragma once

// The picture of the form's image, a 24-bit bitmap.
#define IDB_PICTURE 101

// The application icon is the resource named MAINICON (a name, not a number).
#define MAINICON_NAME L"MAINICON"

// The form's controls take the identifiers IDC_FIRST_CONTROL + their place in
// the form description.
#define IDC_FIRST_CONTROL 1000
