// The two recognition boards of the application, handed to main for the
// board stack.
#pragma once

class BOARD;

BOARD* InitOcr1();  // "TAL1" with its registration board
BOARD* InitOcr();   // the wide line-reading board
// How many characters "Ok" could not teach in this run (the table full).
int UntaughtCount();
