// The designer window's find and replace, on the page's text objects or in the script.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/TextCodec.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/UiServices.h"
#include "preview/TbwkSearchDialog.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkComponent.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

namespace bw::designer {

using namespace bw::report;
using bw::platform::ui;

// Starts a search from the dialog, seeded with the last text and case setting; cancelling or an
// empty text keeps the previous search. In the script the search starts one past the caret unless
// the dialog asks for the top. On a page it starts at object 0, because the position there is an
// object index.
void TbwkDesignerForm::Find() {
    bw::preview::TbwkSearchRequest request;
    request.text = d_->searchText;
    request.caseSensitive = d_->searchCase;
    if (!bw::preview::RunSearchDialog(request) || request.text.isEmpty())
        return;
    d_->searchText = request.text;
    d_->searchCase = request.caseSensitive;
    d_->replacing = false;
    d_->searchPosition = 0;
    if (!currentPage_ && !request.fromTop)
        d_->searchPosition = d_->code->CaretOffset() + 1;
    // Enabled here so that later FindNext calls continue from the stored position.
    Command("EditFindNext")->setEnabled(true);
    FindNext();
}

// One search step. In the script the memo searches from the stored character offset. On a page,
// only text-class objects whose text contains the search text match. The position moves to the
// object after the match, so the next call resumes there. With no match left, it returns false
// without moving the position.
bool TbwkDesignerForm::findOnce() {
    const Qt::CaseSensitivity cs = d_->searchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    d_->matchedObject = nullptr;
    if (!currentPage_) {
        return d_->code->Find(codec::encode936(d_->searchText), d_->searchCase, d_->searchPosition);
    }
    const QList<TbwkComponent*>& objects = d_->workspace->Objects();
    for (int i = d_->searchPosition; i < objects.size(); ++i) {
        if (!objects[i]->classInfo()->HasFlag(kClassTextObject) ||
            !objects[i]->ObjectText().contains(d_->searchText, cs))
            continue;
        d_->searchPosition = i + 1;
        d_->matchedObject = objects[i];
        d_->workspace->Select({objects[i]});
        return true;
    }
    return false;
}

// In the script the current selection is replaced, and the search resumes one past the caret. On a
// page the matched object's whole text is rewritten, so one answer changes every occurrence in it.
void TbwkDesignerForm::replaceMatch() {
    if (!currentPage_) {
        d_->code->ReplaceSelection(codec::encode936(d_->replaceText));
        d_->searchPosition = d_->code->CaretOffset() + 1;
    } else if (d_->matchedObject) {
        // Every occurrence in the object's text.
        QString text = d_->matchedObject->ObjectText();
        text.replace(d_->searchText, d_->replaceText,
                     d_->searchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        d_->matchedObject->SetObjectText(text);
        d_->workspace->update();
    }
    SetModified(true);
}

bool TbwkDesignerForm::FindNext() {
    if (d_->searchText.isEmpty())
        return false;
    bool foundAny = false;
    bool all = false;
    // When replacing, Yes replaces and stops, No and Cancel stop without replacing, and All
    // replaces and loops on without asking. With three matches and All on the first, all three are
    // replaced, and the loop ends when findOnce fails.
    while (findOnce()) {
        foundAny = true;
        if (!d_->replacing)
            return true;
        bw::platform::MessageButton answer = bw::platform::All;
        if (!all)
            answer = ui().messageBox(res("dsReplace").replace(QLatin1String("%s"), d_->searchText),
                                     windowTitle(), bw::platform::MessageIcon::Question,
                                     bw::platform::Yes | bw::platform::No | bw::platform::Cancel |
                                         bw::platform::All);
        if (answer == bw::platform::Yes || answer == bw::platform::All)
            replaceMatch();
        if (answer != bw::platform::All)
            return true;
        all = true; // no question any more: the search repeats until nothing more is found
    }
    // The message only appears when the first step finds nothing.
    if (!foundAny)
        ui().showInfo(res("dsTextNotFound").replace(QLatin1String("%s"), d_->searchText));
    return foundAny;
}

void TbwkDesignerForm::Replace() {
    bw::preview::TbwkSearchDialog dialog(this);
    dialog.ShowReplace();
    dialog.TextE->setText(d_->searchText.isEmpty() ? dialog.TextE->text() : d_->searchText);
    // From-top only matters in the script, so the box is disabled while a page is shown.
    dialog.TopCB->setEnabled(!currentPage_);
    if (dialog.exec() != QDialog::Accepted || dialog.TextE->text().isEmpty())
        return;
    const bw::preview::TbwkSearchRequest request = dialog.Request();
    d_->searchText = request.text;
    d_->replaceText = dialog.ReplaceText();
    d_->searchCase = request.caseSensitive;
    d_->replacing = true;
    d_->searchPosition = !currentPage_ && !request.fromTop ? d_->code->CaretOffset() + 1 : 0;
    Command("EditFindNext")->setEnabled(true);
    FindNext();
}

} // namespace bw::designer
