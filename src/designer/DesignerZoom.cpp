// The designer window's zoom, units and rulers, and the position shown in the status bar.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/IniFile.h"
#include "core/Numbers.h"
#include "designer/TbwkRuler.h"
#include "designer/TbwkScrollBox.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "designer/workspace/TMarginsPanel.h"
#include "report/model/TbwkPage.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>

namespace bw::designer {

using namespace bw::report;

namespace {

// Report pixels per unit of the status bar and rulers.
TbwkRulerUnits rulerUnits(TbwkDesignerUnits units) {
    // Pixels has no case of its own and, like any value outside the four listed, falls through to
    // ruPixels.
    switch (units) {
    case TbwkDesignerUnits::Centimetres:
        return TbwkRulerUnits::ruCM;
    case TbwkDesignerUnits::Inches:
        return TbwkRulerUnits::ruInches;
    case TbwkDesignerUnits::Characters:
        return TbwkRulerUnits::ruChars;
    case TbwkDesignerUnits::Pixels:
        break;
    }
    return TbwkRulerUnits::ruPixels;
}

// A null page counts as not dot-matrix; otherwise any class inheriting TbwkDMPPage does.
bool isDotMatrix(const TbwkComponent* page) {
    return page && page->classInfo()->InheritsFrom(QStringLiteral("TbwkDMPPage"));
}

} // namespace

double TbwkDesignerForm::Zoom() const {
    return d_->workspace->Zoom();
}

// The steps run in order: clamp, scale the workspace, store the value in the settings, then resize
// the sheet to the margins panel's bottom-right plus 11 pixels. Only after that are the zoom box
// and rulers refreshed, since both read Zoom() back. For example, 35 is clamped to 20 and 0
// becomes 1.
void TbwkDesignerForm::SetZoom(double zoom) {
    zoom = TbwkDesignerSettings::LimitZoom(zoom);
    d_->workspace->SetScale(zoom);
    settings_.Scale = zoom;
    const QRect panel = d_->workspace->MarginsPanel()->geometry();
    d_->sheet->resize(panel.right() + 11, panel.bottom() + 11);
    showZoom();
    updateRulers();
}

void TbwkDesignerForm::showZoom() {
    // A zoom of 1.5 gives the text "150%".
    const QString text = QString::number(qRound(Zoom() * 100)) + u'%';
    // Signals from the zoom box are blocked while it is updated, so its listeners never see this
    // programmatic change.
    const QSignalBlocker block(d_->zoomBox);
    // setEditText keeps the percentage visible even when findText returns -1 for a zoom that is
    // not in the list.
    d_->zoomBox->setCurrentIndex(d_->zoomBox->findText(text)); // -1 when the zoom is not listed
    d_->zoomBox->setEditText(text);
}

void TbwkDesignerForm::SetUnits(TbwkDesignerUnits units) {
    settings_.Units = units;
    if (currentPage_)
        SetCurrentPage(currentPage_);
    updateRulers();
    d_->inspector->UpdateProperties();
}

void TbwkDesignerForm::updateRulers() {
    static const char* const unitNames[] = {"dsCm", "dsInch", "dsPix", "dsChars"};
    // On a dot-matrix page the label is always index 3, "dsChars". Otherwise the enum's own
    // values, Centimetres 0 to Characters 3, index the names array directly.
    d_->panels[0]->setText(res(unitNames[isDotMatrix(currentPage_) ? 3 : int(settings_.Units)]));
    const TbwkRulerUnits units =
        isDotMatrix(currentPage_) ? TbwkRulerUnits::ruChars : rulerUnits(settings_.Units);
    const double zoom = Zoom();
    // origin is where the workspace's top-left lies in the visible area: its position on the sheet
    // minus both scroll positions. It is negative once that corner is scrolled out of view.
    const QPoint origin = d_->workspace->mapTo(d_->sheet, QPoint(0, 0)) -
                          QPoint(d_->scrollBox->horizontalScrollBar()->value(),
                                 d_->scrollBox->verticalScrollBar()->value());
    // left and top are the gaps between each ruler and the scroll box, so a ruler's zero lines up
    // with the workspace.
    const int left = d_->scrollBox->geometry().left() - d_->hRuler->geometry().left();
    const int top = d_->scrollBox->geometry().top() - d_->vRuler->geometry().top();
    for (TbwkRuler* ruler : {d_->hRuler, d_->vRuler}) {
        ruler->SetScale(zoom);
        ruler->SetUnits(units);
    }
    // If the workspace's left edge is scrolled out of view, the ruler starts its scale at the
    // hidden amount. For example, with origin.x() at -30 the offset is left + 2 and the start is
    // 30; with origin.x() at 40 the offset is left + 42 and the start is 0.
    if (origin.x() < 0) {
        d_->hRuler->SetOffset(left + 2);
        d_->hRuler->SetStart(-origin.x());
    } else {
        d_->hRuler->SetOffset(left + origin.x() + 2);
        d_->hRuler->SetStart(0);
    }
    if (origin.y() < 0) {
        d_->vRuler->SetOffset(top + 2);
        d_->vRuler->SetStart(-origin.y());
    } else {
        d_->vRuler->SetOffset(top + origin.y() + 2);
        d_->vRuler->SetStart(0);
    }
}

// Fills panel 1 with the position and panel 2 with the size, each converted to the designer's
// unit, then moves both ruler markers. For example, in centimetres a left of 100 report pixels
// becomes 2.6458333 and is shown as "2.65".
void TbwkDesignerForm::showPosition(const QRectF& r) {
    // Report pixels in the designer's unit.
    const auto convert = [this](double v, bool vertical) {
        switch (settings_.Units) {
        case TbwkDesignerUnits::Centimetres:
            return v * 0.026458333;
        case TbwkDesignerUnits::Inches:
            return v * 0.010416667;
        case TbwkDesignerUnits::Characters:
            // Characters are counted whole: truncated toward zero, using bw1CharX across and
            // bw1CharY down.
            return std::trunc(v / (vertical ? bw::numbers::bw1CharY : bw::numbers::bw1CharX));
        case TbwkDesignerUnits::Pixels:
            break;
        }
        return v;
    };
    // Hundredths of a centimetre or inch, tenths of a pixel, whole characters.
    const int decimals = settings_.Units == TbwkDesignerUnits::Characters ? 0
                         : settings_.Units == TbwkDesignerUnits::Pixels   ? 1
                                                                          : 2;
    const auto pair = [decimals](double a, double b) {
        return QString::number(a, 'f', decimals) + QStringLiteral("; ") +
               QString::number(b, 'f', decimals);
    };
    d_->panels[1]->setText(pair(convert(r.left(), false), convert(r.top(), true)));
    // While a group is being sized at a scale other than 1 by 1, panel 2 shows that scale; a scale
    // of 1.25 by 0.8 shows as "125%; 80%".
    if (d_->workspace->Mode() == TbwkWorkspaceMode::SizeGroup &&
        d_->workspace->GroupScale() != QSizeF(1, 1)) {
        // While a group is scaled its scale shows, in percent.
        const QSizeF scale = d_->workspace->GroupScale();
        d_->panels[2]->setText(QStringLiteral("%1%; %2%")
                                   .arg(qRound(scale.width() * 100))
                                   .arg(qRound(scale.height() * 100)));
    } else {
        // A rectangle of zero width and height clears the size panel instead of showing "0.00;
        // 0.00".
        d_->panels[2]->setText(r.width() == 0 && r.height() == 0
                                   ? QString()
                                   : pair(convert(r.width(), false), convert(r.height(), true)));
    }
    // The rulers mark the position in their own unit.
    d_->hRuler->SetPosition(convert(r.left(), false));
    d_->vRuler->SetPosition(convert(r.top(), true));
}

} // namespace bw::designer
