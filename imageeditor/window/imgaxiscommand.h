#ifndef IMGAXISCOMMAND_H
#define IMGAXISCOMMAND_H

#include <QPoint>
#include <QUndoCommand>

#include <functional>

// The image editor's sprite axis before and after an image command, recorded
// in the command's macro beside the pixels so that undo puts the axis back on
// the pixel it marked.
class ImgAxisCommand : public QUndoCommand
{
public:
    // `apply` receives the axis to take; it runs on every undo and redo (the
    // first redo, on push, gives the axis already set).
    ImgAxisCommand(QPoint before, QPoint after, std::function<void(QPoint)> apply);

    void undo() override;
    void redo() override;

private:
    QPoint m_before;
    QPoint m_after;
    std::function<void(QPoint)> m_apply;
};

#endif // IMGAXISCOMMAND_H
