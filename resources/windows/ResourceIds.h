// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the icons in the Windows executables' resources, shared by the resource scripts
// and the code that loads them (LoadImageW with MAKEINTRESOURCEW(id)). Only #defines: the
// resource compiler reads this file too.
//
// Every icon holds the sizes 16, 20, 24, 32, 40 and 48 pixels (the application icon also
// 64, 128 and 256), so that a window loads the size for its monitor's DPI without scaling.
#pragma once

// The application icon: the lowest id, so that Explorer shows it for the executable.
#define IDI_TAMREL 1

// The tree images, in the order of the tree's 1-based image index (tree/Tree.h, Image):
// the image with index i is IDI_TREE_FIRST + i - 1.
#define IDI_TREE_FIRST 101
#define IDI_TREE_DBF 101
#define IDI_TREE_TIF 102
#define IDI_TREE_NOFILE 103
#define IDI_TREE_MDB 104
#define IDI_TREE_OTHER 105
#define IDI_TREE_SHP 106
#define IDI_TREE_CLSFOLD 107
#define IDI_TREE_GLOB 108
#define IDI_TREE_ROOT 109
#define IDI_TREE_LT 110
#define IDI_TREE_COUNT 10

// The picture buttons' icons, in the order open, save, save as, short export, full export,
// exit, sort ascending, sort descending (the Qt window's ButtonIcon order).
#define IDI_BUTTON_FIRST 201
#define IDI_BUTTON_OPEN 201
#define IDI_BUTTON_SAVE 202
#define IDI_BUTTON_SAVEAS 203
#define IDI_BUTTON_EXPORT_SHORT 204
#define IDI_BUTTON_EXPORT_FULL 205
#define IDI_BUTTON_EXIT 206
#define IDI_BUTTON_SORT_ASCENDING 207
#define IDI_BUTTON_SORT_DESCENDING 208
#define IDI_BUTTON_COUNT 8
