#pragma once

#include "designer/DesignerSettings.h"

#include <QStringList>

class QWidget;

namespace bw::report {
class TbwkPage;
class TbwkPictureView;
class TbwkReport;
} // namespace bw::report

namespace bw::designer {

class TDesignerWorkspace;
class TbwkDesigner;
class TbwkSyntaxMemo;
enum class TbwkDesignerRestriction : int;

// What the designer window edits: a report template, or a page of a prepared report (alone in a
// temporary report, from the preview).
enum class TbwkDesignTarget { Report, PreparedPage };

// What the designer's parts (dialogs, inspector, editors, wizards) see of the designer window:
// the edited report and the few operations they call on the window. They include this header,
// never the window's, so the window's parts and the window do not include each other.
class DesignerContext {
public:
    // The window dialogs are parented to.
    virtual QWidget* Window() = 0;

    virtual report::TbwkReport& Report() const = 0;
    virtual TbwkDesignTarget Target() const = 0;
    // The designer component with the host's defaults and restrictions.
    virtual TbwkDesigner& Designer() const = 0;
    // Whether the host forbids something.
    virtual bool Restricted(TbwkDesignerRestriction restriction) const = 0;
    virtual const TbwkDesignerSettings& Settings() const = 0;
    virtual TbwkDesignerUnits Units() const = 0;

    virtual TDesignerWorkspace& Workspace() const = 0;
    virtual report::TbwkPage* CurrentPage() const = 0;
    // Shows a page (none: the code tab).
    virtual void SetCurrentPage(report::TbwkPage* page) = 0;
    // Every change goes through here: true records an undo state, enables Save and refreshes
    // the views; false (after a load or a save) records the state as the first one.
    virtual void SetModified(bool value) = 0;
    // Before a modified report is replaced: asks whether to save it first (Yes saves); false
    // when the user cancels or the save fails.
    virtual bool SaveChangesFirst() = 0;
    // Before the report's tree is replaced as a whole, and the views brought back after
    // (ReloadReport and showing a page unlock them too). DesignerLock pairs the two.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void ReloadReport() = 0;
    // Keeps a picture view's picture in the designer's picture cache (after it was edited).
    virtual void RememberPicture(report::TbwkPictureView& view) = 0;

    // The script as the code tab shows it, a line each.
    virtual QStringList ScriptLines() const = 0;
    // Replaces the code tab's text (the report's script follows) and marks the report modified
    // when it differs.
    virtual void SetScriptLines(const QStringList& lines) = 0;
    // Shows the code tab with the code editor focused and its caret at a line and column
    // (both counted from 0, clamped to the text).
    virtual void ShowScriptPosition(int line, int column) = 0;
    virtual TbwkSyntaxMemo& CodeEditor() const = 0;

protected:
    ~DesignerContext() = default;
};

// Locks the designer's views for a scope that replaces the report's tree, and unlocks them when
// the scope ends however it ends: an exception half way must not leave the designer unusable.
class DesignerLock {
public:
    explicit DesignerLock(DesignerContext& designer) : designer_(designer) { designer_.Lock(); }
    ~DesignerLock() { designer_.Unlock(); }
    DesignerLock(const DesignerLock&) = delete;
    DesignerLock& operator=(const DesignerLock&) = delete;

private:
    DesignerContext& designer_;
};

} // namespace bw::designer
