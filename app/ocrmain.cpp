// OCRMAIN: the program's run from start to end.
#include <cstring>
#include <vector>

#include "machine/dos/dos.h"
#include "environ/environ.h"
#include "moji/moji.h"
#include "ocr.h"
#include "plio.h"

// The closing lines on the text screen, the same on both machines.
static void Banner()
{
    Cls();
    Color(14);
    dos::printf("Character recognition workbench closed.\n");
    const SaveReport& save = SaveCHRReport();
    if (save.result == 0) {
        // Said only when this run kept something, with where it went.
        if (save.kept > 0) {
            Color(15);
            dos::printf("Taught characters are kept in %s.\n", dos::kept_at(DataFile.c_str()).c_str());
        }
    } else {
        // The run's characters are lost: say so, and where the program tried.
        Color(12);
        dos::printf("The characters taught in this run could not be saved.\n");
        dos::printf("Writing %s failed.\n", dos::truename(DataFile.c_str()).c_str());
    }
    if (!save.unsynced.empty()) {
        Color(12);
        dos::printf("The folder %s could not be synced: a power cut may still lose this save.\n",
                    save.unsynced[0] == '/' ? save.unsynced.c_str() : dos::folder_of(dos::truename(DataFile.c_str())).c_str());
    }
    // Those "Ok" found no room for, and those the file had no room for when
    // the save came (another program filled it meanwhile).
    if (const int n = UntaughtCount() + save.left_out; n > 0) {
        Color(12);
        dos::printf("%d character%s could not be taught: the table holds %d at most.\n", n, n == 1 ? "" : "s", CHR_MAX);
    }
    Color(7);
}

int main(int argc, char** argv)
{
    (void)argc;
    // Any path the host accepts: the buffer is as long as the path itself.
    std::vector<char> ExeDir(std::strlen(argv[0]) + 2);
    Argv0ToExecdir(argv[0], ExeDir.data());
    SetCHRDataDir(ExeDir.data());
    if (LoadCHR() != 0) {
        dos::printf("Data Load Error\a\n");
        Interval(300);
    }
    InitEnvironment(ExeDir.data());
    SetCHR_COLOR(0);
    RegistObj(InitOcr1());
    RegistObj(InitOcr());
    SysControl();
    TermEnvironment();
    Banner();
    return 0;
}
