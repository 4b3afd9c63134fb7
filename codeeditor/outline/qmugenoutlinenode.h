#ifndef QMUGENOUTLINENODE_H
#define QMUGENOUTLINENODE_H

#include "core/objectpool.h"

#include <QList>
#include <QString>

// A row of the section tree of an engine-language outline: a section, a
// state controller under its state definition, a command, or a key line.
struct QMugenOutlineNode
{
    QList<QMugenOutlineNode *> children;
    // Null for the root.
    QMugenOutlineNode *parent = nullptr;
    // The kind the row's icon is named after ("s", "commands", "info", ...).
    QString type;
    QString title;
    // The value of a key row; empty for every other row.
    QString value;
    // Position in the parent's children.
    int row = 0;
    // Line of the header or key, from 1; 0 for the root.
    int line = 0;

    // Back to the state of a new node.
    void reset();
    // Appends child and sets its parent and row.
    void append(QMugenOutlineNode *child);
};

// A row of the variable tree: the integer or float group (index 0 or 1), a
// variable (its number), or the use of a variable by a state definition
// (index -1, stateDef set).
struct QMugenVarNode
{
    QList<QMugenVarNode *> children;
    QMugenVarNode *parent = nullptr;
    // The state definition of a usage row (the section root when the
    // controller stood before any state definition); null otherwise.
    QMugenOutlineNode *stateDef = nullptr;
    int index = -1;
    int row = 0;

    void reset();
    void append(QMugenVarNode *child);
};

// The recycled nodes shared by every engine-language outline.
ObjectPool<QMugenOutlineNode> &outlineNodePool();
ObjectPool<QMugenVarNode> &varNodePool();

// A clean node from its pool.
QMugenOutlineNode *takeOutlineNode();
QMugenVarNode *takeVarNode();
// Returns every node below root to its pool; root itself stays, childless.
void releaseOutlineChildren(QMugenOutlineNode *root);
void releaseVarChildren(QMugenVarNode *root);

// Deletes the free nodes of both pools (after a project closes).
void releaseSyntaxNodePools();
// Deletes every node of both pools (at program exit, after the last outline).
void destroySyntaxNodePools();

#endif // QMUGENOUTLINENODE_H
