/*
 * Absorbs the redo that comes with the push, then forwards to apply().
 */
#include "document/imageundocommand.h"

void ImageUndoCommand::redo()
{
    if (m_skipRedo) {
        m_skipRedo = false;
        return;
    }
    apply();
}
