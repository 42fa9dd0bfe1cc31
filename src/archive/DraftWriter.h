#pragma once

#include "archive/DraftStore.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

// Keeps the editor's draft from a thread of its own, so that a disk slow to sync never holds up
// typing. Requests are carried out one after another in the order they were made; the draft file
// is opened at the first request and opened again after a failure.
class DraftWriter final : public QObject {
    Q_OBJECT
public:
    // Drafts go to DraftStore's file in the data folder `folder`.
    explicit DraftWriter(QString folder, QObject* parent = nullptr);
    // Carries out the requests made so far, then ends the thread.
    ~DraftWriter() override;
    Q_DISABLE_COPY_MOVE(DraftWriter)

    void save(const Draft& draft);
    void discard();
    // Returns once every request made so far has been carried out. Their signals arrive later,
    // from this object's event loop.
    void flush();

Q_SIGNALS:
    // A request was carried out.
    void succeeded();
    // A request failed: `message` names the file and the reason.
    void failed(const QString& message);

private:
    class Worker;
    // Runs `request` on the store in the writer's thread and reports how it went.
    void post(std::function<void(DraftStore&)> request);

    std::unique_ptr<Worker> m_worker;
    QThread m_thread;
};
