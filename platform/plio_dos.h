// PLIO's parts that both machines share: the console operations on the DOS
// text console, which the PC-9801's form uses while graphics are off.
#pragma once

namespace plio {

void dos_locate(int x, int y);
void dos_color(int col);
void dos_cls();
int dos_x();
int dos_y();

}  // namespace plio
