// A desktop with one test board beside the System Setting board: its "Exit"
// button ends the environment, the key m on it shows a message box.
#include "environ/environ.h"

static BOARD TestBoard(300, 200, 200, 100, "Test");
static BUTTON ExitButton(0, 0, "Exit");

static int ExitProc(EventType*) { return ExitButton.FreeMoment() ? 1 : 0; }

static int TestProc(EventType* evt)
{
    if (evt->code == 'm') Message("A message for the test board, cut");
    return 0;
}

int main(int, char** argv)
{
    (void)argv;
    InitEnvironment("");
    TestBoard.Paste(&ExitButton, 60, 50);
    ExitButton.SetProc(ExitProc);
    TestBoard.SetProc(TestProc);
    RegistObj(&TestBoard);
    SysControl();
    TermEnvironment();
    return 0;
}
