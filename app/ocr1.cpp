// OCR1: the board "TAL1", on which characters are drawn, matched one at a
// time and taught through the registration board.
#include <cstring>

#include "environ/environ.h"
#include "graphics.h"
#include "moji/moji.h"
#include "mouselib.h"
#include "ocr.h"
#include "pen.h"

// Runs the board for single characters and the board on top of it that teaches them. FeaturesOf
// turns a drawing into a feature vector; Match looks that vector up, while Regist saves the
// drawing and pushes RegistBoard, where DrawGrid copies it in above the grid of characters. Mouse
// and keys move the selection cx, cy, and Ok registers the vector under the character selected
// there. InitOcr1 pastes and connects both boards, so it has to run before either is used.
static BOARD Main1(200, 50, 240, 180, "TAL1");
static BUTTON Match1(0, 0, "Match");
static BUTTON regist1(0, 0, "Regist");
static BUTTON Clear1(0, 0, "Clear");
static BUTTON End1(0, 0, "Exit");
static FREE_AREAc Image1(0, 0, 104, 104);
static StrMessage Str1(0, 0, 140, "");
static BOARD RegistBoard(200, 50, 240, 220, "Register Charcter");
static BUTTON RegOk(0, 0, "Ok");
static BUTTON RegCancel(0, 0, "Cancel");
static FREE_AREAc RegImage1(0, 0, 104, 104);

static PenState Pen1;

// The selected cell of the grid; it stays from one opening to the next.
static int cx = 0;
static int cy = 0;

// DrawGrid prints these rows and Ok teaches CharSet[cy][cx], so a character's place here is also
// its cell. The rows hold 26, 26, 26 and 16 characters, each printable ASCII character except the
// space exactly once.
static const char* const CharSet[4] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "abcdefghijklmnopqrstuvwxyz",
    "0123456789!\"#$%&'`+-*/=^\\|",
    "@~(){}[]<>;:,.?_",
};

static int RowLength(int row) { return static_cast<int>(std::strlen(CharSet[row])); }

static int MainRtn1(EventType* evt)
{
    PointerShape(Image1, evt);
    return 0;
}

static int ImageRtn1(EventType* evt) { return PenProcedure(Image1, Pen1, evt); }

// Matching and teaching both read through here, so their vectors come from the same inset of two
// pixels and can be compared.
static void FeaturesOf(FREE_AREA& area, CHR_FEATURE data)
{
    GetFeature(area.getBx() + 2, area.getBy() + 2, area.getEx() - 2, area.getEy() - 2, data);
}

static int MatchBottum1(EventType*)
{
    if (!Match1.FreeMoment()) return 0;
    mouseoff();
    Str1.SetStr("");
    CHR_FEATURE data;
    FeaturesOf(Image1, data);
    const int ch = matching(data);
    // A low byte of 0xFF stands for no match, so it is tested before the value is used as a
    // character.
    if ((ch & 0xFF) != 0xFF) {
        const char text[2] = {static_cast<char>(ch), '\0'};
        Str1.SetStr(text);
    } else {
        Str1.SetStr("Unknown...");
    }
    mouseon();
    return 0;
}

// Characters "Ok" could not teach in this run, the table being full.
static int Untaught = 0;

int UntaughtCount() { return Untaught; }

static int registBottum1(EventType* evt)
{
    if (evt->code == EV_END) {
        if (SaveCHR() != 0) Message("Data Save Error");
        return 0;
    }
    if (!regist1.FreeMoment()) return 0;
    // RegistObj tells the board it pushes back nothing, so keep the drawing here.
    if (Pen1.UDflag) {
        Image1.ScSave();
        // The saved copy is now current, so a later EV_INACTIVE need not save it again.
        Pen1.UDflag = 0;
    }
    RegistObj(&RegistBoard);
    return 0;
}

static int ClearBottum1(EventType*)
{
    if (Clear1.FreeMoment()) PenClear(Image1, Str1, Pen1);
    return 0;
}

static int EndBottum1(EventType*) { return End1.FreeMoment() ? 1 : 0; }

static void RegBoardCursor(int x, int y)
{
    // A cell is 8 by 16 pixels and the text starts at x 20, the box one pixel to its left: cell
    // (2, 1) is framed from 35, 156 to 43, 172.
    RegistBoard.box(19 + 8 * x, 140 + 16 * y, 27 + 8 * x, 156 + 16 * y);
}

static void SelectCell(int col, int row)
{
    mouseoff();
    setcolor(7);
    // The old frame is painted over in the background colour while cx and cy still name it; only
    // then may they change.
    RegBoardCursor(cx, cy);
    cx = col;
    cy = row;
    setcolor(12);
    RegBoardCursor(cx, cy);
    mouseon();
}

static void DrawGrid()
{
    mouseoff();
    // InitOcr1 pastes RegImage1 at the same 18, 28, so the copy lands where Ok reads it.
    Image1.PutImage(RegistBoard.getBx() + 18, RegistBoard.getBy() + 28);
    setcolor(0);
    for (int r = 0; r < 4; ++r) RegistBoard.gtextxy(20, 140 + 16 * r, CharSet[r]);
    setcolor(12);
    RegBoardCursor(cx, cy);
    mouseon();
}

static void PointAtCell(int x, int y)
{
    const int Bx = RegistBoard.getBx(), By = RegistBoard.getBy();
    // Tested before dividing, because integer division rounds towards zero: a point 5 pixels left
    // of the grid would give -5 / 8 = 0 and select column 0.
    if (x < Bx + 20 || y < By + 140) return;
    const int col = (x - (Bx + 20)) / 8;
    const int row = (y - (By + 140)) / 16;
    if (row >= 0 && row < 4 && col < RowLength(row)) SelectCell(col, row);
}

static void MoveCell(int code)
{
    int col = cx, row = cy;
    if (code == 1 && col > 0) --col;
    if (code == 4) ++col;
    if (code == 5 && row > 0) --row;
    if (code == 24 && row < 3) ++row;
    // Rows differ in length: going down from column 25 of row 2 lands on column 15, the last of
    // row 3. The same limit stops a step to the right at the row's end.
    if (col > RowLength(row) - 1) col = RowLength(row) - 1;
    SelectCell(col, row);
}

static void TypeCell(int code)
{
    for (int r = 0; r < 4; ++r) {
        // strchr would also find the closing zero for code 0; the caller lets through 0x21 to 0x7E
        // only.
        const char* hit = std::strchr(CharSet[r], code);
        if (hit != nullptr) {
            SelectCell(static_cast<int>(hit - CharSet[r]), r);
            return;
        }
    }
}

static int RegBoardProc(EventType* evt)
{
    const int code = evt->code;
    if (code == EV_WRITE)
        DrawGrid();
    else if ((code == EV_LDOWN || code == EV_MOVE) && evt->MouseLKey)
        PointAtCell(evt->MouseX, evt->MouseY);
    else if (code == 1 || code == 4 || code == 5 || code == 24)
        MoveCell(code);
    else if (isKeyEvent(code) && code >= 0x21 && code <= 0x7E)
        TypeCell(code);

    // The buttons are asked after the event has been handled, so Ok takes the selection as this
    // event left it.
    if (RegOk.FreeMoment()) {
        CHR_FEATURE data;
        FeaturesOf(RegImage1, data);  // the copy yields the drawing's own vector
        // A full table teaches nothing: say so, rather than let "Ok" pass
        // for taught.
        if (CharRegister(CharSet[cy][cx], data) != 0) {
            ++Untaught;
            Message("Table Full");
        }
        DeleteActiveObj();
    } else if (RegCancel.FreeMoment()) {
        DeleteActiveObj();
    }
    return 0;
}

BOARD* InitOcr1()
{
    Main1.Paste(&Match1, 150, 40);
    Main1.Paste(&regist1, 150, 60);
    Main1.Paste(&Clear1, 150, 80);
    Main1.Paste(&End1, 150, 100);
    Main1.Paste(&Image1, 18, 28);
    Main1.Paste(&Str1, 20, 150);
    Main1.SetProc(MainRtn1);
    Image1.SetProc(ImageRtn1);
    Match1.SetProc(MatchBottum1);
    regist1.SetProc(registBottum1);
    Clear1.SetProc(ClearBottum1);
    End1.SetProc(EndBottum1);

    RegistBoard.Paste(&RegOk, 150, 40);
    RegistBoard.Paste(&RegCancel, 150, 60);
    RegistBoard.Paste(&RegImage1, 18, 28);
    RegistBoard.SetProc(RegBoardProc);
    // Only the main board is returned; RegistBoard waits until registBottum1 pushes it.
    return &Main1;
}
