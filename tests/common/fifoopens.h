#ifndef FIFOOPENS_H
#define FIFOOPENS_H

// A FIFO whose writer counts the times a reader opened it: a thread opens
// the write end without waiting, which succeeds only while a reader holds
// the FIFO open, counts that, and closes it again at once, so that the
// reader's read ends (an empty file) instead of waiting for ever. What a
// test hands a script names the FIFO; opens() tells whether anything read it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoOpenCounter
{
public:
    // Makes the FIFO at path (which must not exist) and starts counting;
    // isValid() is false when it could not be made.
    explicit FifoOpenCounter(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_valid = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_valid)
            m_writer = std::thread([this] { count(); });
    }
    ~FifoOpenCounter()
    {
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
        if (m_valid)
            ::unlink(m_path.constData());
    }
    FifoOpenCounter(const FifoOpenCounter &) = delete;
    FifoOpenCounter &operator=(const FifoOpenCounter &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return QFile::decodeName(m_path); }
    // The times a reader was found holding the FIFO open so far.
    int opens() const { return m_opens; }

private:
    void count()
    {
        while (!m_stop) {
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ++m_opens;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QByteArray m_path;
    bool m_valid = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opens{0};
    std::thread m_writer;
};

// A FIFO counted as above, named "pipe" in a temporary folder of its own,
// outside every folder a script may read; isValid() is false when either
// could not be made.
class OutsideFifo
{
public:
    OutsideFifo()
        : m_counter(m_folder.isValid() ? m_folder.filePath(QStringLiteral("pipe")) : QString())
    {
    }
    bool isValid() const { return m_folder.isValid() && m_counter.isValid(); }
    QString path() const { return m_counter.path(); }
    int opens() const { return m_counter.opens(); }

private:
    QTemporaryDir m_folder; // made first, so that the FIFO goes before it
    FifoOpenCounter m_counter;
};

#endif // FIFOOPENS_H
