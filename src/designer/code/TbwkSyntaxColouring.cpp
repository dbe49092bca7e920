#include "designer/code/TbwkSyntaxColouring.h"

#include "core/Error.h"
#include "script/grammar/Grammar.h"

#include <algorithm>

namespace bw::designer {

namespace {

const char kSqlReservedWords[] =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,"
    "cache,call,cast,check,column,commit,committed,computed,conditional,constraint,containing,"
    "count,create,current,cursor,database,debug,declare,default,delete,desc,descending,distinct,"
    "do,domain,drop,else,end,entry_point,escape,exception,execute,exists,exit,external,extract,"
    "filter,for,foreign,from,full,function,generator,grant,group,having,if,in,inactive,index,"
    "inner,insert,into,is,isolation,join,key,left,level,like,merge,names,no,not,null,of,on,only,"
    "or,order,outer,parameter,password,plan,position,primary,privileges,procedure,protected,"
    "read,retain,returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,some,"
    "suspend,table,then,to,transaction,trigger,uncommitted,union,unique,update,user,using,values,"
    "view,wait,when,where,while,with,work";

// The grammar items that set up the scanner for colouring; the others are the parser's.
bool isColouringSetting(const QByteArray& key) {
    static const QList<QByteArray> keys = {"identchars",    "commentline1",  "commentline2",
                                           "commentblock1", "commentblock2", "stringquotes",
                                           "hexsequence"};
    return keys.contains(key.toLower());
}

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

} // namespace

void TbwkSyntaxColouring::SetLanguage(const QString& name) {
    language_ = name;
    scanner_.resetDefaults();
    scanner_.setSetting("commentline2", QByteArray());
    scanner_.setCaseSensitive(false);
    scanner_.setAutoSkip(false);
    if (name.compare(QLatin1String("SQL"), Qt::CaseInsensitive) == 0) {
        scanner_.setReservedWords(QByteArray(kSqlReservedWords).split(','));
        scanner_.setSetting("commentline1", "--");
        scanner_.setSetting("commentblock1", "/*,*/");
        scanner_.setSetting("commentblock2", QByteArray());
        scanner_.setSetting("stringquotes", "\"");
        scanner_.setSetting("hexsequence", "0x");
    } else if (script::listDialects().contains(name, Qt::CaseInsensitive)) {
        try {
            const auto grammar = script::compiledDialect(name);
            scanner_.setReservedWords(grammar->keywords);
            for (const auto& [key, value] : grammar->settings)
                if (isColouringSetting(key))
                    scanner_.setSetting(key, value);
        } catch (const Exception&) {
            // A grammar that does not compile colours nothing but comments and strings by the
            // defaults; the script's own compile reports the fault.
            scanner_.clearReservedWords();
        }
    }
    Clear();
}

void TbwkSyntaxColouring::Clear() {
    codes_.clear();
    dirty_.clear();
    valid_ = 0;
}

const QByteArray& TbwkSyntaxColouring::Codes(const QList<QByteArray>& lines, int line) {
    Q_ASSERT(line >= 0 && line < lines.size());
    Extend(lines, line);
    return codes_[line];
}

void TbwkSyntaxColouring::invalidateFrom(int line) {
    valid_ = std::min(valid_, std::max(0, line - 1));
}

void TbwkSyntaxColouring::LineChanged(int line) {
    dirty_.insert(line);
    invalidateFrom(line);
}

void TbwkSyntaxColouring::LinesInserted(int at, int count) {
    if (count <= 0)
        return;
    std::set<int> shifted;
    for (int d : dirty_)
        shifted.insert(d >= at ? d + count : d);
    for (int i = 0; i < count; ++i)
        shifted.insert(at + i);
    dirty_ = std::move(shifted);
    if (at <= int(codes_.size()))
        codes_.insert(codes_.begin() + at, count, QByteArray());
    invalidateFrom(at);
}

void TbwkSyntaxColouring::LinesRemoved(int at, int count) {
    if (count <= 0)
        return;
    std::set<int> shifted;
    for (int d : dirty_)
        if (d < at)
            shifted.insert(d);
        else if (d >= at + count)
            shifted.insert(d - count);
    dirty_ = std::move(shifted);
    const int end = std::min(int(codes_.size()), at + count);
    if (at < end)
        codes_.erase(codes_.begin() + at, codes_.begin() + end);
    // The line that now stands at the join holds the text of both.
    dirty_.insert(at);
    invalidateFrom(at);
}

void TbwkSyntaxColouring::Extend(const QList<QByteArray>& lines, int lastLine) {
    lastLine = std::min(lastLine, int(lines.size()) - 1);
    if (lastLine < valid_)
        return;
    lastScanned_ = 0;
    if (int(codes_.size()) < int(lines.size()))
        codes_.resize(lines.size());
    else if (int(codes_.size()) > int(lines.size()))
        codes_.resize(lines.size());
    // Recolouring starts at the start of the last plain run known.
    int startLine = 0, startColumn = 0;
    for (int l = valid_ - 1; l >= 0; --l) {
        const QByteArray& c = codes_[l];
        qsizetype i = c.lastIndexOf(char(scPlain));
        if (i < 0)
            continue;
        while (i > 0 && c[i - 1] == char(scPlain))
            --i;
        startLine = l;
        startColumn = int(i);
        break;
    }
    // Tokens never run on past the end of their line, except block comments: the text is first
    // scanned in a part of some lines beyond the start (or the last line asked for, when that is
    // near), where a change usually settles; only when the scan runs into the end of that part
    // (an unclosed comment, or lines still to colour) is it scanned again with all that follows.
    const int chunkEnd =
        std::min(std::max(lastLine, startLine), startLine + kLookAheadLines) + 1 + kLookAheadLines;
    if (chunkEnd < lines.size()) {
        const std::vector<QByteArray> kept(codes_.begin() + startLine, codes_.begin() + chunkEnd);
        if (scanFrom(lines, startLine, startColumn, lastLine, chunkEnd))
            return;
        std::copy(kept.begin(), kept.end(), codes_.begin() + startLine);
    }
    scanFrom(lines, startLine, startColumn, lastLine, int(lines.size()));
}

bool TbwkSyntaxColouring::scanFrom(const QList<QByteArray>& lines, int startLine, int startColumn,
                                   int lastLine, int endLine) {
    std::vector<int> lineStart; // 1-based position of each line's first byte
    lineStart.reserve(endLine - startLine + 1);
    qsizetype total = 0;
    for (int l = startLine; l < endLine; ++l)
        total += lines[l].size() + 1;
    QByteArray text;
    text.reserve(total);
    for (int l = startLine; l < endLine; ++l) {
        lineStart.push_back(int(text.size()) + 1);
        text += lines[l];
        text += '\n';
    }
    lineStart.push_back(int(text.size()) + 1);
    scanner_.loadText(text);
    QByteArray flat(text.size(), char(scComment));

    const int lastDirty = dirty_.empty() ? -1 : *dirty_.rbegin();
    int nextLine = startLine; // the first line whose codes are not written yet
    bool settled = false;
    // Writes the codes of every line that ends before position pos; true when recolouring can
    // stop there.
    auto completeLinesBefore = [&](int pos) {
        while (nextLine < endLine && lineStart[nextLine - startLine + 1] <= pos) {
            const int from = lineStart[nextLine - startLine];
            QByteArray fresh = flat.mid(from - 1, lines[nextLine].size());
            if (nextLine == startLine)
                fresh.replace(0, startColumn, codes_[nextLine].left(startColumn));
            const bool hintUsable =
                nextLine >= valid_ && nextLine > lastDirty && !dirty_.count(nextLine);
            const bool same =
                hintUsable && !codes_[nextLine].isEmpty() && codes_[nextLine] == fresh;
            const char last = fresh.isEmpty() ? 0 : fresh.back();
            codes_[nextLine] = fresh;
            ++lastScanned_;
            ++nextLine;
            if (same && (last == scPlain || last == scReserved || last == scNumber)) {
                settled = true;
                return true;
            }
            if (nextLine > lastLine)
                return true;
        }
        return false;
    };

    int pos = lineStart[0] + startColumn;
    const int size = int(text.size());
    bool stopped = false;
    while (pos <= size) {
        if (completeLinesBefore(pos)) {
            stopped = true;
            break;
        }
        scanner_.setScanPos(pos);
        scanner_.skipBlanks();
        int after = scanner_.scanPos();
        if (after > pos) {
            std::fill(flat.begin() + pos - 1, flat.begin() + std::min(after, size + 1) - 1,
                      char(scComment));
            pos = after;
            continue;
        }
        char code = scPlain;
        const QByteArrayView word = scanner_.readWordView();
        if (!word.isEmpty()) {
            code = scanner_.isReservedWord(word) ? scReserved : scPlain;
        } else if (!scanner_.readNumber().isEmpty()) {
            code = scNumber;
        } else if (!scanner_.readString().isEmpty()) {
            code = scString;
        } else {
            const unsigned char c = scanner_.byteAt(pos);
            scanner_.setScanPos(pos + (isLeadByte(c) && scanner_.byteAt(pos + 1) >= 0x40 ? 2 : 1));
        }
        after = std::max(scanner_.scanPos(), pos + 1);
        std::fill(flat.begin() + pos - 1, flat.begin() + std::min(after, size + 1) - 1, code);
        pos = after;
    }
    if (!stopped) {
        if (endLine < lines.size())
            return false; // ran into the end of the part scanned
        completeLinesBefore(size + 2);
    }
    if (settled) {
        valid_ = int(codes_.size());
        dirty_.clear();
    } else {
        valid_ = nextLine;
        // Lines recoloured are no longer changed lines. The old codes after them may follow
        // from another state at the end of the last line scanned (inside a comment or string
        // that the change opened): the next line counts as changed until it is scanned.
        dirty_.erase(dirty_.begin(), dirty_.lower_bound(nextLine));
        if (nextLine < int(codes_.size()))
            dirty_.insert(nextLine);
    }
    return true;
}

} // namespace bw::designer
