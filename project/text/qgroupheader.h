#ifndef QGROUPHEADER_H
#define QGROUPHEADER_H

#include "text/qtextelement.h"

class QNameComment;

// An element that opens a group ("[...]" line). A group covers its leading
// comment lines and every line down to the next group's leading comments.
class QGroupHeader : public QTextElement
{
    Q_OBJECT
public:
    uint flags() const override;
    int firstBlockNumber() const override;
    int lastBlockNumber() const override;

    // The name given by the comment line directly above the header.
    QString name() const;
    // Rewrites, inserts or removes the naming comment line. The document
    // must recognise name comments.
    void setName(const QString &name);

    // A line counts as a comment line when a ';' comes before any blank.
    static bool isCommentLine(const QString &text);

    // Kept by the structural pass; null when the group has no naming comment.
    QNameComment *nameComment = nullptr;

protected:
    // Clears nameComment; subclasses call it from release().
    void resetHeader();
};

#endif // QGROUPHEADER_H
