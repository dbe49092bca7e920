#pragma once

#include <QString>
#include <QUrl>

namespace bw::platform {

// What becomes of a hyperlink a report hands to the platform.
enum class LinkVerdict {
    Open,    // a web or mail address, or a document file
    Refused, // an executable, a desktop entry, a script, or a scheme that may run something
    Missing, // a file that does not exist
    Invalid, // not an address at all
};

struct LinkDecision {
    LinkVerdict verdict = LinkVerdict::Invalid;
    QUrl url; // what to open when the verdict is Open
};

// The one rule for opening links: http, https and mailto addresses open (a bare "www." address
// as http); a file (a path or a file: URL) opens as a document unless it is executable, a
// desktop entry or another launcher type, which are refused; every other scheme is refused.
LinkDecision JudgeLink(const QString& address);

} // namespace bw::platform
