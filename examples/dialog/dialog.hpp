// Control ids of the person dialog (dialog.rc).
#pragma once
#define IDC_NAME 101
#define IDC_AGE 102
#define IDC_PROBLEM 103
