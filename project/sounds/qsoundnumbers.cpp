/*
 * Walks the list of a sound archive once and hands each sound's group and index to the base class,
 * along with the texts for a conflict and for a group without free numbers.
 */
#include "sounds/qsoundnumbers.h"

#include "sounds/qsounds.h"

QSoundNumbers::QSoundNumbers(const QSounds *sounds)
    : QTakenNumbers({QSounds::tr("Conflict"),
                     QSounds::tr("The index %1 of the group %2 is already in use. Do you want to use the next "
                                 "available index?\nOtherwise, choose Discard to skip this sound or No to insert as "
                                 "is."),
                     QSounds::tr("no free number below 65536 is left in group %1")})
{
    if (!sounds)
        return;
    // A pair shared by several sounds is handed over once for each of them.
    for (int i = 0; i < sounds->count(); ++i) {
        const QSubItem n = sounds->soundNumber(uint(i));
        insert(n.group, n.index);
    }
}
