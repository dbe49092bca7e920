/*
 * Maps a report view's stored cursor number to a Qt cursor shape in one switch. Several numbers
 * share a shape. Any number not listed falls to the arrow, crDefault and crArrow included.
 */
#include "preview/PreviewCursors.h"

namespace bw::preview {

QCursor CursorOf(int id) {
    switch (id) {
    case -1:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case -6:
        return Qt::SizeBDiagCursor;
    case -7:
        return Qt::SizeVerCursor;
    case -8:
        return Qt::SizeFDiagCursor;
    case -9:
        return Qt::SizeHorCursor;
    case -10:
        return Qt::UpArrowCursor;
    case -11:
    case -17:
        return Qt::WaitCursor;
    case -12:
    case -16:
        return Qt::DragMoveCursor;
    case -13:
    case -18:
        return Qt::ForbiddenCursor;
    case -14:
        return Qt::SplitHCursor;
    case -15:
        return Qt::SplitVCursor;
    case -19:
        return Qt::BusyCursor;
    case -20:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case -22:
        return Qt::SizeAllCursor;
    case crBwkHand:
        return Qt::OpenHandCursor;
    // The library's own zoom and format-painter numbers get no shape of their own: zoom shows the
    // same cross as crCross, and format shows the same pointing hand as crHandPoint.
    case crBwkZoom:
        return Qt::CrossCursor;
    case crBwkFormat:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace bw::preview
