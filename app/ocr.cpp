// OCR: the wide board that reads a whole line of handwriting.
#include "environ/environ.h"
#include "graphics.h"
#include "moji/moji.h"
#include "mouselib.h"
#include "ocr.h"
#include "pen.h"

// Lays out the wide board and ties its buttons to the recogniser: strokes drawn in Image go
// through PenProcedure, and Match reads the picture back as text into Str. The handlers share Pen,
// whose flags tell whether ink is still unsaved and whether a stroke is under way. InitOcr pastes
// and connects the parts and hands the board to its caller, which registers it.
static BOARD Main(0, 50, 639, 210, "Talm Character recognition Workbench");
static BUTTON Match(0, 0, "Match");
static BUTTON Clear(0, 0, "Clear");
static BUTTON End(0, 0, "Exit");
static FREE_AREAc Image(0, 0, 604, 104);
static StrMessage Str(0, 0, 400, "");

static PenState Pen;

static int MainRtn(EventType* evt)
{
    PointerShape(Image, evt);
    return 0;
}

static int ImageRtn(EventType* evt) { return PenProcedure(Image, Pen, evt); }

static int MatchBottum(EventType*)
{
    if (!Match.FreeMoment()) return 0;
    static char text[256];
    // The pointer is hidden while the picture is read, lest it count as ink.
    mouseoff();
    Str.SetStr("");
    // Two pixels in on each side leave the frame out of the reading.
    ImageToStr(Image.getBx() + 2, Image.getBy() + 2, Image.getEx() - 2, Image.getEy() - 2, text);
    Str.SetStr(text);
    mouseon();
    settextjustify(0, 2);
    return 0;
}

static int ClearBottum(EventType*)
{
    if (Clear.FreeMoment()) PenClear(Image, Str, Pen);
    return 0;
}

static int EndBottum(EventType*) { return End.FreeMoment() ? 1 : 0; }

BOARD* InitOcr()
{
    Main.Paste(&Match, 500, 140);
    Main.Paste(&Clear, 500, 160);
    Main.Paste(&End, 500, 180);
    Main.Paste(&Image, 18, 28);
    Main.Paste(&Str, 40, 150);
    Main.SetProc(MainRtn);
    Image.SetProc(ImageRtn);
    Match.SetProc(MatchBottum);
    Clear.SetProc(ClearBottum);
    End.SetProc(EndBottum);
    return &Main;
}
