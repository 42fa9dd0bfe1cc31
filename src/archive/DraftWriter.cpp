#include "archive/DraftWriter.h"

#include "data/DbError.h"

// Lives in the writer's thread: the draft file's connection is made, used and closed there.
class DraftWriter::Worker final : public QObject {
public:
    explicit Worker(QString folder)
        : m_folder(std::move(folder))
    {}

    // Empty when the request was carried out, else what went wrong.
    QString run(const std::function<void(DraftStore&)>& request)
    {
        try {
            if (!m_store)
                m_store = std::make_unique<DraftStore>(m_folder);
            request(*m_store);
            return {};
        } catch (const DbError& error) {
            // The file may have been moved or replaced meanwhile: the next request opens it anew.
            m_store.reset();
            return error.message();
        }
    }

    void close() { m_store.reset(); }

private:
    QString m_folder;
    std::unique_ptr<DraftStore> m_store;
};

DraftWriter::DraftWriter(QString folder, QObject* parent)
    : QObject(parent)
    , m_worker(std::make_unique<Worker>(std::move(folder)))
{
    m_thread.setObjectName(QStringLiteral("Draft writer"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

DraftWriter::~DraftWriter()
{
    // Queued behind the requests still waiting, so they are carried out first; the connection is
    // closed in the thread that made it.
    QMetaObject::invokeMethod(
        m_worker.get(),
        [worker = m_worker.get()] {
            worker->close();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
}

void DraftWriter::save(const Draft& draft)
{
    post([draft](DraftStore& store) { store.save(draft); });
}

void DraftWriter::discard()
{
    post([](DraftStore& store) { store.discard(); });
}

void DraftWriter::flush()
{
    QMetaObject::invokeMethod(
        m_worker.get(), [] {}, Qt::BlockingQueuedConnection);
}

void DraftWriter::post(std::function<void(DraftStore&)> request)
{
    QMetaObject::invokeMethod(
        m_worker.get(),
        [worker = m_worker.get(), writer = this, request = std::move(request)] {
            const QString failure = worker->run(request);
            // Told in the writer's own thread. The writer outlives this call (its destructor
            // waits for the thread), and Qt drops the event if the writer is gone by then.
            QMetaObject::invokeMethod(
                writer,
                [writer, failure] {
                    if (failure.isEmpty())
                        Q_EMIT writer->succeeded();
                    else
                        Q_EMIT writer->failed(failure);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
