#include "outline/qmugenoutlinenode.h"

void QMugenOutlineNode::reset()
{
    children.clear();
    parent = nullptr;
    type.clear();
    title.clear();
    value.clear();
    row = 0;
    line = 0;
}

void QMugenOutlineNode::append(QMugenOutlineNode *child)
{
    child->parent = this;
    child->row = int(children.size());
    children.append(child);
}

void QMugenVarNode::reset()
{
    children.clear();
    parent = nullptr;
    stateDef = nullptr;
    index = -1;
    row = 0;
}

void QMugenVarNode::append(QMugenVarNode *child)
{
    child->parent = this;
    child->row = int(children.size());
    children.append(child);
}

ObjectPool<QMugenOutlineNode> &outlineNodePool()
{
    return ObjectPool<QMugenOutlineNode>::instance();
}

ObjectPool<QMugenVarNode> &varNodePool()
{
    return ObjectPool<QMugenVarNode>::instance();
}

QMugenOutlineNode *takeOutlineNode()
{
    QMugenOutlineNode *node = outlineNodePool().acquire();
    node->reset();
    return node;
}

QMugenVarNode *takeVarNode()
{
    QMugenVarNode *node = varNodePool().acquire();
    node->reset();
    return node;
}

void releaseOutlineChildren(QMugenOutlineNode *root)
{
    // Iterative, so that a deep tree cannot exhaust the stack.
    QList<QMugenOutlineNode *> pending = std::exchange(root->children, {});
    while (!pending.isEmpty()) {
        QMugenOutlineNode *node = pending.takeLast();
        pending.append(node->children);
        // Its texts go now rather than when the pool next hands it out.
        node->reset();
        outlineNodePool().release(node);
    }
}

void releaseVarChildren(QMugenVarNode *root)
{
    QList<QMugenVarNode *> pending = std::exchange(root->children, {});
    while (!pending.isEmpty()) {
        QMugenVarNode *node = pending.takeLast();
        pending.append(node->children);
        node->children.clear();
        varNodePool().release(node);
    }
}

void releaseSyntaxNodePools()
{
    outlineNodePool().releaseFree();
    varNodePool().releaseFree();
}

void destroySyntaxNodePools()
{
    outlineNodePool().destroyAll();
    varNodePool().destroyAll();
}
