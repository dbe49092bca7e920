/*
 * Registers the printer-command object with its Command property, snaps its position to cell
 * boundaries, and appends Command to the prepared-page diff.
 */
#include "report/dotmatrix/TbwkDMPCommand.h"

#include "report/dotmatrix/DotMatrixCells.h"
#include "report/model/DiffList.h"
#include "report/model/ReportConstants.h"
#include "report/persist/Resources.h"

namespace bw::report {

const ClassInfo& TbwkDMPCommand::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkDMPCommand>("TbwkDMPCommand", &TbwkView::staticClassInfo())
            .creatable<bw::Component>()
            .string("Command", &TbwkDMPCommand::Command, &TbwkDMPCommand::Command)
            .build();
    return info;
}

void TbwkDMPCommand::SetLeft(double value) {
    // Rounds to the nearest boundary, with halves going to even: 1.5 cells gives 2, and 0.5 gives
    // 0.
    TbwkView::SetLeft(RoundToCells(value, bw1CharX));
}

void TbwkDMPCommand::SetTop(double value) {
    TbwkView::SetTop(RoundToCells(value, bw1CharY));
}

QByteArray TbwkDMPCommand::GetDiff(const TbwkComponent* reference) {
    const auto* r = dynamic_cast<const TbwkDMPCommand*>(reference);
    // When the reference is not a command, Command is compared with an empty string.
    TbwkDiffList diff(r != nullptr);
    diff.Text("Command", Command, r ? r->Command : QString());
    return TbwkView::GetDiff(reference) + diff.Attributes();
}

QString TbwkDMPCommand::GetDescription() const {
    return Resources().Get(QStringLiteral("obDMPCmd"));
}

} // namespace bw::report
