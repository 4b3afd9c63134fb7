#ifndef MODELFOLDERFIXTURE_H
#define MODELFOLDERFIXTURE_H

// A temporary folder with the model started on it (its settings and tables
// read from there), for the tests that write and read files of their own.

#include "qmodelstartup.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class ModelFolderFixture
{
protected:
    // Fails the running test when the folder cannot be made.
    void startModel()
    {
        QVERIFY(m_dir.isValid());
        m_model = std::make_unique<QModelStartup>(m_dir.path());
    }

    void stopModel() { m_model.reset(); }

    // The file name in the folder.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<QModelStartup> m_model;
};

#endif // MODELFOLDERFIXTURE_H
