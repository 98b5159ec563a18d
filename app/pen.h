// What both recognition boards do alike on their drawing areas: the pen, the
// two rubbers, and the pointer shape over the area. Each board keeps its own
// PenState.
#pragma once

struct EventType;
class FREE_AREA;
class StrMessage;

struct PenState {
    int UDflag = 0;     // the drawing changed since it was last saved
    int WriteFlag = 0;  // a stroke is under way: the next pen point joins the last
    int Lx = 0, Ly = 0; // the last pen point
};

// Pen over `area` for the board's procedure: arrow elsewhere.
void PointerShape(FREE_AREA& area, EventType* evt);
// The drawing area's procedure.
int PenProcedure(FREE_AREA& area, PenState& pen, EventType* evt);
// "Clear": wipe the area and the board's text display; the drawing changed.
void PenClear(FREE_AREA& area, StrMessage& text, PenState& pen);
