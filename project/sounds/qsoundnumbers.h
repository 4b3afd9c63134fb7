#ifndef QSOUNDNUMBERS_H
#define QSOUNDNUMBERS_H

#include "core/takennumber.h"

class QSounds;

// The group,number pairs an archive's sounds have, for an addition or an
// import of many sounds, asking the "Conflict" question about a pair a sound
// has already (QTakenNumbers::settle).
class QSoundNumbers : public QTakenNumbers
{
public:
    // The numbers of every sound of sounds (none for null).
    explicit QSoundNumbers(const QSounds *sounds);
};

#endif // QSOUNDNUMBERS_H
