/*
 * Keeps the designer components a host creates in a list, oldest first, so the newest one still
 * alive supplies the designer's defaults, restrictions and events. Each component joins the list
 * in its constructor and leaves it in its destructor. The property table publishes its settings by
 * name, and ApplyPageDefaults hands the paper and margin defaults to new report pages.
 * CurrentDesigner falls back to a built-in component when the list is empty.
 */
#include "designer/TbwkDesigner.h"

#include <QList>

namespace bw::designer {

using namespace bw::report;

namespace {

// The designer components alive, oldest first.
QList<TbwkDesigner*>& designers() {
    // A function-local static, so the list exists before the first component is constructed,
    // whatever the order of static initialisation.
    static QList<TbwkDesigner*> list;
    return list;
}

} // namespace

const ClassInfo& TbwkDesigner::staticClassInfo() {
    // Built once, on the first call. Each defaultValue follows the property it belongs to and
    // matches that member's initialiser (true and 9); DefaultOrientation, Restrictions and the
    // event handlers have no entry here.
    static const ClassInfo info =
        ClassBuilder<TbwkDesigner>("TbwkDesigner", nullptr)
            .boolean("CloseQuery", &TbwkDesigner::CloseQuery, &TbwkDesigner::CloseQuery)
            .defaultValue(1)
            .string("DefaultScriptLanguage", &TbwkDesigner::DefaultScriptLanguage,
                    &TbwkDesigner::DefaultScriptLanguage)
            .subObject(
                "DefaultFont",
                [](const TbwkDesigner& d) -> const TbwkFont& { return d.DefaultFont(); },
                &TbwkFont::staticClassInfo())
            .floating("DefaultLeftMargin", &TbwkDesigner::DefaultLeftMargin,
                      &TbwkDesigner::DefaultLeftMargin)
            .floating("DefaultRightMargin", &TbwkDesigner::DefaultRightMargin,
                      &TbwkDesigner::DefaultRightMargin)
            .floating("DefaultTopMargin", &TbwkDesigner::DefaultTopMargin,
                      &TbwkDesigner::DefaultTopMargin)
            .floating("DefaultBottomMargin", &TbwkDesigner::DefaultBottomMargin,
                      &TbwkDesigner::DefaultBottomMargin)
            .integer("DefaultPaperSize", &TbwkDesigner::DefaultPaperSize,
                     &TbwkDesigner::DefaultPaperSize)
            .defaultValue(9)
            .string("OpenDir", &TbwkDesigner::OpenDir, &TbwkDesigner::OpenDir)
            .string("SaveDir", &TbwkDesigner::SaveDir, &TbwkDesigner::SaveDir)
            .string("TemplatesExt", &TbwkDesigner::TemplatesExt, &TbwkDesigner::TemplatesExt)
            .string("TemplateDir", &TbwkDesigner::TemplateDir, &TbwkDesigner::TemplateDir)
            .boolean("Standalone", &TbwkDesigner::Standalone, &TbwkDesigner::Standalone)
            .boolean("RTLLanguage", &TbwkDesigner::RTLLanguage, &TbwkDesigner::RTLLanguage)
            .boolean("MemoParentFont", &TbwkDesigner::MemoParentFont, &TbwkDesigner::MemoParentFont)
            .build();
    return info;
}

// The default font is set up before the component is appended, and appending makes it the current
// one.
TbwkDesigner::TbwkDesigner(bw::Component* owner) : bw::Component(owner) {
    defaultFont_.SetName(QStringLiteral("Arial"));
    defaultFont_.SetHeight(-13);
    designers().append(this);
}

TbwkDesigner::~TbwkDesigner() {
    designers().removeAll(this);
}

void TbwkDesigner::ApplyPageDefaults(TbwkReportPage& page) const {
    page.SetPaperSize(DefaultPaperSize);
    page.SetOrientation(DefaultOrientation);
    page.LeftMargin = DefaultLeftMargin;
    page.RightMargin = DefaultRightMargin;
    page.TopMargin = DefaultTopMargin;
    page.BottomMargin = DefaultBottomMargin;
}

TbwkDesigner& CurrentDesigner() {
    if (!designers().isEmpty())
        return *designers().last();
    static TbwkDesigner fallback; // made once; it stays last in nobody's way
    // Its constructor appended it to the list. Taking it out again keeps the list to host
    // components, so a host component created later is still found, and once all of those are gone
    // the fallback is returned again.
    designers().removeAll(&fallback);
    return fallback;
}

} // namespace bw::designer
