#ifndef PALFXDLG_H
#define PALFXDLG_H

#include "imaging/qrgba.h"
#include "palfx/palfxparams.h"

#include <QDialog>
#include <QModelIndex>
#include <QTimer>

class QCheckBox;
class QImageWidget;
class QLabel;
class QListView;
class QPalFXModel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSlider;
class QSpinBox;
class QSprites;

// "PalFX editor": composes the parameters of a PalFX state controller and
// plays their effect on one sprite of the project, one tick every 16 ms.
// Only the 256 colours of the shown image are computed again at each step;
// the pixels stay as decoded. Templates are applied with a double click and
// the current values saved as the user's own template. "Insert in the
// editor" accepts; the caller then reads values().
class PalFXDlg : public QDialog
{
    Q_OBJECT
public:
    // sprites: the archive to preview (not owned; null or empty: no
    // preview). templates: the shipped templates' folder; userTemplates: the
    // user's own (empty: none, and no saving).
    PalFXDlg(QWidget *parent, QSprites *sprites, const QString &templates, const QString &userTemplates = QString());
    ~PalFXDlg() override;

    PalFXParams values() const { return m_params; }
    // Puts the values into the fields (held into their ranges); the record
    // follows the fields.
    void setValues(const PalFXParams &params);

    // The colours of the base palette at tick t, as the preview shows them.
    QRGBPal previewColours() const;
    int tick() const { return m_tick; }
    const QRGBPal &basePalette() const { return m_base; }
    QImageWidget *preview() const { return m_preview; }
    QPalFXModel *templates() const { return m_model; }
    QTimer *timer() { return &m_timer; }
    QString counterText() const;

    // Saves the current values as the user's template name (replacing the
    // user's file of that name when the user agrees). False when nothing
    // was written (the reason is said).
    bool saveTemplate(const QString &name);

public slots:
    void aRChanged(int value);
    void aGChanged(int value);
    void aBChanged(int value);
    void mRChanged(int value);
    void mGChanged(int value);
    void mBChanged(int value);
    void sRChanged(int value);
    void sGChanged(int value);
    void sBChanged(int value);
    void pChanged(int value);
    void cChanged(int value);
    void iChanged(bool value);
    void defClicked();
    void selChanged(int position);
    void timerOut();
    void templClick(const QModelIndex &index);
    void on_horizontalSlider_valueChanged(int value);
    void on_pushButton_2_clicked();
    void saveClicked();

private:
    QSpinBox *spin(const char *name, int min, int max, void (PalFXDlg::*slot)(int));
    void pause();
    void resume();

    QSprites *m_sprites;
    QString m_folder;
    PalFXParams m_params;
    QRGBPal m_base;
    int m_tick = 0;
    QTimer m_timer;

    QScrollBar *m_sel;
    QLabel *m_counter;
    QSpinBox *m_addR, *m_addG, *m_addB;
    QSpinBox *m_mulR, *m_mulG, *m_mulB;
    QSpinBox *m_sinR, *m_sinG, *m_sinB;
    QSpinBox *m_period, *m_color;
    QCheckBox *m_invert;
    QPushButton *m_default;
    QListView *m_list;
    QPushButton *m_save;
    QScrollArea *m_box;
    QImageWidget *m_preview;
    QSlider *m_zoom;
    QPalFXModel *m_model;
};

#endif // PALFXDLG_H
