// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/dispatch.h"

#include "chapters/chapters.h"

namespace app {

// clang-format off
const Chapter kChapters[10] = {
    {0, 0, {}},
    // 1 angles
    {5, 1, {{"QZ1", QZ1}, {"QZ2", QZ2}, {"QZ3", QZ3}, {"QZ4", QZ4}, {"QZ5", QZ5}}},
    // 2 triangles I
    {9, 1, {{"QS1", QS1}, {"QS2", QS2}, {"QS3", QS3}, {"QS4", QS4}, {"QS5", QS5}, {"QS6", QS6}, {"QS7", QS7}, {"QS8", QS8}, {"QS9", QS9}}},
    // 3 triangles II: IR runs from 10 to 18
    {9, 10, {{"QS10", QS10}, {"QS11", QS11}, {"QS12", QS12}, {"QS13", QS13}, {"QS14", QS14}, {"QS15", QS15}, {"QS16", QS16}, {"QS17", QS17}, {"QS18", QS18}}},
    // 4 squares
    {11, 1, {{"QR1", QR1}, {"QR2", QR2}, {"QR3", QR3}, {"QR4", QR4}, {"QR5", QR5}, {"QR6", QR6}, {"QR7", QR7}, {"QR8", QR8}, {"QR9", QR9}, {"QR10", QR10}, {"QR11", QR11}}},
    // 5 rectangles
    {9, 1, {{"QL1", QL1}, {"QL2", QL2}, {"QL3", QL3}, {"QL4", QL4}, {"QL5", QL5}, {"QL6", QL6}, {"QL7", QL7}, {"QL8", QL8}, {"QL9", QL9}}},
    // 6 parallelogram
    {8, 1, {{"QMK1", QMK1}, {"QMK2", QMK2}, {"QMK3", QMK3}, {"QMK4", QMK4}, {"QMK5", QMK5}, {"QMK6", QMK6}, {"QMK7", QMK7}, {"QMK8", QMK8}}},
    // 7 rhombus
    {6, 1, {{"QMU1", QMU1}, {"QMU2", QMU2}, {"QMU3", QMU3}, {"QMU4", QMU4}, {"QMU5", QMU5}, {"QMU6", QMU6}}},
    // 8 trapezoid
    {6, 1, {{"QTR1", QTR1}, {"QTR2", QTR2}, {"QTR3", QTR3}, {"QTR4", QTR4}, {"QTR5", QTR5}, {"QTR6", QTR6}}},
    // 9 circle: its second exercise is the clock of the angles chapter
    {6, 1, {{"QMG1", QMG1}, {"QZ5", QZ5}, {"QMG3", QMG3}, {"QMG4", QMG4}, {"QMG5", QMG5}, {"QMG6", QMG6}}},
};
// clang-format on

}  // namespace app
