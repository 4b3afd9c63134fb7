#ifndef QANIMATIONS_H
#define QANIMATIONS_H

#include "core/qorganizableobject.h"
#include "core/qprojectfile.h"
#include "text/qtextelement.h"

#include <QList>
#include <QMetaObject>

class QAnimation;
class QAnimationFrame;
class QInterFrameElement;
class QCollisionBox;
class QCollisionBoxes;
class QElementTextEditor;
class QProject;
class QSyntaxTextEditor;

// The animations of a project, one row each, laid over a source text: the
// AIR text of a character, the DEF text of the other kinds that carry
// animations. The text is the truth: the model reads the animation elements
// that the text's analysis finds and changes data only by writing lines.
class QAnimations : public QOrganizableObject, public QProjectFile
{
    Q_OBJECT
public:
    QAnimations(QProjectFileOwner *project, QSyntaxTextEditor *text);
    ~QAnimations() override;

    // Binds another text (null: none). The animations of the old text leave
    // the model in one reset.
    void setSource(QSyntaxTextEditor *text);
    QSyntaxTextEditor *source() const { return m_source; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int count() const { return m_animations.size(); }
    QAnimation *at(uint i) const;
    const QList<QAnimation *> &animations() const { return m_animations; }
    // The first animation from index start on with that action number; -1
    // when none or start is no index.
    int findByNumber(int start, int number) const;
    // The first animation from index start on whose number (in decimal) or
    // name equals text; -1 when none or start is no index.
    int findByName(int start, const QString &text) const;

    // Reads the animation text from path. False when the file cannot be read
    // (the text stays as it was) or there is no text to read into.
    bool fromFile(const QString &path, uint codePage, bool keepNames);
    bool save();
    bool toFile(const QString &path, bool asUtf8, bool asCopy);
    void clear();
    bool updatesOn() const { return m_updatesOn; }

    bool canSave(uint version) override;
    bool confirmDiscard() override;
    bool isModified() const override;
    bool isEmpty() const override;
    void check() override;

    // Appends "[Begin Action number]" and returns the new animation.
    QAnimation *add(int number);
    // Inserts a header above animation i (appends past the end).
    QAnimation *insert(uint i, int number);
    // Places a copy of animation i right after it, renumbered unless number
    // is -1.
    void duplicate(uint i, int number);
    // Puts the text of animation i on the clipboard.
    void copy(uint i);
    // Inserts the clipboard's animation text at index i; false when the
    // clipboard holds no text.
    bool paste(uint i);

    // The animation the editor shows; the model does not use it.
    int currentAnimation = 0;

    // Opens a macro that joins the undo step of the macro before it when
    // that one had the same joinKey above 0 and nothing changed the text
    // since (QElementTextEditor::beginEdit); closed by endMacro.
    void beginJoinedMacro(quint64 joinKey);

public slots:
    void beginMacro() override;
    void endMacro() override;
    void remove(uint i) override;
    void move(uint from, uint to) override;
    void autoOrganize() override;

    // Follows one analysis run of the source text.
    void update(QElementTextEditor *text, QList<QTextElementChange> &changes);

signals:
    void changed();
    void updated(bool elementsAddedOrRemoved);

private:
    void bind();
    void unbind();
    void sourceDestroyed();
    // Places text at a position of the source text, or at its end (-1) on a
    // line of its own.
    void placeText(int position, QString text);

    void animationRemoved(QAnimation *a);
    void animationAdded(QAnimation *a);
    void frameRemoved(QAnimationFrame *f);
    void frameAdded(QAnimationFrame *f);
    void declarationRemoved(QCollisionBoxes *d);
    void declarationAdded(QCollisionBoxes *d);
    void declarationUpdated(QCollisionBoxes *d);
    void boxRemoved(QCollisionBox *b, QList<QCollisionBoxes *> &recount,
                    QList<QCollisionBox *> &renumber);
    void boxAdded(QCollisionBox *b, QList<QCollisionBoxes *> &recount,
                  QList<QCollisionBox *> &renumber);
    void interFrameRemoved(QInterFrameElement *e);
    void interFrameAdded(QInterFrameElement *e);

    QList<QAnimation *> m_animations;
    QSyntaxTextEditor *m_source = nullptr;
    bool m_updatesOn = true;
    QMetaObject::Connection m_updateConnection;
    QMetaObject::Connection m_updatedConnection;
    QMetaObject::Connection m_destroyedConnection;
};

// Registers the recognisers of animation headers, frame lines, loop and
// interpolation lines, box declarations and boxes, in this order. Run once
// at program start, after the DEF vocabulary.
void registerAnimationElements();
// Deletes every object of the five animation element pools; run once at the
// end, when no document is left.
void releaseAnimationElementPools();

#endif // QANIMATIONS_H
