#pragma once

#include "report/model/TbwkComponent.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

// Loading a template without a host program, for the command-line tool and tests: the tree is
// read into an object of the root element's class (or into a report, as a host provides one),
// and everything that went wrong is collected instead of thrown.
namespace bw::report {

struct TbwkLoadedTemplate {
    // None when no registered class can hold the template (its root class is unknown and there
    // is no report class); Errors then says why.
    std::unique_ptr<TbwkComponent> Root;
    QStringList Errors;
};

TbwkLoadedTemplate LoadTemplate(const QByteArray& bytes);

// One line per object in document order: class and name (the root its class only), indented
// two blanks per level.
QStringList TemplateTreeLines(const TbwkComponent& root);

} // namespace bw::report
