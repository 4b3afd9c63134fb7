/*
 * An undo command that passes the old or the new point to a callback, and does nothing without
 * one.
 */
#include "window/imgaxiscommand.h"

ImgAxisCommand::ImgAxisCommand(QPoint before, QPoint after, std::function<void(QPoint)> apply)
    : QUndoCommand(QStringLiteral("axis")), m_before(before), m_after(after), m_apply(std::move(apply))
{
}

void ImgAxisCommand::undo()
{
    if (m_apply)
        m_apply(m_before);
}

void ImgAxisCommand::redo()
{
    if (m_apply)
        m_apply(m_after);
}
