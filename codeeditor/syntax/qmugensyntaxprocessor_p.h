#ifndef QMUGENSYNTAXPROCESSOR_P_H
#define QMUGENSYNTAXPROCESSOR_P_H

// What the source files of QMugenSyntaxProcessor share among themselves.

#include <QString>
#include <QTextBlock>

// A run of empty, blank and comment lines and what ends it: the block number
// of its last line and whether a header follows it. Within one revision of
// the document the lines of a run share one scan, so that a long run costs
// one pass, not one pass per line.
struct QMugenRunScan
{
    int revision = -1;
    int size = -1;
    int first = -1;
    int last = -1;
    bool header = false;
    bool state = false;
    // The run reaches the end of the document.
    bool end = false;
};

// The document's text read in one piece (lines end in U+2029) and where it
// starts, when the caller has it: lines it covers are read from it instead
// of being looked up one by one.
struct QMugenSpanText
{
    const QString *text = nullptr;
    int start = 0;
};

namespace QMugenSyntaxText {

// The text of block, which starts at position, from span when span covers
// it (no copy: valid while span's text is), else the block's own text.
QString spanLine(const QMugenSpanText &span, const QTextBlock &block, int position);

// Whether text matches a table pattern as a whole.
bool matches(const QString &pattern, const QString &text, bool ignoreCase = false);

// Whether word is one of list (ends with nullptr), ignoring case.
bool inList(const QString &word, const char *const *list);

} // namespace QMugenSyntaxText

#endif // QMUGENSYNTAXPROCESSOR_P_H
