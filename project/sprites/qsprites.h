#ifndef QSPRITES_H
#define QSPRITES_H

#include "core/qorganizableobject.h"
#include "sprites/qpaletteobject.h"
#include "core/qprojectfile.h"
#include "sprites/qremapmodel.h"
#include "imaging/qrgba.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qspritetypes.h"
#include "imaging/qstreamcache.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QUndoStack>
#include <QVector>

class QProject;

// The sprite archive of a project: the in-memory form of its SFF file. It
// holds the sprites and the palettes in archive order, the sprites' encoded
// images in a data store, a remap table and an undo stack on which every edit
// is recorded. It is the list model of its sprites and holds the list model of
// its palettes.
//
// Edits are applied first and recorded after (the first redo of a command
// does nothing). While undoSuspend is above 0, edits record nothing: undo
// commands applying themselves, readers, and steps of compound operations
// raise it. Every edit notifies: it sets the modified flag and, unless a macro
// opened by beginMacro() is open, emits changed() and runs check().
class QSprites : public QOrganizableObject, public QProjectFile
{
    Q_OBJECT
    Q_PROPERTY(uint currentIndex READ currentIndex WRITE setCurrentIndex)

public:
    enum Version : uint {
        Version101 = 0x01000100,
        Version200 = 0x02000000,
        Version201 = 0x02000100
    };

    // The data store is built from the project's cache type and compression
    // under the name "mugenspr"; level is its zlib level (-1 default).
    QSprites(QProjectFileOwner *project, uint cacheType, bool cacheCompression, int level = -1);
    ~QSprites() override;

    // The undo-suspension counter; raise and lower it in pairs (SuspendUndo).
    uint undoSuspend = 0;
    // The edit of a panel field the info changes under way belong to (see
    // JoinEdits); 0: none, each change is a step of its own.
    quint64 joinKey = 0;

    // Sprite list model.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    uint count() const { return uint(m_sprites.size()); }
    // Null for a position not below the count.
    QSprite *at(uint position) const;
    // The first position at or after from holding that group and index; -1
    // when none or when from is outside the list.
    int find(int from, uint group, uint index) const;
    int indexOf(const QSprite *sprite) const { return m_sprites.indexOf(const_cast<QSprite *>(sprite)); }
    const QList<QSprite *> &sprites() const { return m_sprites; }

    uint paletteCount() const { return uint(m_palettes.size()); }
    QSpritePalette *paletteAt(uint position) const;
    int findPalette(int from, uint group, uint index) const;
    // The first of the first n palettes whose 256 colours equal colours; null
    // when none. n is limited to the palette count.
    QSpritePalette *findPaletteByColors(const QRGBPal &colours, uint n) const;
    int paletteIndexOf(const QSpritePalette *palette) const
    {
        return palette ? m_palettes.indexOf(const_cast<QSpritePalette *>(palette)) : -1;
    }
    const QList<QSpritePalette *> &palettes() const { return m_palettes; }

    QPaletteObject *paletteModel() { return &m_paletteModel; }
    QRemapModel *remapModel() { return &m_remap; }
    const QRemapModel *remapModel() const { return &m_remap; }
    QStreamCache *store() { return &m_store; }
    QUndoStack *undoStack() { return &m_undo; }

    // The SFF version to write (Version101, Version200 or Version201).
    uint version() const { return m_version; }
    void setVersion(uint version) { m_version = version; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }
    // False marks the present state as the one in the file: undoing or
    // redoing back to it clears the flag again. True marks a change the undo
    // stack does not hold, after which no step leads back to the file.
    void setModified(bool modified);
    bool isMacroOpen() const { return m_macroOpen; }
    // Readers set the flag for their whole run so that nothing notifies.
    void setMacroOpen(bool open) { m_macroOpen = open; }

    // The position the sprites editor shows; positions past the end are refused.
    uint currentIndex() const { return m_currentSprite; }
    void setCurrentIndex(uint position);
    uint currentPalette() const { return m_currentPalette; }
    void setCurrentPalette(uint position);

    // Sets the modified flag; unless a macro is open, emits changed() and
    // runs the check.
    void notify();
    // Tells the views that the sprite's row shows new numbers.
    void spriteChanged(QSprite *sprite);

    // Sprites.
    QSprite *add();
    // A position not below the count appends.
    QSprite *insert(uint position);
    // The current sprite, with its numbers, axis and flags as text keys, to
    // the clipboard.
    void copy();
    // Removes every sprite, empties the data store and the undo history and
    // clears the file name and the modified flag; palettes stay.
    void clear();
    bool hasIndexedSprite() const;
    // The palettes an SFF 1.01 file of this archive would drop: those no
    // sprite uses, but for a character's palettes 1,1 to 1,12, which its DEF's
    // palette files keep. Empty for the other versions.
    QList<const QSpritePalette *> palettesLostIn101() const;
    // The palettes a save of this archive as SFF 1.01 drops, whatever its
    // version now: those no sprite uses, but for a character's palettes 1,1
    // to 1,12 that the DEF names a palette file for (the project's save
    // writes them there). An archive without project keeps all of 1,1 to
    // 1,12, as it has no DEF to ask. Empty when every palette is kept.
    QList<const QSpritePalette *> palettesDroppedBy101Save() const;
    // After a save as SFF 1.01 that was not a copy: the archive takes the
    // palettes the file gives back when read (QSff101Layout), as one undo
    // step: sprites 0,0 and 9000,0 of a character the character palette,
    // every sprite the palette the reader gives it, and the palettes the file
    // does not hold (but for the character palettes it keeps) go. Nothing
    // when the archive already stands so.
    void takeSff101Palettes();
    // After a save that was not a copy: the archive goes by path (with
    // withFile) in the version it was saved in, and takes what an SFF 1.01
    // file gives back (takeSff101Palettes). A save that makes an archive of
    // another version SFF 1.01, or changes its palettes, is one undo step:
    // undo gives back the palettes, the version and (with withFile) the file
    // it went by, which the project's DEF then names again.
    void takeSavedFile(const QString &path, uint previousVersion, bool withFile);
    // An undo step's: the archive goes by version and path (none: the one
    // it has), the project hears of a new path.
    void goBy(uint version, const QString &path);
    // Sprites 0,0 and 9000,0, which the engine shows with a character's
    // palette 1,1 in an SFF 1.01 file whatever their neighbours are.
    static bool showsCharacterPalette(const QSprite *sprite);
    // For an indexed image whose palette holds count colours: every pixel
    // value at or above count becomes the first index with the same colour
    // (0 when the value lies outside colours). True when such a value occurred.
    static bool foldPixelIndexes(QImage &image, uint count, const QVector<QRgb> &colours);

    // Groups. An index range from..to includes both bounds.
    void removeGroup(uint group, bool wholeGroup, int from, int to);
    void renameGroup(uint group, uint newGroup, bool wholeGroup, int from, int to);
    void groupBounds(bool all, uint group, int from, int to, QPoint &maxAxis, QPoint &maxExtent) const;
    // Distinct sprite groups, each taken as its low 16 bits.
    uint groupCount() const;

    // Sprite lists. The exports write one PNG per sprite image and one ACT
    // per palette colour record beside the list, each file once and under a
    // name of its own, and the list naming them: the engine's sprite-maker
    // list for the suffix "def", the program's own list for any other. They
    // report through progress() and stop when it is cancelled. True when the
    // whole export was written; failed files are reported in one box, and
    // then the list is not written (an old list of that name stays).
    bool exportGroup(uint group, const QString &listPath);
    bool exportAll(const QString &listPath);
    // Adds the palettes and sprites of the program's own list at position
    // (negative: after the last sprite) as one undo step and one change (one
    // changed() and one check, at the end). False, with nothing changed and
    // the reason shown, when the list cannot be read or names no sprite and
    // no palette (an empty file, or one that is no list); lines that cannot
    // be used are skipped and reported in one box.
    bool importDef(const QString &listPath, int position);

    // Palettes. A negative index takes the next free index of the group.
    QSpritePalette *addPalette(const QRGBPal &colours, QSpritePaletteShareMode share, uint group, int index);
    QSpritePalette *addPalette(const QVector<QRgb> &colours, QSpritePaletteShareMode share, int group, int index);
    // A position not below the palette count appends.
    QSpritePalette *insertPalette(uint position, const QRGBPal &colours, QSpritePaletteShareMode share,
                                  uint group, int index);
    QSpritePalette *insertPalette(uint position, const QVector<QRgb> &colours, QSpritePaletteShareMode share,
                                  int group, int index);
    // Sprites using the palette move to the first other palette (or none).
    void removePalette(uint position);
    void removeDuplicatePalettes();
    // Keeps group 1 and every palette a sprite uses.
    void removeUnusedPalettes();
    // Removes every palette, leaving sprites without palette; recorded as one
    // undo step unless recording is suspended.
    void clearPalettes();

    // The SFF file. fromFile replaces the sprites (and, for version 2, the
    // palettes) with the file's and leaves the model as it was when the file
    // is not a valid SFF or the read is cancelled; keepFileName keeps the
    // model's file name. toFile writes the model in version (0: the model's),
    // replacing the file only once it is complete; asCopy keeps the file
    // name, the modified flag, the stored bytes and the model's version, and
    // is refused (false) in a version that would convert true-colour sprites.
    bool fromFile(const QString &path, bool keepFileName);
    bool toFile(const QString &path, uint version, bool asCopy);

    // Image operations. cropAll crops every sprite (all), or those of a
    // group, or of its index range from..to; it reports progress and can be
    // cancelled. paste inserts the clipboard's image as a new sprite at the
    // current position; false when the clipboard holds none. saveCheck runs
    // before a write: it refuses empty sprites and palettes, turns sprites
    // into 8-bit ones for versions 1.01 and 2.00 and, with reorder, lists the
    // sprites of a 1.01 file that cannot get the character palette.
    void cropAll(bool all, uint group, bool wholeGroup, int from, int to);
    bool paste();
    bool saveCheck(bool reorder);
    bool canSave(uint version) override;

    // The project part.
    bool confirmDiscard() override;
    bool isModified() const override { return m_modified; }
    bool isEmpty() const override { return m_sprites.isEmpty() && m_palettes.isEmpty(); }
    void check() override;

    // Raises undoSuspend for its lifetime.
    class SuspendUndo
    {
    public:
        explicit SuspendUndo(QSprites *sprites) : m_sprites(sprites) { ++m_sprites->undoSuspend; }
        ~SuspendUndo() { --m_sprites->undoSuspend; }
        SuspendUndo(const SuspendUndo &) = delete;
        SuspendUndo &operator=(const SuspendUndo &) = delete;

    private:
        QSprites *m_sprites;
    };

    // For its lifetime, the changes of a sprite's or palette's numbers,
    // axis and colour count join the undo step on top of the stack when that
    // step changed the same item under the same key above 0: what the user
    // types into one field, key by key, is undone in one step. Key 0 joins
    // nothing.
    class JoinEdits
    {
    public:
        JoinEdits(QSprites *sprites, quint64 key)
            : m_sprites(sprites)
            , m_held(sprites->joinKey)
        {
            m_sprites->joinKey = key;
        }
        ~JoinEdits() { m_sprites->joinKey = m_held; }
        JoinEdits(const JoinEdits &) = delete;
        JoinEdits &operator=(const JoinEdits &) = delete;

    private:
        QSprites *m_sprites;
        quint64 m_held;
    };

public slots:
    void beginMacro() override;
    void endMacro() override;
    void remove(uint position) override;
    void move(uint from, uint to) override;
    void autoOrganize() override;
    void undo();
    void redo();

signals:
    void changed();
    // (steps done, steps in all, go on); the receiver clears go on to cancel.
    void progress(uint step, uint total, bool &goOn);
    // Sprites that should move so that they can receive the character palette.
    void orderMustBeChanged(QList<uint> positions);
    // The other holders of an image being replaced; the receiver leaves in
    // the list those that take the new image.
    void dataSharing(QList<uint> &positions);
    // The character palette is missing: the receiver may fill the colours.
    void charPalette(QRGBPal *colours);

private:
    friend class QPaletteObject;
    // Asks the project's kind and its DEF's palette files.
    friend class QSff101Layout;
    // Whether takeSff101Palettes would change anything.
    bool sff101PalettesDiffer() const;

    QSpritePalette *makePalette(uint position, const QRGBPal &colours, QSpritePaletteShareMode share,
                                uint group, int index);
    void movePalette(uint from, uint to);
    void deleteAllSprites();
    void deleteAllPalettes();
    // Takes the palette at position out of the list and deletes it, recording
    // the removal first when record is set. Sprites must no longer use it.
    void dropPalette(int position, bool record);
    uint projectKind() const;
    // Notifies after an undo or redo and clears the modified flag when the
    // step reached the saved state.
    void settleAfterStep();

    QRemapModel m_remap;
    QStreamCache m_store;
    QString m_fileName;
    uint m_version = Version201;
    bool m_modified = false;
    // The undo stack's clean state is the one saved (or emptied); until then
    // no undo or redo clears the modified flag.
    bool m_savedStateKnown = false;
    bool m_macroOpen = false;
    QUndoStack m_undo;
    uint m_currentSprite = 0;
    QList<QSprite *> m_sprites;
    uint m_currentPalette = 0;
    QPaletteObject m_paletteModel;
    QList<QSpritePalette *> m_palettes;
};

#endif // QSPRITES_H
