#ifndef IMAGEUNDOCOMMAND_H
#define IMAGEUNDOCOMMAND_H

#include <QUndoCommand>

// The base of the image document's undo commands. The operation that pushes a
// command has already made (or is about to make) the change, so the redo that
// QUndoStack runs on the push does nothing; every later redo calls apply().
class ImageUndoCommand : public QUndoCommand
{
public:
    ImageUndoCommand() = default;

    void redo() override;
    // Makes the change again.
    virtual void apply() = 0;

private:
    bool m_skipRedo = true;
};

#endif // IMAGEUNDOCOMMAND_H
