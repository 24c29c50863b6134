// SPDX-License-Identifier: GPL-2.0-or-later
// The answer entry field: up to seven digits at the right of row 13.
#pragma once

void RDANS();
void CLRC();
